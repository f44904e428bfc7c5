#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check_program.h"
#include "program_reader.h"
#include "result_line.h"
#include "result_store.h"

// Checking a device's serial output: one run of a device, its captures lined up with the blocks of a
// generated program, and the text report of `comparison-gen check`. Its parts have units of their own: the
// line splitter (line_splitter.h), the result parser (result_line.h), the program as the checker knows it
// and its reader (check_program.h, program_reader.h), and the store of results (result_store.h). It opens no
// files: check_files and check_session do that and feed it lines.
//
// Memory stays bounded whatever the size of a capture: lines are cut to their last
// TLineSplitter::MaxLineLength bytes, and what is kept grows with the program's blocks, not with the capture
// (TCheckRun's KeepResults, for the machine-readable reports of a check without a program, keeps one record
// per result in a TResultStore: the latest few thousand in memory, the rest in a scratch file).

// What became of a block.
// What became of a block. CutShort: its program was cut short (an interrupt, a port that hung up) before it
// reported: an error, never a failure.
enum class TBlockStatus : uint8_t { NotReported, Passed, Failed, CutShort };

struct TBlockOutcome {
    TBlockStatus Status = TBlockStatus::NotReported;
    uint32_t Capture = 0;   // where its (first failing, else first) report stands
    size_t CaptureLine = 0; // 0: none
    float Seconds = 0; // from the result line before its first report (or the run's start) to that report
};

struct TCheckCounts {
    size_t Results = 0;  // result lines
    size_t Failed = 0;   // of them " No ********"
    size_t Skipped = 0;  // lines that are not empty and not a result
    size_t Prefixed = 0; // result lines with something before the relation
    size_t Reported = 0; // blocks that reported (with a program)
    size_t OutOfPlace = 0;
    size_t Repeated = 0; // result lines that repeat the line before them, counted once
};

// What the blocks of a program came to, one verdict a block: they add up to its blocks.
struct TBlockCounts {
    size_t Passed = 0;
    size_t Failed = 0;
    size_t DidNotReport = 0;
    size_t CutShort = 0;
};

// One run of a device: its captures, taken in order, and with a program the check that every block of it
// reported exactly once and in order. Each block gets one verdict, decided by the order of the lines alone
// (never by when they came): its first report, or the first that failed; a block reported later than its
// place (two lines swapped) still has its report, and the line is named out of order. A result line that
// repeats the line just before it is counted once and named. A result of a block that reported already,
// which is no such repeat, means that the program started again (a device that reset, a program that ran past
// the device's memory and wrapped): it is named, and what follows is not judged, so that the first pass is
// what the verdicts say. Lines go in as they arrive; `print` receives each line of the text report (with its
// line end) as soon as it is known:
// - a failure: "<program>:<if line>: block <n>: failed: <the block's relation>", or without a program (or for
//   a result of no block) "<capture>:<line>: failed: <relation printed>";
// - a result that is not the next block's: "<capture>:<line>: <result>: <why>" (why: "block <n> out of
//   order", "block <n> repeated", "not a report of <program>", or RestartText);
// - at the end, the blocks that did not report: "<program>:<if line>: block <n>: did not report:
//   <relation>", for a run of them "<program>:<if line>: blocks <n>-<m>: did not report: <relation> and <k>
//   more".
class TCheckRun {
public:
    using TPrint = std::function<void(const std::string& line)>;

    // `program` may be null; it must outlive the run.
    TCheckRun(const TCheckProgram* program, TPrint print, bool keepResults = false);

    void BeginCapture(std::string name);
    void Line(std::string_view line, size_t lineNumber);
    // The input has ended: the blocks that have not reported are named.
    void End();
    // The input was cut short (`why`: "interrupted", "the port hung up"): in place of End, the blocks that
    // have not reported are CutShort, errors that are named in the program's line, not one by one.
    void CutShort(std::string why);
    const std::string& CutShortWhy() const { return cutShort_; }

    // The program's output is through: every block has its verdict, its last block has reported (only a
    // block reported late can follow), or it started again (never true without a program).
    bool AllReported() const;
    // The block after which the program started again (0: it did not); RestartText() says it in words.
    size_t RestartedAfter() const { return restartedAfter_; }
    std::string RestartText() const;
    // The blocks' verdicts counted: passed, failed and did not report add up to the program's blocks.
    TBlockCounts BlockCounts() const;
    const TCheckCounts& Counts() const { return counts_; }
    const TCheckProgram* Program() const { return program_; }
    const std::vector<std::string>& Captures() const { return captures_; }
    const std::vector<TBlockOutcome>& Outcomes() const { return outcomes_; }
    // The results kept (KeepResults), in order.
    const TResultStore& Results() const { return results_; }
    // The notes about results out of place, the first MaxNotes of them.
    const std::vector<std::string>& Notes() const { return notes_; }
    size_t Missing() const;
    // The first result line that carried a prefix, cut to 40 bytes ("" when none did).
    const std::string& FirstPrefix() const { return firstPrefix_; }

    // The run could not happen as a whole (its program was not compiled, or could not be run on the device):
    // the machine-readable reports show this one error in place of its blocks.
    void SetError(std::string error) { error_ = std::move(error); }
    const std::string& Error() const { return error_; }
    // The run never started (the run as a whole was interrupted first): the error says why, and the reports
    // show its blocks skipped.
    void SetNotStarted(std::string why) {
        error_ = std::move(why);
        notStarted_ = true;
    }
    bool NotStarted() const { return notStarted_; }
    // The wall time the run took, where its runner measured it (0 otherwise).
    void SetSeconds(double seconds) { seconds_ = seconds; }
    double Seconds() const { return seconds_; }

    // 0 all passed (and every block reported, nothing out of place, no error, not cut short); 1 otherwise.
    int ExitCode() const;
    // "N comparisons: P passed, F failed", the skipped and prefixed lines, and with a program its counts.
    std::string Summary() const;

    static constexpr size_t MaxNotes = 1000;

private:
    void Result(const TResultText& result, size_t lineNumber);
    void Note(const std::string& text);
    void NameUnreported();
    std::string Where(size_t lineNumber) const;
    std::string BlockWhere(size_t index) const;

    const TCheckProgram* program_;
    TPrint print_;
    bool keepResults_;
    std::vector<std::string> captures_;
    std::vector<TBlockOutcome> outcomes_;
    TResultStore results_;
    std::vector<std::string> notes_;
    std::string firstPrefix_;
    std::string error_;
    std::string cutShort_;
    bool notStarted_ = false;
    double seconds_ = 0;
    TCheckCounts counts_;
    size_t cursor_ = 0; // the block after the last one that reported in order
    size_t restartedAfter_ = 0;
    std::string previousResult_; // the line before, when it was a result: a repeat of it is counted once
    size_t unreported_ = 0;      // blocks without a verdict
    bool ended_ = false;
    std::chrono::steady_clock::time_point lastResult_ = std::chrono::steady_clock::now();
};

// Checks whole captures in one go: the text report of a TCheckRun over them and its exit status. Raises
// TUserError when the captures hold no result line. For tests and small inputs.
struct TCheckOutcome {
    std::string Report;
    int ExitCode = 0;
};
TCheckOutcome CheckCaptures(const std::vector<TNamedText>& captures, const TNamedText* program);

// "no result line in a.log, b.log".
std::string NoResultMessage(const std::vector<std::string>& captureNames);
