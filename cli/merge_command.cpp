/*
 * Reads several JSON reports, merges them into one record and writes that record as JSON, HTML or
 * a short text of counts. The option rows store their values in a TMergeArguments through
 * callbacks, and the other arguments are collected as report paths. The format and the file roles
 * are checked before a report is read, and the merge is complete before the output object is
 * created. An error in reading or merging therefore leaves an existing output file as it was.
 */
#include "merge_command.h"

#include <optional>

#include "errors.h"
#include "merge.h"
#include "message_text.h"
#include "output_file.h"
#include "output_rules.h"
#include "report_html.h"
#include "report_record.h"

namespace {

// The command line of merge as its rows read it.
struct TMergeArguments {
    // Left empty when the option is absent, which lets SetOnce detect a second use and lets the
    // default format be chosen later.
    std::optional<std::string> Output;
    std::optional<std::string> Format;
    bool Help = false;
};

// The repeat is tested before the value, and an empty value is refused rather than stored. A
// target that holds a value therefore holds a non-empty one.
void SetOnce(std::optional<std::string>& target, const std::string& value, std::string_view option) {
    if (target) {
        throw TUserError("merge: " + std::string(option) + " can be given once");
    }
    if (value.empty()) {
        throw TUserError("merge: " + std::string(option) + " needs a value, not an empty one");
    }
    target = value;
}

// The callbacks keep a reference to `parsed`, so the rows must not be used after it is gone.
std::vector<TOptionRow> MergeOptionRows(TMergeArguments& parsed) {
    return {
        {"--format", "", "F", "json (the default: the merged report), text (its counts) or html (its\npage)",
         [&parsed](const std::string& value) { SetOnce(parsed.Format, value, "--format"); }},
        {"--output", "-o", "FILE", "write it to FILE (replaced only when whole) instead of standard output",
         [&parsed](const std::string& value) { SetOnce(parsed.Output, value, "-o"); }},
        {"--help", "-h", "", "show this text", [&parsed](const std::string&) { parsed.Help = true; }},
    };
}

// Where the help of merge's options begins.
constexpr size_t MergeHelpColumn = 22;

// "3 programs: 2 passed, 1 failed" and "120 blocks: ...", a line each.
std::string MergedCounts(const TReportRecord& record) {
    // A program counts as passed only when its Outcome is exactly "passed"; other outcomes fall
    // under "did not". With 3 programs of which 2 passed, the first line reads "3 programs: 2
    // passed, 1 did not".
    size_t passed = 0;
    size_t blocks = 0;
    // Indexed by the numeric value of TBlockVerdict, so those values must stay below 5; a verdict
    // added to the enum may need a larger array.
    size_t verdicts[5] = {};
    for (const TProgramRecord& program : record.Programs) {
        passed += program.Outcome == "passed" ? 1 : 0;
        for (const TBlockRecord& block : program.Blocks) {
            ++blocks;
            ++verdicts[static_cast<size_t>(block.Verdict)];
        }
    }
    const auto count = [&](TBlockVerdict verdict) { return verdicts[static_cast<size_t>(verdict)]; };
    return CountOf(record.Programs.size(), "program", "programs") + ": " + std::to_string(passed) +
           " passed, " + std::to_string(record.Programs.size() - passed) + " did not\n" +
           CountOf(blocks, "block", "blocks") + ": " + std::to_string(count(TBlockVerdict::Passed)) +
           " passed, " + std::to_string(count(TBlockVerdict::Failed)) + " failed, " +
           std::to_string(count(TBlockVerdict::DidNotReport)) + " did not report, " +
           CountOf(count(TBlockVerdict::Error), "error", "errors") + "\n";
}

} // namespace

std::vector<TOptionRow> MergeOptions() {
    // Hands over the row builder itself, because rows can only be built around an object for their
    // callbacks to write into.
    return RowsWithTarget(MergeOptionRows);
}

std::string MergeUsageText() {
    return "Usage: comparison-gen merge REPORT.json... [-o ALL.json] [--format json|text|html]\n"
           "\n"
           "Makes one JSON report of a run from the reports of its shards (run --shard K/N, a CI job\n"
           "matrix): the same report as the run whole would have written. Reports of different campaigns,\n"
           "of different splits, the same shard twice, a missing shard or a program held by two reports\n"
           "are refused, naming them.\n"
           "\n" +
           OptionsHelp(MergeOptions(), MergeHelpColumn) +
           "\n"
           "Exit status: 0 merged; 2 a usage error, a report that cannot be read, or reports that do not\n"
           "make one run.\n";
}

int RunMergeCommand(const std::vector<std::string>& args) {
    TMergeArguments parsed;
    std::vector<std::string> paths;
    ParseArguments(
        args, MergeOptionRows(parsed), [&](const std::string& operand) { paths.push_back(operand); },
        "merge");
    // Help comes before the check for missing reports, so `merge --help` works without a path.
    if (parsed.Help) {
        return PrintHelp(MergeUsageText());
    }
    if (paths.empty()) {
        throw TUserError("merge needs the reports to merge: REPORT.json... (see merge --help)");
    }
    const std::string format = parsed.Format.value_or("json");
    // The format is settled here, before files are touched, so the final else of the writing step
    // below can only mean "text".
    if (format != "text" && format != "json" && format != "html") {
        throw TUserError("merge: unknown format '" + EscapeControlCharacters(format) +
                         "' (json, text or html)");
    }
    // Declares the reports as inputs and FILE as the output, so that a merge cannot replace one of
    // the reports it is about to read.
    if (parsed.Output) {
        TFileRoles roles;
        for (const auto& path : paths) {
            roles.Input("the report", path);
        }
        roles.Output("-o", *parsed.Output);
        roles.Check();
    }
    std::vector<TNamedRecord> reports;
    for (const auto& path : paths) {
        // The path stays with its record so that a refusal by MergeRecords can name the report
        // concerned.
        reports.push_back({path, ReadJsonRecord(path)});
    }
    const TReportRecord merged = MergeRecords(std::move(reports));
    TOutputFile out(parsed.Output.value_or("-"));
    if (format == "json") {
        WriteJsonRecord(merged, [&](std::string_view bytes) { out.Write(bytes); });
    } else if (format == "html") {
        WriteHtmlReport(merged, [&](std::string_view bytes) { out.Write(bytes); });
    } else {
        out.Write(MergedCounts(merged));
    }
    // Reached only if no write threw. With -o FILE this is the step that puts the finished report
    // in place; leaving earlier drops the temporary file instead.
    out.Commit();
    return 0;
}
