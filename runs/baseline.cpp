/*
 * Compares a run with an earlier one by building a map from comparison key to "failed there" and
 * looking up each block of the new record in it. The outcome is stored in the block's Class, which
 * the counting and the text then read without seeing the baseline again. ClassifyAgainst must
 * therefore run before CountClasses or BaselineText. Verdicts fall into three groups: failing,
 * passed, and those that tell nothing about the comparison.
 */
#include "baseline.h"

#include <algorithm>
#include <map>

#include "message_text.h"

namespace {

bool Fails(TBlockVerdict verdict) {
    return verdict == TBlockVerdict::Failed || verdict == TBlockVerdict::DidNotReport;
}

// A verdict that is neither a pass nor a failure gives its comparison no entry in the map, as if
// the baseline lacked it.
bool Known(TBlockVerdict verdict) {
    return verdict == TBlockVerdict::Passed || Fails(verdict);
}

// Names the capture when the record has no program name. Control characters are escaped so that
// text from the record cannot break the one-line form.
std::string Line(const TProgramRecord& program, const TBlockRecord& block) {
    const std::string where = program.Program.empty() ? block.Capture
                                                      : program.Program + ":" + std::to_string(block.Line) +
                                                            ": block " + std::to_string(block.Number);
    return EscapeControlCharacters(where) + ": " + std::string(BaselineClassName(block.Class)) + ": " +
           EscapeControlCharacters(block.Relation) + "\n";
}

} // namespace

void ClassifyAgainst(TReportRecord& record, const TReportRecord& baseline) {
    // For each comparison of the baseline: whether it failed there (in any of its blocks).
    std::map<TComparisonKey, bool> failed;
    for (const TProgramRecord& program : baseline.Programs) {
        for (const TBlockRecord& block : program.Blocks) {
            if (Known(block.Verdict)) {
                // A new key starts as false, and one failure makes it true for good: a pass
                // followed by a failure gives true, and so does the reverse order.
                failed[block.Key] = failed[block.Key] || Fails(block.Verdict);
            }
        }
    }
    for (TProgramRecord& program : record.Programs) {
        for (TBlockRecord& block : program.Blocks) {
            const auto before = failed.find(block.Key);
            if (Fails(block.Verdict)) {
                // The end test must come first, as there is no entry to read otherwise. No entry
                // gives NewFailure, true gives Known, false gives Regression.
                block.Class = before == failed.end() ? TBaselineClass::NewFailure
                              : before->second       ? TBaselineClass::Known
                                                     : TBaselineClass::Regression;
            } else if (block.Verdict == TBlockVerdict::Passed && before != failed.end() && before->second) {
                block.Class = TBaselineClass::Fixed;
            } else {
                // Assigned even when nothing changed, so a Class left from an earlier
                // classification does not survive.
                block.Class = TBaselineClass::Unchanged;
            }
        }
    }
}

// Unchanged blocks are not counted, so the four sums can be less than the number of blocks.
TBaselineCounts CountClasses(const TReportRecord& record) {
    TBaselineCounts counts;
    for (const TProgramRecord& program : record.Programs) {
        for (const TBlockRecord& block : program.Blocks) {
            counts.Regressions += block.Class == TBaselineClass::Regression ? 1 : 0;
            counts.NewFailures += block.Class == TBaselineClass::NewFailure ? 1 : 0;
            counts.Known += block.Class == TBaselineClass::Known ? 1 : 0;
            counts.Fixed += block.Class == TBaselineClass::Fixed ? 1 : 0;
        }
    }
    return counts;
}

std::string BaselineText(const TReportRecord& record) {
    std::string text;
    // Each group is one pass over the record. Regressions and new failures share a pass, so they
    // appear mixed, in record order; Unchanged is in no group and prints no line.
    for (const auto& shown : {std::vector{TBaselineClass::Regression, TBaselineClass::NewFailure},
                              std::vector{TBaselineClass::Known}, std::vector{TBaselineClass::Fixed}}) {
        for (const TProgramRecord& program : record.Programs) {
            for (const TBlockRecord& block : program.Blocks) {
                if (std::find(shown.begin(), shown.end(), block.Class) != shown.end()) {
                    text += Line(program, block);
                }
            }
        }
    }
    const TBaselineCounts counts = CountClasses(record);
    return text + CountOf(counts.Regressions, "regression", "regressions") + ", " +
           CountOf(counts.NewFailures, "new failure", "new failures") + ", " +
           CountOf(counts.Known, "known failure", "known failures") + ", " + std::to_string(counts.Fixed) +
           " fixed\n";
}
