#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_files.h"

// Reading a device's serial output back. A generated program prints, for every block, the relation that the
// compiled code found followed by " Yes" when that agrees with the generator's expectation or " No ********"
// when it does not, so a capture holds lines such as "-1 < 0 Yes". This unit finds those lines in captures
// as they arrive, lines the results up with the blocks of a generated program, and writes the text report of
// `comparison-gen check`. It opens no files: check_command does that and feeds it lines.
//
// Memory stays bounded whatever the size of a capture: lines are cut to their last MaxLineLength bytes, and
// what is kept grows with the program's blocks, not with the capture (TCheckRun's KeepResults, for the
// machine-readable reports of a check without a program, keeps one record per result: the latest few
// thousand in memory, the rest in a scratch file).

// A file's name (as the report shows it) and its bytes.
struct TNamedText {
    std::string Name;
    std::string Bytes;
};

// Splits bytes into lines as they arrive, in pieces of any size. CR, LF and CR LF each end a line (also a CR
// LF split across two pieces), and a last line without an end counts too. A line longer than MaxLineLength
// keeps only its last MaxLineLength bytes, where a result stands.
class TLineSplitter {
public:
    static constexpr size_t MaxLineLength = 1024;
    using TVisit = std::function<void(std::string_view line, size_t lineNumber)>;

    void Feed(std::string_view bytes, const TVisit& visit);
    // Hands on a last line that has no line end.
    void Finish(const TVisit& visit);

private:
    void EndLine(const TVisit& visit);

    std::string line_;
    size_t lineNumber_ = 0;
    bool afterCr_ = false;
    bool open_ = false; // a line has begun and not ended
};

// A result line taken apart: whatever stood before the relation, the relation, and the verdict.
struct TResultText {
    std::string_view Prefix;   // "" when the relation begins the line
    std::string_view Relation; // "<value> <operator> <value>", e.g. "-1 < 0"
    bool Passed = false;       // " Yes"; false for " No ********"
};

// A result stands at the end of a line: a decimal value, a blank, one of the six operator texts, a blank, a
// decimal value, then " Yes" or " No ********"; blanks and tabs after it are ignored. Anything may come
// before it (a timestamp, a port name). Nothing when the line holds no result.
std::optional<TResultText> ParseResultLine(std::string_view line);

// One comparison block of a generated program.
struct TProgramBlock {
    size_t Number = 0;  // counted from 1
    size_t IfLine = 0;  // the program's line of the block's If
    int32_t Value1 = 0; // the values the block compares
    int32_t Value2 = 0;
    uint8_t Operator = 0;      // the If's operator, an index into ComparisonOperators
    bool Boolean = false;      // the If writes the comparison twice, joined by "And"
    bool ThenExpected = false; // the Then branch calls _Yes: the comparison is expected to hold
};

// What the Then branch prints ("-1 < 0"), what the Else branch prints (its complement, "-1 >= 0"), and the
// relation the block tests as its If writes it ("-1 < 0", or "-1 < 0 And -1 < 0" for a Boolean block).
std::string ThenRelation(const TProgramBlock& block);
std::string ElseRelation(const TProgramBlock& block);
std::string ProgramRelation(const TProgramBlock& block);

// The blocks of a generated program and an index to find a block by what it prints.
class TCheckProgram {
public:
    TCheckProgram(std::string name, std::vector<TProgramBlock> blocks);

    const std::string& Name() const { return name_; }
    const std::vector<TProgramBlock>& Blocks() const { return blocks_; }

    // Calls `visit(blockIndex)` in ascending order for every block whose Then or Else branch prints
    // `relation`; false when the relation is not a comparison of two 32-bit values.
    bool ForEachPrinting(std::string_view relation, const std::function<void(size_t)>& visit) const;
    // The index of the first block at or after `from` that prints `relation`, if any.
    std::optional<size_t> FirstPrinting(std::string_view relation, size_t from) const;

private:
    std::string name_;
    std::vector<TProgramBlock> blocks_;
    std::vector<uint32_t> byKey_; // block indices ordered by values, operator, then index
};

// Reads a generated program line by line. Raises TUserError when the text has no block or a report line
// stands where a generated program never puts one.
class TProgramReader {
public:
    explicit TProgramReader(std::string name) : name_(std::move(name)) {}
    void Line(std::string_view line, size_t lineNumber);
    TCheckProgram Finish();

private:
    [[noreturn]] void NotGenerated(size_t lineNumber) const;

    std::string name_;
    std::vector<TProgramBlock> blocks_;
    size_t ifLine_ = 0;
    bool ifBoolean_ = false;
    int state_ = 0; // 0 between blocks; 1 after a Then line; 2 after its Else
    size_t thenLine_ = 0;
    std::string thenRelation_;
    bool thenCallsYes_ = false;
};

// The program read whole from its bytes.
TCheckProgram ReadCheckProgram(const TNamedText& program);

// What became of a block.
enum class TBlockStatus : uint8_t { NotReported, Passed, Failed };

struct TBlockOutcome {
    TBlockStatus Status = TBlockStatus::NotReported;
    uint32_t Capture = 0;   // where its (first failing, else first) report stands
    size_t CaptureLine = 0; // 0: none
};

// One result line, as kept for the machine-readable reports of a check without a program.
struct TResultRecord {
    uint32_t Capture = 0;
    size_t Line = 0;
    std::string Relation;
    bool Passed = false;
};

// The results of a check without a program, kept for its machine-readable reports: the latest in memory,
// every earlier one in a scratch file, so that memory stays bounded. Raises TUserError when the scratch file
// cannot be made or written.
class TResultStore {
public:
    static constexpr size_t HeldInMemory = 4096;

    void Add(TResultRecord record);
    // Every result, in the order added.
    void ForEach(const std::function<void(const TResultRecord&)>& visit) const;
    size_t Size() const { return spilled_ + recent_.size(); }

private:
    void Spill();

    std::vector<TResultRecord> recent_;
    mutable TScratchFile spill_; // read back by ForEach
    size_t spilled_ = 0;
};

struct TCheckCounts {
    size_t Results = 0;  // result lines
    size_t Failed = 0;   // of them " No ********"
    size_t Skipped = 0;  // lines that are not empty and not a result
    size_t Prefixed = 0; // result lines with something before the relation
    size_t Reported = 0; // blocks that reported (with a program)
    size_t OutOfPlace = 0;
};

// One run of a device: its captures, taken in order, and with a program the check that every block of it
// reported exactly once and in order. Lines go in as they arrive; `print` receives each line of the text
// report (with its line end) as soon as it is known:
// - a failure: "<program>:<if line>: block <n>: failed: <the block's relation>", or without a program (or for
//   a result of no block) "<capture>:<line>: failed: <relation printed>";
// - a result that is not the next block's: "<capture>:<line>: <result>: <why>";
// - blocks passed over, when the next result (or the end) shows they did not report:
//   "<program>:<if line>: block <n>: did not report: <relation>", for a run of them
//   "<program>:<if line>: blocks <n>-<m>: did not report: <relation> and <k> more".
class TCheckRun {
public:
    using TPrint = std::function<void(const std::string& line)>;

    // `program` may be null; it must outlive the run.
    TCheckRun(const TCheckProgram* program, TPrint print, bool keepResults = false);

    void BeginCapture(std::string name);
    void Line(std::string_view line, size_t lineNumber);
    // The input has ended (or was interrupted): the blocks that have not reported are named.
    void End();

    // Every block of the program has reported (never true without a program).
    bool AllReported() const;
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

    // 0 all passed (and every block reported, nothing out of place, no error); 1 otherwise.
    int ExitCode() const;
    // "N comparisons: P passed, F failed", the skipped and prefixed lines, and with a program its counts.
    std::string Summary() const;

    static constexpr size_t MaxNotes = 1000;

private:
    void Result(const TResultText& result, size_t lineNumber);
    void PassOver(size_t upTo);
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
    TCheckCounts counts_;
    size_t cursor_ = 0; // the next block expected to report
    bool ended_ = false;
};

// The counted noun: "1 block", "2 blocks".
std::string CountOf(size_t count, std::string_view singular, std::string_view plural);

// Checks whole captures in one go: the text report of a TCheckRun over them and its exit status. Raises
// TUserError when the captures hold no result line. For tests and small inputs.
struct TCheckOutcome {
    std::string Report;
    int ExitCode = 0;
};
TCheckOutcome CheckCaptures(const std::vector<TNamedText>& captures, const TNamedText* program);

// "no result line in a.log, b.log".
std::string NoResultMessage(const std::vector<std::string>& captureNames);
