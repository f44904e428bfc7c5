/*
 * Writes the serial output that a generated program should produce, one expected line for each of
 * its blocks. RunExpectCommand parses the options, checks the file names, loads the program and
 * only then opens the output. The lines are gathered in a buffer and written in large pieces, and
 * the output is committed once the last piece is in.
 */
#include "expect_command.h"

#include <optional>

#include "check_files.h"
#include "errors.h"
#include "output_file.h"
#include "output_rules.h"
#include "run_program.h"

namespace {

// The command line of expect as its rows read it.
struct TExpectArguments {
    std::optional<std::string> Output;
    bool Help = false;
};

std::vector<TOptionRow> ExpectOptionRows(TExpectArguments& parsed) {
    return {
        {"--output", "-o", "FILE", "write it to FILE (replaced only when whole) instead of standard output",
         [&parsed](const std::string& value) {
             // Presence is tested before the value, so a second -o is refused whatever it names.
             if (parsed.Output) {
                 throw TUserError("expect: -o can be given once");
             }
             if (value.empty()) {
                 throw TUserError("expect: -o needs a file name, not an empty one");
             }
             parsed.Output = value;
         }},
        {"--help", "-h", "", "show this text", [&parsed](const std::string&) { parsed.Help = true; }},
    };
}

// Where the help of expect's options begins.
constexpr size_t ExpectHelpColumn = 22;

} // namespace

std::vector<TOptionRow> ExpectOptions() {
    return RowsWithTarget(ExpectOptionRows);
}

std::string ExpectUsageText() {
    return "Usage: comparison-gen expect PROGRAM.bas [-o FILE]\n"
           "\n"
           "Writes what a device running the generated program sends over its serial port when the compiler\n"
           "is correct: for every block the relation of its branch that calls _Yes, then \" Yes\" and a\n"
           "carriage return. Check it with comparison-gen check, or compare it with a real capture.\n"
           "\n" +
           OptionsHelp(ExpectOptions(), ExpectHelpColumn);
}

int RunExpectCommand(const std::vector<std::string>& args) {
    TExpectArguments parsed;
    std::vector<std::string> programs;
    ParseArguments(
        args, ExpectOptionRows(parsed), [&](const std::string& operand) { programs.push_back(operand); },
        "expect");
    if (parsed.Help) {
        return PrintHelp(ExpectUsageText());
    }
    if (programs.size() != 1) {
        throw TUserError("expect takes one program (see expect --help)");
    }
    // ParseArguments passes an empty argument on as an operand, so it counts as the one program
    // and has to be refused here.
    if (programs.front().empty()) {
        throw TUserError("expect: the program needs a file name, not an empty one");
    }
    const std::optional<std::string>& output = parsed.Output;
    if (output) {
        // What a device sends written over the program it comes from would lose the program.
        TFileRoles roles;
        roles.Input("the program", programs.front());
        roles.Output("-o", *output);
        roles.Check();
    }
    // Loaded before the output is opened, so a program that cannot be loaded ends the command with
    // no output begun.
    const TCheckProgram program = LoadCheckProgram(programs.front());
    TOutputFile out(output.value_or("-"));
    std::string text;
    for (const auto& block : program.Blocks()) {
        text += ExpectedLine(block);
        // Writing once 65536 bytes have gathered keeps the buffer small for a long program and
        // avoids a write for each block. The test follows the append, so a piece ends with a whole
        // line and may be slightly longer than that.
        if (text.size() >= 65536) {
            out.Write(text);
            text.clear();
        }
    }
    // Writes what is left below the limit; this is empty when the last block has just filled a
    // piece.
    out.Write(text);
    out.Commit();
    return 0;
}
