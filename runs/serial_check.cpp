/*
 * Matches the result lines of a device's captures to the blocks of a program and turns them into
 * verdicts, notes, counts and an exit status. Line parses one line and hands a result to Result,
 * which looks for its block from cursor_ onwards and only then behind it. The cursor, outcomes and
 * counts carry on from one capture to the next, so several captures make one run. End or CutShort
 * closes the run, and the first of them called wins; Summary and ExitCode then read what is left.
 * Without a program no block is tracked: results are counted and failures printed.
 */
#include "serial_check.h"

#include <optional>
#include <utility>

#include "errors.h"
#include "line_splitter.h"
#include "message_text.h"
#include "program_text.h"

namespace {

using ProgramText::DeviceNo;
using ProgramText::DeviceYes;

} // namespace

TCheckRun::TCheckRun(const TCheckProgram* program, TPrint print, bool keepResults)
    : program_(program), print_(std::move(print)), keepResults_(keepResults) {
    // With no program outcomes_ stays empty and unreported_ stays 0. With one, unreported_ is the
    // number of NotReported entries in outcomes_, and whatever changes such an entry has to lower
    // it.
    if (program_ != nullptr) {
        outcomes_.resize(program_->Blocks().size());
        unreported_ = outcomes_.size();
    }
}

void TCheckRun::BeginCapture(std::string name) {
    captures_.push_back(std::move(name));
    // The last result of one capture and the first of the next do not follow each other, so an
    // equal pair there is no repeat. cursor_ is kept, because the new capture goes on with the
    // same run.
    previousResult_.clear();
}

std::string TCheckRun::Where(size_t lineNumber) const {
    return ShownValue(captures_.back()) + ":" + std::to_string(lineNumber) + ": ";
}

std::string TCheckRun::BlockWhere(size_t index) const {
    const TProgramBlock& block = program_->Blocks()[index];
    return ShownValue(program_->Name()) + ":" + std::to_string(block.IfLine) + ": block " +
           std::to_string(block.Number) + ": ";
}

void TCheckRun::Line(std::string_view line, size_t lineNumber) {
    // Where takes captures_.back() and Result takes size() - 1, so a line that comes before any
    // BeginCapture needs a capture, here one with an empty name.
    if (captures_.empty()) {
        captures_.emplace_back();
    }
    if (restartedAfter_ > 0) {
        return; // the first pass is what is judged
    }
    const std::optional<TResultText> result = ParseResultLine(line);
    if (result) {
        Result(*result, lineNumber);
        // Set after the call, because Result compares its line with the one before it.
        previousResult_.assign(result->Relation);
        previousResult_ += result->Passed ? DeviceYes : DeviceNo;
        return;
    }
    // Blank lines leave previousResult_ alone, so a repeat is still seen across them; other text
    // that is no result clears it.
    if (line.find_first_not_of(" \t") != std::string_view::npos) {
        ++counts_.Skipped;
        previousResult_.clear();
    }
}

void TCheckRun::Note(const std::string& text) {
    // Only the list is bounded; print_ still gets the notes beyond MaxNotes.
    if (notes_.size() < MaxNotes) {
        notes_.push_back(text);
    }
    print_(text + "\n");
}

void TCheckRun::Result(const TResultText& result, size_t lineNumber) {
    const std::string shown =
        std::string(result.Relation) + std::string(result.Passed ? DeviceYes : DeviceNo);
    const uint32_t capture = static_cast<uint32_t>(captures_.size() - 1);
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - lastResult_).count();
    lastResult_ = now;

    std::optional<size_t> block;
    std::string note;
    if (program_ != nullptr) {
        // A block from the cursor on comes before any thought of a repeat: where blocks 2 and 3
        // print the same relation, two equal lines are the reports of both.
        block = program_->FirstPrinting(result.Relation, cursor_);
        if (block) {
            // Blocks passed over stay NotReported and can still report late. With cursor_ at 1, a
            // result of index 2 moves it to 3; a result of index 1 is then found behind it, noted
            // as block 2 out of order, and leaves cursor_ at 3.
            cursor_ = *block + 1;
        } else {
            // Every block that prints this relation lies behind the last one that reported, or none does.
            std::optional<size_t> unreported;
            std::optional<size_t> lastReported;
            program_->ForEachPrinting(result.Relation, [&](size_t index) {
                if (outcomes_[index].Status == TBlockStatus::NotReported) {
                    // Keeps the first unreported block visited but the last reported one. An
                    // unreported block is preferred below, since it still lacks its verdict.
                    unreported = unreported ? unreported : index;
                } else {
                    lastReported = index;
                }
            });
            if (unreported) {
                block = unreported;
                note = "block " + std::to_string(*block + 1) + " out of order";
            } else if (lastReported && shown == previousResult_) {
                // Returns before Results and Failed are counted: a failed line sent twice gives
                // one failure and one repeat.
                ++counts_.Repeated;
                Note(Where(lineNumber) + shown + ": block " + std::to_string(*lastReported + 1) +
                     " repeated");
                return;
            } else if (lastReported) {
                // Not 0 here, because a block that has reported lies before cursor_; so the value
                // doubles as the flag that makes Line ignore what follows. The line that shows the
                // restart is not counted as a result.
                restartedAfter_ = cursor_;
                Note(Where(lineNumber) + shown + ": " + RestartText());
                return;
            } else {
                // Such a line gets no outcome, yet it is counted below as a result, and as a
                // failure when it did not pass.
                note = "not a report of " + ShownValue(program_->Name());
            }
        }
    }

    ++counts_.Results;
    if (!result.Passed) {
        ++counts_.Failed;
    }
    if (!result.Prefix.empty()) {
        if (counts_.Prefixed++ == 0) {
            firstPrefix_ = result.Prefix.substr(0, 40);
        }
    }
    if (program_ == nullptr) {
        if (keepResults_) {
            results_.Add({capture, lineNumber, std::string(result.Relation), result.Passed});
        }
        if (!result.Passed) {
            print_(Where(lineNumber) + "failed: " + std::string(result.Relation) + "\n");
        }
        return;
    }
    if (block) {
        TBlockOutcome& outcome = outcomes_[*block];
        const bool firstReport = outcome.Status == TBlockStatus::NotReported;
        if (firstReport) {
            ++counts_.Reported;
            --unreported_;
        }
        if (firstReport || (!result.Passed && outcome.Status == TBlockStatus::Passed)) {
            outcome = {result.Passed ? TBlockStatus::Passed : TBlockStatus::Failed, capture, lineNumber,
                       firstReport ? seconds : outcome.Seconds};
        }
        if (!result.Passed) {
            print_(BlockWhere(*block) + "failed: " + ProgramRelation(program_->Blocks()[*block]) + "\n");
        }
    } else if (!result.Passed) {
        print_(Where(lineNumber) + "failed: " + std::string(result.Relation) + "\n");
    }
    // A late result that failed prints two lines, the failure first and then this note. Repeats
    // and restarts returned earlier and do not count as out of place.
    if (!note.empty()) {
        ++counts_.OutOfPlace;
        Note(Where(lineNumber) + shown + ": " + note);
    }
}

std::string TCheckRun::RestartText() const {
    return restartedAfter_ == 0 ? std::string()
                                : "the program started again after block " + std::to_string(restartedAfter_) +
                                      ": the device reset, or the program is larger than the device's memory";
}

// The blocks without a verdict are named, a run of them in one line.
void TCheckRun::NameUnreported() {
    const auto& blocks = program_->Blocks();
    for (size_t i = 0; i < blocks.size();) {
        if (outcomes_[i].Status != TBlockStatus::NotReported) {
            ++i;
            continue;
        }
        // The run is [i, end). If blocks 4 to 6 are silent, i is 3, end is 6 and count is 3:
        // "blocks 4-6", the relation of block 4, "and 2 more".
        size_t end = i + 1;
        while (end < blocks.size() && outcomes_[end].Status == TBlockStatus::NotReported) {
            ++end;
        }
        const TProgramBlock& first = blocks[i];
        const size_t count = end - i;
        std::string where = ShownValue(program_->Name()) + ":" + std::to_string(first.IfLine) + ": ";
        if (count == 1) {
            where += "block " + std::to_string(first.Number) + ": did not report: " + ProgramRelation(first);
        } else {
            where +=
                "blocks " + std::to_string(first.Number) + "-" + std::to_string(first.Number + count - 1) +
                ": did not report: " + ProgramRelation(first) + " and " + std::to_string(count - 1) + " more";
        }
        print_(where + "\n");
        i = end;
    }
}

void TCheckRun::End() {
    if (ended_) {
        return;
    }
    // unreported_ keeps its value, so Missing and ExitCode still count the blocks named here.
    ended_ = true;
    if (program_ != nullptr) {
        NameUnreported();
    }
}

void TCheckRun::CutShort(std::string why) {
    if (ended_) {
        return;
    }
    ended_ = true;
    // ExitCode knows a run cut short by this text, since the loop below brings unreported_, and
    // Missing with it, down to 0. `why` must therefore not be empty.
    cutShort_ = std::move(why);
    for (TBlockOutcome& outcome : outcomes_) {
        if (outcome.Status == TBlockStatus::NotReported) {
            outcome.Status = TBlockStatus::CutShort;
            --unreported_;
        }
    }
}

// Can be true while blocks are missing: of 5 blocks, if the last reports and block 4 was passed
// over, cursor_ is 5 and nothing further on is awaited, though Missing is still 1.
bool TCheckRun::AllReported() const {
    return program_ != nullptr &&
           (unreported_ == 0 || cursor_ == program_->Blocks().size() || restartedAfter_ > 0);
}

size_t TCheckRun::Missing() const {
    return program_ == nullptr ? 0 : unreported_;
}

TBlockCounts TCheckRun::BlockCounts() const {
    TBlockCounts counts;
    for (const TBlockOutcome& outcome : outcomes_) {
        counts.Passed += outcome.Status == TBlockStatus::Passed ? 1 : 0;
        counts.Failed += outcome.Status == TBlockStatus::Failed ? 1 : 0;
        counts.DidNotReport += outcome.Status == TBlockStatus::NotReported ? 1 : 0;
        counts.CutShort += outcome.Status == TBlockStatus::CutShort ? 1 : 0;
    }
    return counts;
}

// A repeat or a restart does not by itself make this 1; the blocks that a restart kept from
// reporting do, through Missing.
int TCheckRun::ExitCode() const {
    return counts_.Failed == 0 && Missing() == 0 && counts_.OutOfPlace == 0 && error_.empty() &&
                   cutShort_.empty()
               ? 0
               : 1;
}

std::string TCheckRun::Summary() const {
    const size_t passed = counts_.Results - counts_.Failed;
    std::string summary = CountOf(counts_.Results, "comparison", "comparisons") + ": " +
                          std::to_string(passed) + " passed, " + std::to_string(counts_.Failed) + " failed\n";
    summary += CountOf(counts_.Skipped, "other line", "other lines") + " skipped\n";
    if (counts_.Prefixed > 0) {
        summary += CountOf(counts_.Prefixed, "result line", "result lines") +
                   " carried a prefix (the first: \"" + EscapeControlCharacters(firstPrefix_) + "\")\n";
    }
    if (program_ != nullptr) {
        summary += ShownValue(program_->Name()) + ": " +
                   CountOf(program_->Blocks().size(), "block", "blocks") + ", " +
                   std::to_string(counts_.Reported) + " reported, " + std::to_string(Missing()) +
                   " did not report, " + CountOf(counts_.OutOfPlace, "result", "results") + " out of place" +
                   (counts_.Repeated > 0 ? ", " + CountOf(counts_.Repeated, "result", "results") + " repeated"
                                         : "") +
                   "\n";
    }
    return summary;
}

std::string NoResultMessage(const std::vector<std::string>& captureNames) {
    std::string names;
    for (const auto& name : captureNames) {
        names += (names.empty() ? "" : ", ") + ShownValue(name);
    }
    return "no result line in " + names;
}

TCheckOutcome CheckCaptures(const std::vector<TNamedText>& captures, const TNamedText* program) {
    std::optional<TCheckProgram> checkProgram;
    if (program != nullptr) {
        checkProgram = ReadCheckProgram(*program);
    }
    TCheckOutcome outcome;
    TCheckRun run(checkProgram ? &*checkProgram : nullptr,
                  [&](const std::string& line) { outcome.Report += line; });
    for (const auto& capture : captures) {
        run.BeginCapture(capture.Name);
        // A new splitter for each capture, so that an unfinished last line is not joined to the
        // start of the next capture.
        TLineSplitter lines;
        const auto visit = [&](std::string_view line, size_t lineNumber) { run.Line(line, lineNumber); };
        lines.Feed(capture.Bytes, visit);
        lines.Finish(visit);
    }
    // Tested before End, so that captures without a result raise one error instead of naming every
    // block as missing.
    if (run.Counts().Results == 0) {
        std::vector<std::string> names;
        for (const auto& capture : captures) {
            names.push_back(capture.Name);
        }
        throw TUserError(NoResultMessage(names));
    }
    run.End();
    outcome.Report += run.Summary();
    outcome.ExitCode = run.ExitCode();
    return outcome;
}
