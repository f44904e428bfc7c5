/*
 * Compares two saved JSON reports and writes the result as text, JSON or HTML. RunCompareCommand
 * parses its options through the shared row tables, settles every question about the command line
 * before it reads a report, then classifies the later record against the earlier one. The
 * classified record feeds both the chosen writer and the exit status, so classification has to
 * come before either.
 */
#include "compare_command.h"

#include <optional>

#include "baseline.h"
#include "errors.h"
#include "message_text.h"
#include "output_file.h"
#include "output_rules.h"
#include "report_html.h"
#include "report_record.h"

namespace {

// The command line of compare as its rows read it.
struct TCompareArguments {
    std::optional<std::string> Output;
    std::optional<std::string> Format;
    bool Help = false;
};

// Tests whether a value is present, so "--format text --format json" is an error instead of the
// last one winning. The target is assigned only after both tests pass.
void SetOnce(std::optional<std::string>& target, const std::string& value, std::string_view option) {
    if (target) {
        throw TUserError("compare: " + std::string(option) + " can be given once");
    }
    if (value.empty()) {
        throw TUserError("compare: " + std::string(option) + " needs a value, not an empty one");
    }
    target = value;
}

// The rows write into `parsed` by reference, so it must outlive them; CompareOptions gets a target
// that the rows themselves keep alive.
std::vector<TOptionRow> CompareOptionRows(TCompareArguments& parsed) {
    return {
        {"--format", "", "F",
         "text (the default: the blocks that changed, then the counts), json\n"
         "(AFTER's report with each block's class against BEFORE) or html (its\n"
         "page, each cell coloured by its worst class)",
         [&parsed](const std::string& value) { SetOnce(parsed.Format, value, "--format"); }},
        {"--output", "-o", "FILE", "write it to FILE (replaced only when whole) instead of standard output",
         [&parsed](const std::string& value) { SetOnce(parsed.Output, value, "-o"); }},
        {"--help", "-h", "", "show this text", [&parsed](const std::string&) { parsed.Help = true; }},
    };
}

// Where the help of compare's options begins.
constexpr size_t CompareHelpColumn = 22;

} // namespace

std::vector<TOptionRow> CompareOptions() {
    return RowsWithTarget(CompareOptionRows);
}

std::string CompareUsageText() {
    return "Usage: comparison-gen compare BEFORE.json AFTER.json [--format text|json|html] [-o FILE]\n"
           "\n"
           "Classifies every block of the JSON report AFTER against the same comparison in the report\n"
           "BEFORE (the compiler, family, kinds, values, operator and Boolean form; not the program's name\n"
           "or the block's number): a regression (passed before, fails now), a new failure (not in\n"
           "BEFORE, fails now), a known failure (failed in both) or fixed (failed before, passes now). A\n"
           "block that did not report counts as a failure. Nothing is run.\n"
           "\n" +
           OptionsHelp(CompareOptions(), CompareHelpColumn) +
           "\n"
           "Exit status: 0 no regression and no new failure; 1 a regression or a new failure; 2 a usage\n"
           "error or a report that cannot be read.\n";
}

int RunCompareCommand(const std::vector<std::string>& args) {
    TCompareArguments parsed;
    std::vector<std::string> reports;
    ParseArguments(
        args, CompareOptionRows(parsed), [&](const std::string& operand) { reports.push_back(operand); },
        "compare");
    // Comes before the count of reports, so that "compare --help" works without any.
    if (parsed.Help) {
        return PrintHelp(CompareUsageText());
    }
    if (reports.size() != 2) {
        throw TUserError("compare takes two reports, BEFORE.json and AFTER.json (see compare --help)");
    }
    const std::string format = parsed.Format.value_or("text");
    if (format != "text" && format != "json" && format != "html") {
        throw TUserError("compare: unknown format '" + EscapeControlCharacters(format) +
                         "' (text, json or html)");
    }
    // Without -o no file is written and there is nothing to compare the roles of. The check stands
    // before the reports are read and before the output is opened.
    if (parsed.Output) {
        TFileRoles roles;
        roles.Input("BEFORE", reports[0]);
        roles.Input("AFTER", reports[1]);
        roles.Output("-o", *parsed.Output);
        roles.Check();
    }
    // Both reports are read before TOutputFile is made, so one that cannot be read ends the
    // command before any output is begun.
    const TReportRecord before = ReadJsonRecord(reports[0]);
    TReportRecord after = ReadJsonRecord(reports[1]);
    // The order of the arguments matters: `after` is the record that receives the classes, and
    // `before` is what it is measured against.
    ClassifyAgainst(after, before);
    // CountClasses needs the classes set just above. The status goes into the record before a
    // writer receives it, so the record and the value returned at the end agree.
    after.ExitCode = CountClasses(after).Fails() ? 1 : 0;
    TOutputFile out(parsed.Output.value_or("-"));
    if (format == "json") {
        WriteJsonRecord(after, [&](std::string_view bytes) { out.Write(bytes); });
    } else if (format == "html") {
        // The page is given this command's name in place of whatever the record held; the JSON and
        // text forms leave the field as it is.
        after.Command = "comparison-gen compare";
        WriteHtmlReport(after, [&](std::string_view bytes) { out.Write(bytes); });
    } else {
        out.Write(BaselineText(after));
    }
    out.Commit();
    return after.ExitCode;
}
