/*
 * Turns the arguments after "check" into a TCheckArguments and runs the check they describe. One
 * table of option rows serves both sides: the parser calls a row's callback to store a value, and
 * the help text is built from the same rows. Rules for a single option are enforced in its
 * callback while parsing; rules that join several options are tested once parsing is over. Bad
 * arguments leave as a TUserError, before a baseline is read or the check starts.
 */
#include "check_command.h"

#include <algorithm>

#include "check_session.h"
#include "cli_options.h"
#include "errors.h"
#include "output_file.h"
#include "platform_places.h"

namespace {

// A file or folder name given once; an empty one is an error, never the option's absence.
void SetOnce(std::optional<std::string>& target, const std::string& value, std::string_view option,
             std::string_view what = "file") {
    // Tested before the value, so a second use is refused even when it repeats the same name:
    // "--program a.bas --program a.bas" throws.
    if (target) {
        throw TUserError("check: " + std::string(option) + " can be given once");
    }
    // The later code takes a set optional to mean that the option was given with a usable name, so
    // an empty string must not be stored.
    if (value.empty()) {
        throw TUserError("check: " + std::string(option) + " needs a " + std::string(what) +
                         " name, not an empty one");
    }
    target = value;
}

// The callbacks hold references into parsed, so the rows must not be used after it is gone. Most
// values land in parsed.Options; the baseline's name and the help flag stay in parsed itself,
// because they are dealt with before the check runs.
std::vector<TOptionRow> CheckOptionRows(TCheckArguments& parsed) {
    TCheckOptions& options = parsed.Options;
    return {
        {"--program", "", "FILE",
         "the generated program that ran (several captures are one run, in order):\n"
         "every block must report once and in order; a failure or a block that did\n"
         "not report is named by the program's line of its If and its block number",
         [&options](const std::string& v) { SetOnce(options.Program, v, "--program"); }},
        {"--campaign", "", "DIR",
         "check a campaign folder: each capture is paired with its program by its\n"
         "name (DIR/<kind1>_<op>_<kind2>.bas for <kind1>_<op>_<kind2>.log) or else\n"
         "by its results; one line per program of DIR/manifest.tsv and a total",
         [&options](const std::string& v) { SetOnce(options.Campaign, v, "--campaign", "folder"); }},
        {"--format", "", "F",
         "text (the default), tap, junit, json or html (a page of the campaign): the\n"
         "report for CI, on standard output in place of the text, or in --report FILE",
         [&options](const std::string& v) {
             // Unlike the file options, the format may be given again and the last one wins:
             // "--format tap --format json" leaves json.
             const std::optional<TReportFormat> format = ParseReportFormat(v);
             if (!format) {
                 throw TUserError("check: unknown format '" + ShownValue(v) +
                                  "' (text, tap, junit, json or html)");
             }
             options.Format = *format;
         }},
        {"--report", "", "FILE", "write the --format report to FILE; the text still goes to standard output",
         [&options](const std::string& v) { SetOnce(options.Report, v, "--report"); }},
        {"--junit", "", "FILE",
         "write a JUnit report to FILE as well, whatever the --format (a CI keeps\n"
         "the JSON record to merge and shows the JUnit report)",
         [&options](const std::string& v) { SetOnce(options.Junit, v, "--junit"); }},
        {"--baseline", "", "REPORT.json",
         "classify each block against an earlier JSON report by its comparison:\n"
         "regression, new failure, known, fixed; the text ends with their counts,\n"
         "and only a regression or a new failure makes the exit status 1",
         [&parsed](const std::string& v) { SetOnce(parsed.Baseline, v, "--baseline"); }},
        {"--rerun", "", "OUT.bas",
         "with --program: write a program of only the blocks that failed or did\n"
         "not report (same header and subroutines), to run again",
         [&options](const std::string& v) { SetOnce(options.Rerun, v, "--rerun"); }},
        {"--help", "-h", "", "show this text", [&parsed](const std::string&) { parsed.Help = true; }},
    };
}

// Where the help of check's options begins.
constexpr size_t CheckHelpColumn = 21;

} // namespace

// Returns arguments that fit together, or throws TUserError. With help asked for, the result has
// not been through the checks on combinations, so a caller must look at Help first.
TCheckArguments ParseCheckArguments(const std::vector<std::string>& args) {
    TCheckArguments parsed;
    TCheckOptions& options = parsed.Options;
    ParseArguments(
        args, CheckOptionRows(parsed),
        [&](const std::string& operand) {
            if (operand.empty()) {
                throw TUserError("check: a capture needs a file name, not an empty one");
            }
            // One operand can add several captures. They are appended in the order given, which
            // matters because several captures of one program count as one run.
            for (const auto& capture : ExpandWildcards(operand)) {
                options.Captures.push_back(capture);
            }
        },
        "check");
    // Leaves before the checks below, so that "check --help" works without a capture.
    if (parsed.Help) {
        return parsed;
    }
    // Done after parsing, not in the callback: while "-" is still stored, a second --report is
    // refused as a repeat.
    if (options.Report == "-") {
        options.Report.reset(); // the report on standard output, in place of the text
    }
    if (options.Captures.empty()) {
        throw TUserError("check needs at least one capture file (see --help)");
    }
    // Past this point at most one of the two is set; both may be absent.
    if (options.Campaign && options.Program) {
        throw TUserError(
            "check: --campaign and --program exclude each other (a campaign names the programs)");
    }
    // With the check above, this also rules out --rerun together with --campaign.
    if (options.Rerun && !options.Program) {
        throw TUserError("check: --rerun needs --program (the program whose blocks are run again)");
    }
    // Standard input can be read once: as the program or as a capture, and never again for the rerun.
    if (options.Program == "-" &&
        std::find(options.Captures.begin(), options.Captures.end(), "-") != options.Captures.end()) {
        // An absent --program never equals "-", so captures alone may come from standard input.
        throw TUserError("check: standard input cannot be both a capture and --program");
    }
    if (options.Program == "-" && options.Rerun) {
        throw TUserError("check: --rerun needs --program FILE: a program read from standard input cannot be "
                         "read again");
    }
    return parsed;
}

// The rows for display, made by the same function the parser uses, so an option added there
// appears in the help as well.
std::vector<TOptionRow> CheckOptions() {
    return RowsWithTarget(CheckOptionRows);
}

std::string CheckUsageText() {
    return std::string(
               "Usage: comparison-gen check LOG... [--program FILE] [--format F] [--report FILE]\n"
               "                        [--rerun OUT.bas]\n"
               "       comparison-gen check --campaign DIR LOG... [--format F] [--report FILE]\n"
               "                        [--baseline REPORT.json]\n"
               "\n"
               "Reads serial captures of a device running generated programs as they arrive (\"-\" is "
               "standard\n"
               "input; a serial port such as /dev/ttyUSB0 works live). A result is the relation followed by\n"
               "\" Yes\" or \" No ********\" at the end of a line, whatever stands before it (a timestamp, "
               "a\n"
               "port name); other lines are skipped and counted. Every failure is printed as it arrives, "
               "then\n"
               "the summary: at the end of the input, when every block of a live device's program has "
               "reported,\n"
               "or on Ctrl-C. On a terminal a progress line shows the blocks reported.\n"
               "\n") +
           OptionsHelp(CheckOptions(), CheckHelpColumn) +
           "\n"
           "Exit status: 0 every comparison passed (and every block reported); 1 a failure, a block or a\n"
           "program without a report, or a capture that could not be paired; 2 no result line at all, or a\n"
           "file that cannot be read. With --baseline, 1 is a regression or a new failure (known failures\n"
           "do not count).\n";
}

// The result is the exit status: that of PrintHelp when help was asked for, otherwise that of
// RunCheck. Errors in the arguments pass through to the caller as exceptions.
int RunCheckCommand(const std::vector<std::string>& args) {
    const TCheckArguments parsed = ParseCheckArguments(args);
    if (parsed.Help) {
        return PrintHelp(CheckUsageText());
    }
    // A copy, because parsed is const and the loaded baseline still has to be added.
    TCheckOptions options = parsed.Options;
    // The record is read before the check starts, so a failure to read it stops the command before
    // any capture is checked. Without --baseline the pointer keeps its default.
    if (parsed.Baseline) {
        options.Baseline = std::make_shared<const TReportRecord>(ReadJsonRecord(*parsed.Baseline));
    }
    return RunCheck(options);
}
