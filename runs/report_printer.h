#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check_report.h"
#include "output_file.h"
#include "progress.h"

// Where the reports of check and run go: the text report on standard output, written piece by piece as it
// grows (so that a failure shows as it is found), with the progress line on standard error blanked first;
// with --report FILE also the text in FILE (--format text), or the machine-readable report in FILE while the
// text still goes to standard output; with a --format but no --report, that report on standard output in
// place of the text; with --junit FILE a JUnit report in FILE besides (a CI keeps a JSON record to merge and
// a JUnit report its viewer shows from one run). The report file is looked at, and its temporary file made,
// when the printer is made: a run learns of a refusal at its start, and a report file that another program
// opens meanwhile (and holds when the run ends) costs the report nothing: it is kept beside it under a name
// the error gives.
//
// A failure of one output (standard output closed, as in "| head", or full; the report file full) is raised
// from the call that met it (TClosedPipe, TUserError) and that output is left alone from then on, while the
// others still take what follows: a run stopped by its standard output still writes its --report.
class TReportPrinter {
public:
    // `junit`: a JUnit report written to that file as well (--junit FILE), whatever the format.
    TReportPrinter(TReportFormat format, const std::optional<std::string>& report,
                   const std::optional<std::string>& junit = std::nullopt);

    // A piece of the text report.
    void Print(std::string_view text);
    // A line about the reading itself (an input that ended early): in the text, or on standard error where
    // standard output carries a machine-readable report.
    void Note(std::string_view text);
    // The progress line on a terminal (nowhere otherwise).
    TProgressLine& Progress() { return progress_; }
    // Writes the machine-readable report of `runs` (nothing for --format text), from their `record` where
    // given (check_report.h), named after the record's command, else `command`.
    void WriteFormatted(const std::vector<const TCheckRun*>& runs, const TReportRecord* record = nullptr,
                        std::string_view command = "comparison-gen check");
    // Makes the outputs whole: the report file appears, standard output is flushed.
    void Commit();

private:
    // Runs `write` on an output that has not failed; a failure marks it failed and is kept in `failure` (the
    // first one).
    template <typename TWrite> void Guarded(bool& failed, std::exception_ptr& failure, TWrite write);

    TReportFormat format_;
    std::optional<std::string> report_;
    bool textShown_;
    bool outFailed_ = false;    // standard output
    bool reportFailed_ = false; // the --report file
    bool junitFailed_ = false;  // the --junit file
    TOutputFile out_{"-"};
    std::unique_ptr<TOutputFile> copy_;      // the text report's --report FILE
    std::unique_ptr<TOutputFile> formatted_; // the machine-readable report's --report FILE
    std::unique_ptr<TOutputFile> junit_;     // --junit FILE
    TProgressLine progress_{TProgressLine::TerminalStream(false)};
};
