#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check_session.h"
#include "cli_options.h"

// `comparison-gen check LOG... [--program FILE] [--format F] [--report FILE] [--rerun OUT.bas]` and
// `comparison-gen check --campaign DIR LOG...`: reads the captures as a stream ("-" is standard input),
// printing each failure as it arrives and, on a terminal, a progress line; then the summary (when every block
// has reported on a live device, at the end of the input, or on Ctrl-C), the machine-readable report and the
// rerun program. Returns the exit status: 0 all passed, 1 a failure or a block or program without a report.
// Usage errors, unreadable files and captures without a result line are raised as TUserError.
int RunCheckCommand(const std::vector<std::string>& args);

// The text of `check --help`, its options listed from CheckOptions.
std::string CheckUsageText();

// The options of check, as ParseCheckArguments reads them.
std::vector<TOptionRow> CheckOptions();

// The options of check, read and checked against each other: "--help" alone, or a check to run. Raises
// TUserError with a one-line usage error (an unknown option, an empty file name, options that exclude each
// other, standard input named twice).
struct TCheckArguments {
    TCheckOptions Options;
    std::optional<std::string> Baseline; // --baseline REPORT.json, read when the check runs
    bool Help = false;
};
TCheckArguments ParseCheckArguments(const std::vector<std::string>& args);
