#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generator.h"
#include "generator_settings.h"
#include "message_text.h"

// The command line of comparison-gen, parsed. Settings start from the window's designed state; --settings
// FILE replaces them with what the window would show after loading FILE; the --set options then apply in
// the order given.
struct TCliOptions {
    bool Help = false;
    bool Version = false;
    bool Quiet = false;               // -q: print nothing but errors (and a refusal)
    bool Strict = false;              // --strict: a warning makes the exit status 1
    std::string OutputPath;           // -o FILE; empty or "-": standard output
    std::string SettingsPath;         // --settings FILE
    std::string SaveSettingsPath;     // --save-settings FILE; "-": standard output
    std::vector<std::string> Sets;    // the KEY=VALUE texts of --set, in order
    std::string MatrixDir;            // --matrix DIR; non-empty: a campaign instead of one program
    std::optional<std::string> Kinds; // --kinds LIST, as given; none: all eight
    std::optional<std::string> Ops;   // --ops LIST, as given; none: all six
    TRunOptions Run;                  // --values, --pairs, --max-blocks (ParseRunOptions)

    bool OutputIsStandardOutput() const { return OutputPath.empty() || OutputPath == "-"; }
};

// One option of a command, as a row of that command's table: its long and short names, the value it takes,
// what --help says of it, and what it does. The --help of every command lists every row of its table
// (OptionsHelp), so an option that a command reads is one that its --help shows.
struct TOptionRow {
    std::string_view LongName;  // "--output"
    std::string_view ShortName; // "-o", or "" for none
    std::string_view Value;     // what --help calls its value ("FILE"); "" for an option that takes none
    std::string_view Help;      // what --help says of it, line by line ("\n" between lines)
    std::function<void(const std::string& value)> Apply; // receives the value ("" for an option without one)
    std::string_view Section = {}; // a paragraph that --help puts before this row, after the rows before it

    bool TakesValue() const { return !Value.empty(); }
};

// The rows as --help lists them, in order: "  -o, --output FILE", then its help from column `column` on (on
// the next line where the names reach into that column), each further line of its help indented to that
// column; a row's Section, where it has one, stands before the row as it is.
std::string OptionsHelp(std::span<const TOptionRow> rows, size_t column);

// The rows that `make` gives for a parse target of their own, which they keep alive: a command's options as
// its parse reads them, to be looked at (their names and help) apart from any parse.
template <typename TTarget>
std::vector<TOptionRow> RowsWithTarget(std::vector<TOptionRow> (*make)(TTarget&)) {
    const auto target = std::make_shared<TTarget>();
    std::vector<TOptionRow> rows = make(*target);
    for (TOptionRow& row : rows) {
        row.Apply = [target, apply = std::move(row.Apply)](const std::string& value) { apply(value); };
    }
    return rows;
}

// Reads `args` by the conventions that comparison-gen and its subcommands share: "--name VALUE" and
// "--name=VALUE", "-o VALUE"; "--" ends the options, every argument after it being an operand; "-" alone is
// an operand (standard input or output, as the command decides), as is every argument that does not begin
// with "-". Operands go to `operand` in order. Raises TUserError for an unknown option, a missing value and a
// value given to an option that takes none; `command` ("" or "check") names the command in those messages.
void ParseArguments(const std::vector<std::string>& args, std::span<const TOptionRow> options,
                    const std::function<void(const std::string&)>& operand, std::string_view command);

// Parses the arguments after the program name; raises TUserError with a one-line usage error.
TCliOptions ParseCliOptions(const std::vector<std::string>& args);

// The program's own options (for one program and for a campaign), as ParseCliOptions reads them.
std::vector<TOptionRow> ProgramOptions();

// Applies one "KEY=VALUE" to `settings`: keys are the settings-file keys, matched without regard to case;
// text keys take VALUE as it stands; flag keys take the integer conversion (non-zero is set), the compiler
// and device flags behaving as their radio buttons. Raises TUserError naming an unknown key or a flag value
// that is not an integer ("Boolean: 'yes' is not a valid integer value").
void ApplySetOption(TGeneratorSettings& settings, const std::string& keyValue);

// The text of --help, the program's own options listed from ProgramOptions.
std::string UsageText();

// Writes `text` (a --help or --version) to standard output as the program writes its output, so that a closed
// pipe ends it the same way; returns 0, the exit status of a help.
int PrintHelp(const std::string& text);

// The text of --version.
std::string VersionText();
