#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial_check.h"

// The machine-readable reports of `comparison-gen check`, for CI: TAP, JUnit XML and JSON, written from
// finished TCheckRuns (one per program of a campaign, or the one run of a plain check).
//
// With a program every block is one test: passed, failed (with the relation the block tests) or did not
// report; results out of place make one more failing test of their own. Without a program every result line
// is one test. Names and texts are made valid UTF-8 (other bytes, and control characters, shown as "\xNN")
// and escaped as each format requires.

struct TReportRecord;
struct TProgramRecord;

enum class TReportFormat { Text, Tap, Junit, Json, Html };

// "text", "tap", "junit", "json" or "html", in any case ("JUNIT"); nothing for any other text.
std::optional<TReportFormat> ParseReportFormat(std::string_view text);

using TReportSink = std::function<void(std::string_view bytes)>;

// The reports are written from the runs; `record`, where given, is their record (report_record.h): its
// programs are the runs, in the same order, with what a baseline made of each block.

// A test stream as `prove` reads it: "TAP version 13", the plan, then "ok N - ..." or "not ok N - ..."; a
// known failure of the baseline is "not ok N - ... # TODO known failure", a block of a program never started
// "ok N - ... # SKIP <why>".
void WriteTapReport(const std::vector<const TCheckRun*>& runs, const TReportSink& out,
                    const TReportRecord* record = nullptr);

// <testsuites> named after `command` ("comparison-gen run"), holding one <testsuite> per run, one <testcase>
// per test, each with its `file` (the path alone), its `line` where it has one, and its `time` in seconds; a
// failure carries the relation. A block of a program that did not run, or was cut short, is an error; of a
// program never started, skipped. A known failure of the baseline is skipped ("known failure: ..."), a block
// fixed since it passes with a note. What a run noted (a restart, a line repeated) is its suite's
// <system-out>.
void WriteJunitReport(const std::vector<const TCheckRun*>& runs, const TReportSink& out,
                      const TReportRecord* record = nullptr,
                      std::string_view command = "comparison-gen check");

// The JSON form of the record (report_record.h), or its HTML page (report_html.h); without a record, the
// record the runs make of themselves. Zero runs make a valid report of no tests in every format.
void WriteReport(TReportFormat format, const std::vector<const TCheckRun*>& runs, const TReportSink& out,
                 const TReportRecord* record = nullptr, std::string_view command = "comparison-gen check");

// `text` as valid UTF-8 with control characters (but LF when `keepLineEnds`) and bytes that are not UTF-8
// shown as "\xNN".
std::string PrintableUtf8(std::string_view text, bool keepLineEnds = false);

// `text` as PrintableUtf8 makes it, with & < > " ' as the character references that XML and HTML both read,
// so that it may stand in an element or an attribute of either.
std::string MarkupText(std::string_view text, bool keepLineEnds);
