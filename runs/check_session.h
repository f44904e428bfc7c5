#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check_report.h"
#include "report_record.h"

// A check of captures, as `comparison-gen check` runs it once its options are read: the captures are read as
// a stream ("-" is standard input), each failure printed on standard output as it arrives and, on a terminal,
// a progress line kept on standard error; then the summary (when every block has reported on a live device,
// at the end of the input, or on Ctrl-C), the machine-readable report and the rerun program.
//
// With `Campaign`, each capture is paired with a program of the folder's manifest, by its file name or else
// by its first results, and the report has one line per program and a total.

struct TCheckOptions {
    std::vector<std::string> Captures; // "-" for standard input
    std::optional<std::string> Program;
    std::optional<std::string> Campaign;
    std::optional<std::string> Report; // the --format report's file; none: standard output
    std::optional<std::string> Junit;  // a JUnit report besides, whatever the format
    std::optional<std::string> Rerun;  // with Program
    TReportFormat Format = TReportFormat::Text;
    // --baseline: the record the blocks are classified against (baseline.h); the text ends with the
    // classification and the exit status follows it.
    std::shared_ptr<const TReportRecord> Baseline;
};

// Before anything is read, an output that may not be written, or that is the same file as an input or as
// the other output, is refused (TFileRoles).
//
// A capture that cannot be opened or whose reading fails (a port that hangs up) ends the input there, as its
// end would: what was read is reported in full (failures, summary, report, rerun program) after a line
// naming the capture and the system's reason. In a campaign, such a capture is named and the others are
// checked all the same.
//
// Returns the exit status: 0 all passed, 1 a failure or a block or program without a report, 2 a capture that
// could not be read to its end. With a baseline, failures known to it do not count: 1 is a regression or a
// new failure (a block without a report is a failure), or a capture of no program. Unreadable programs and
// manifests, and captures without a result line, are raised as TUserError.
int RunCheck(const TCheckOptions& options);
