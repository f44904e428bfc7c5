#pragma once

#include <cstddef>
#include <string>

#include "report_record.h"

// A run against a baseline: every block of a record classified by the same comparison in an earlier record
// (its key, never its program's name or its number), so that known failures do not fail CI and the one new
// fault a compiler release brings stands out.

// Sets every block's Class of `record` against `baseline`: a block that fails now (failed or did not report)
// is a Regression where the same comparison passed in the baseline, Known where it failed there too (any of
// its blocks, when the baseline has it more than once), a NewFailure where the baseline has it not (or knew
// nothing of it: an error, not started); a block that passes now is Fixed where it failed in the baseline;
// every other block (passed in both, or an error or not started now) is Unchanged.
void ClassifyAgainst(TReportRecord& record, const TReportRecord& baseline);

struct TBaselineCounts {
    size_t Regressions = 0;
    size_t NewFailures = 0;
    size_t Known = 0;
    size_t Fixed = 0;

    // A regression or a new failure: what makes the exit status 1.
    bool Fails() const { return Regressions + NewFailures > 0; }
};
TBaselineCounts CountClasses(const TReportRecord& record);

// The text of the classification: a line for each regression and new failure first, then each known failure,
// then each fixed block ("<program>:<line>: block <n>: regression: <relation>"), then the line
// "1 regression, 0 new failures, 2 known failures, 1 fixed" (with its line end).
std::string BaselineText(const TReportRecord& record);
