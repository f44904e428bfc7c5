#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reading a device's serial output back. A generated program prints, for every block, the relation that the
// compiled code found followed by " Yes" when that agrees with the generator's expectation or " No ********"
// when it does not, so a capture holds lines such as "-1 < 0 Yes". This unit finds those lines in captures,
// lines up the results with the blocks of a generated program, and writes the report of `comparison-gen
// check`. It reads no files and prints nothing: check_command does that.

// A file's name (as the report shows it) and its bytes.
struct TNamedText {
    std::string Name;
    std::string Bytes;
};

// One result line of a capture.
struct TResultLine {
    size_t Capture = 0;    // which capture it came from (an index into the captures)
    size_t LineNumber = 0; // counted from 1; CR, LF and CR LF each end one line
    std::string Relation;  // "<value> <operator> <value>", e.g. "-1 < 0"
    bool Passed = false;   // " Yes"; false for " No ********"
};

struct TCaptureScan {
    std::vector<TResultLine> Results;
    size_t SkippedLines = 0; // lines that are not empty and not a result line (a boot banner, noise)
};

// Adds the result lines of one capture to `scan`. A result line is exactly a decimal value, a blank, one of
// the six operator texts, a blank, a decimal value, then " Yes" or " No ********"; blanks and tabs at its end
// are ignored. Any other line that is not empty is counted as skipped.
void ScanCapture(std::string_view bytes, size_t captureIndex, TCaptureScan& scan);

// One comparison block of a generated program: what each of its two branches prints.
struct TProgramBlock {
    size_t Number = 0;         // counted from 1
    std::string ThenRelation;  // the comparison as the If line writes it
    std::string ElseRelation;  // its complement
    bool ThenExpected = false; // the Then branch calls _Yes: the comparison is expected to hold
};

// The blocks of a generated program, in order. Raises TUserError when the text has none or a report line
// stands where a generated program never puts one.
std::vector<TProgramBlock> ReadProgramBlocks(const TNamedText& program);

struct TCheckOutcome {
    std::string Report; // what `check` prints on standard output
    int ExitCode = 0;   // 0 all passed (and every block reported); 1 a failure or a block that did not report
};

// Checks the captures, taken in order as one run of the device, and with `program` also checks that every
// block of it reported exactly once and in order. Raises TUserError when the captures hold no result line.
//
// The report lists, in capture order, every failed comparison ("<file>:<line>: failed: <relation>") and, with
// a program, every result that is not the next block's ("<file>:<line>: <result line>: <why>"); then the
// first block that did not report; then the summary "N comparisons: P passed, F failed", the count of skipped
// lines and, with a program, a line counting its blocks.
TCheckOutcome CheckCaptures(const std::vector<TNamedText>& captures, const TNamedText* program);
