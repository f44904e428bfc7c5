#pragma once

#include <string_view>

#include "check_report.h"
#include "report_record.h"

// The HTML report: a picture of a run, a check, a compare or a merge, drawn from its record. One
// self-contained page (inline CSS only: no script, no stylesheet, image or font from anywhere), readable on a
// 1366x768 screen and in print. At its top the verdict and the counts; then, for each compiler and family,
// each operator (its Boolean form apart), a grid of the first kind (rows) against the second (columns), each
// cell coloured by the worst of its blocks and showing its counts; a failing cell opens (a <details>, no
// script) to its failing comparisons: the relation with its values, the program, block and line, and the
// name its rerun program has in a rerun folder. Blocks that name no kinds (a check without its program) have
// a section of their own. A legend; in print, the failing comparisons listed after the grids.
//
// Every text from outside (file names, values, messages) is written as valid UTF-8 and HTML-escaped. A cell
// lists at most HtmlListedPerCell of its failing comparisons, saying how many more there are.

inline constexpr size_t HtmlListedPerCell = 100;

// What a cell shows, from worst to best: a block that fails now and passed in the baseline, one the baseline
// has not (or knew nothing of), one failing without a baseline, one failing in both, a block that did not run
// (an error, not started), one failed in the baseline and passing now, one that passed. A cell takes the
// worst of its blocks' tones, so it is green only when every block in it passed.
enum class THtmlTone { Regression, NewFailure, Failed, Known, NotRun, Fixed, Passed };

// The tone of one block: its verdict (a block that did not report fails) and, where a baseline classified
// it, its class.
THtmlTone HtmlToneOf(TBlockVerdict verdict, TBaselineClass baselineClass);

// The tone's CSS class on its cell and in the legend: "regression", "new-failure", "failed", "known",
// "not-run", "fixed", "passed".
std::string_view HtmlToneClass(THtmlTone tone);

// `text` as HTML text or attribute value: valid UTF-8 (other bytes and control characters shown as "\xNN"),
// with & < > " ' escaped.
std::string HtmlText(std::string_view text);

// Writes the page of `record`.
void WriteHtmlReport(const TReportRecord& record, const TReportSink& out);
