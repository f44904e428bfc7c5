/*
 * Turns captured device output into a report and an exit code. CheckCaptures gathers the result
 * lines of the captures into one list through ScanCapture; with a program, ReadProgramBlocks
 * extracts the blocks from its text and AlignWithProgram matches the results to them in order.
 * Captures and programs are both split by ForEachLine, so their lines are numbered alike. Several
 * helpers pass string views into the bytes or lists they were given, which must stay unchanged
 * while those views are in use.
 */
#include "serial_check.h"

#include <algorithm>
#include <unordered_map>

#include "errors.h"
#include "program_text.h"
#include "vocabulary.h"

namespace {

using ProgramText::CallNo;
using ProgramText::CallYes;
using ProgramText::DeviceNo;
using ProgramText::DeviceYes;
using ProgramText::ElseLine;
using ProgramText::ReportPrefix;

// Calls `visit(line, lineNumber)` for every line of `bytes`; CR, LF and CR LF each end a line, and a last
// line without an end counts too.
template <typename TVisit> void ForEachLine(std::string_view bytes, TVisit visit) {
    size_t lineNumber = 0;
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        ++lineNumber;
        if (end == std::string_view::npos) {
            visit(bytes, lineNumber);
            return;
        }
        visit(bytes.substr(0, end), lineNumber);
        // CR LF is stepped over as one end; otherwise its LF would count as an extra empty line
        // and shift the later numbers.
        const size_t next =
            bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2 : end + 1;
        bytes.remove_prefix(next);
    }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size is tested first because the unsigned subtraction would wrap for a text shorter than the
// suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Takes a decimal value (an optional minus sign, then digits) from the front of `text`.
bool TakeValue(std::string_view& text) {
    size_t length = !text.empty() && text.front() == '-' ? 1 : 0;
    const size_t firstDigit = length;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') {
        ++length;
    }
    // Without a digit, as for a lone minus sign, the view is left as it was.
    if (length == firstDigit) {
        return false;
    }
    text.remove_prefix(length);
    return true;
}

// "<value> <operator> <value>" and nothing more.
bool IsRelation(std::string_view text) {
    if (!TakeValue(text) || text.empty() || text.front() != ' ') {
        return false;
    }
    text.remove_prefix(1);
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return false;
    }
    if (FindComparisonOperator(text.substr(0, blank)) == nullptr) {
        return false;
    }
    // For "-1 < 0" the view is "< 0" here with the blank at 1; dropping two characters leaves "0",
    // which must be used up entirely.
    text.remove_prefix(blank + 1);
    return TakeValue(text) && text.empty();
}

// Rebuilds the line as the device printed it, without the blanks and tabs that ScanCapture
// trimmed.
std::string ResultText(const TResultLine& result) {
    return result.Relation + std::string(result.Passed ? DeviceYes : DeviceNo);
}

// A branch line of a block: its relation and whether it calls _Yes.
struct TReportLine {
    // Points into the program's bytes, so it is copied before it goes into a TProgramBlock.
    std::string_view Relation;
    bool CallsYes = false;
};

// Leaves `report` untouched when it returns false. The relation is whatever stands between the
// prefix and the call; its form is not checked here.
bool ParseReportLine(std::string_view line, TReportLine& report) {
    if (!StartsWith(line, ReportPrefix)) {
        return false;
    }
    line.remove_prefix(ReportPrefix.size());
    if (EndsWith(line, CallYes)) {
        report = {line.substr(0, line.size() - CallYes.size()), true};
        return true;
    }
    if (EndsWith(line, CallNo)) {
        report = {line.substr(0, line.size() - CallNo.size()), false};
        return true;
    }
    return false;
}

// How the results line up with the blocks of a program.
struct TAlignment {
    std::vector<std::string> Notes; // per result: empty, or why it is not the report of the next block
    std::vector<bool> Reported;     // per block
    size_t ReportedCount = 0;
    size_t OutOfPlace = 0;
};

// Walks the results in order with a cursor on the blocks. A result that is the report of the block at the
// cursor, or of a later one, is taken as that block's report; the blocks passed over did not report (a device
// that reset or lost a line). A result that belongs to no block at or after the cursor is out of place.
TAlignment AlignWithProgram(const std::vector<TResultLine>& results, const std::vector<TProgramBlock>& blocks,
                            const std::string& programName) {
    // The keys are views of the strings inside `blocks`. A block is listed under both of its
    // relations, since the device may take either branch.
    std::unordered_map<std::string_view, std::vector<size_t>> blocksByRelation;
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocksByRelation[blocks[i].ThenRelation].push_back(i);
        // Equal relations would otherwise list the block twice under one key.
        if (blocks[i].ElseRelation != blocks[i].ThenRelation) {
            blocksByRelation[blocks[i].ElseRelation].push_back(i);
        }
    }
    // The binary search below needs ascending indexes.
    for (auto& entry : blocksByRelation) {
        std::sort(entry.second.begin(), entry.second.end());
    }

    TAlignment alignment;
    alignment.Notes.resize(results.size());
    alignment.Reported.assign(blocks.size(), false);
    size_t cursor = 0;
    for (size_t r = 0; r < results.size(); ++r) {
        const auto found = blocksByRelation.find(results[r].Relation);
        if (found == blocksByRelation.end()) {
            alignment.Notes[r] = "not a report of " + programName;
            ++alignment.OutOfPlace;
            continue;
        }
        const std::vector<size_t>& candidates = found->second;
        // The nearest block at or after the cursor is taken. If blocks at indexes 0 and 3 print
        // the relation and the cursor is 1, index 3 is taken, 1 and 2 stay unreported and the
        // cursor becomes 4.
        const auto next = std::lower_bound(candidates.begin(), candidates.end(), cursor);
        if (next != candidates.end()) {
            alignment.Reported[*next] = true;
            // The cursor moves past each block taken, so no block is counted twice and this equals
            // the number of true entries in Reported.
            ++alignment.ReportedCount;
            cursor = *next + 1;
            continue;
        }
        // Every block that prints this relation lies behind the cursor.
        const auto again = std::find_if(candidates.rbegin(), candidates.rend(),
                                        [&](size_t block) { return alignment.Reported[block]; });
        // Names the last candidate that has reported; if none has, they were all passed over and
        // the first of them is named.
        if (again != candidates.rend()) {
            alignment.Notes[r] = "block " + std::to_string(blocks[*again].Number) + " reported again";
        } else {
            alignment.Notes[r] =
                "block " + std::to_string(blocks[candidates.front()].Number) + " out of order";
        }
        ++alignment.OutOfPlace;
    }
    return alignment;
}

} // namespace

void ScanCapture(std::string_view bytes, size_t captureIndex, TCaptureScan& scan) {
    ForEachLine(bytes, [&](std::string_view line, size_t lineNumber) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            return;
        }
        // The relation must fill the whole line before the suffix: "boot: 1 < 0 Yes" ends
        // correctly but does not start with a value, so it is counted as skipped.
        for (const bool passed : {true, false}) {
            const std::string_view suffix = passed ? DeviceYes : DeviceNo;
            if (EndsWith(line, suffix)) {
                const std::string_view relation = line.substr(0, line.size() - suffix.size());
                if (IsRelation(relation)) {
                    scan.Results.push_back({captureIndex, lineNumber, std::string(relation), passed});
                    return;
                }
            }
        }
        ++scan.SkippedLines;
    });
}

std::vector<TProgramBlock> ReadProgramBlocks(const TNamedText& program) {
    std::vector<std::string_view> lines;
    ForEachLine(program.Bytes, [&](std::string_view line, size_t) { lines.push_back(line); });

    std::vector<TProgramBlock> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        TReportLine thenLine;
        if (!ParseReportLine(lines[i], thenLine)) {
            continue;
        }
        TReportLine elseLine;
        // The bound is tested first, as it guards both look-aheads. A block needs the Else line
        // exactly, then a second report line that makes the opposite call.
        if (i + 2 >= lines.size() || lines[i + 1] != ElseLine || !ParseReportLine(lines[i + 2], elseLine) ||
            thenLine.CallsYes == elseLine.CallsYes) {
            throw TUserError(program.Name + " is not a generated program: line " + std::to_string(i + 1) +
                             " is not the Then branch of a comparison block");
        }
        blocks.push_back({blocks.size() + 1, std::string(thenLine.Relation), std::string(elseLine.Relation),
                          thenLine.CallsYes});
        // Steps over the Else line and its report, which would otherwise be read as the start of
        // another block; with the loop's own step, a block at index 10 continues at 13.
        i += 2;
    }
    if (blocks.empty()) {
        throw TUserError(program.Name + " holds no comparison block");
    }
    return blocks;
}

TCheckOutcome CheckCaptures(const std::vector<TNamedText>& captures, const TNamedText* program) {
    TCaptureScan scan;
    for (size_t i = 0; i < captures.size(); ++i) {
        ScanCapture(captures[i].Bytes, i, scan);
    }
    // Tested before the program is read, so captures without results are reported even if the
    // program is faulty too.
    if (scan.Results.empty()) {
        std::string names;
        for (const auto& capture : captures) {
            names += (names.empty() ? "" : ", ") + capture.Name;
        }
        throw TUserError("no result line in " + names);
    }

    std::vector<TProgramBlock> blocks;
    TAlignment alignment;
    if (program != nullptr) {
        blocks = ReadProgramBlocks(*program);
        alignment = AlignWithProgram(scan.Results, blocks, program->Name);
    }

    TCheckOutcome outcome;
    std::string& report = outcome.Report;
    size_t failed = 0;
    for (size_t r = 0; r < scan.Results.size(); ++r) {
        const TResultLine& result = scan.Results[r];
        const std::string where =
            captures[result.Capture].Name + ":" + std::to_string(result.LineNumber) + ": ";
        // A failed result that is also out of place gets two report lines, one from each test.
        if (!result.Passed) {
            ++failed;
            report += where + "failed: " + result.Relation + "\n";
        }
        if (program != nullptr && !alignment.Notes[r].empty()) {
            report += where + ResultText(result) + ": " + alignment.Notes[r] + "\n";
        }
    }

    size_t missing = 0;
    if (program != nullptr) {
        // Cannot wrap, because ReportedCount counts distinct blocks.
        missing = blocks.size() - alignment.ReportedCount;
        const auto first = std::find(alignment.Reported.begin(), alignment.Reported.end(), false);
        if (first != alignment.Reported.end()) {
            const TProgramBlock& block = blocks[static_cast<size_t>(first - alignment.Reported.begin())];
            report += program->Name + ": block " + std::to_string(block.Number) + " (" + block.ThenRelation +
                      ") did not report" + (missing > 1 ? ", the first of " + std::to_string(missing) : "") +
                      "\n";
        }
    }

    const size_t total = scan.Results.size();
    report += std::to_string(total) + " comparisons: " + std::to_string(total - failed) + " passed, " +
              std::to_string(failed) + " failed\n";
    report += std::to_string(scan.SkippedLines) + " other lines skipped\n";
    if (program != nullptr) {
        report += program->Name + ": " + std::to_string(blocks.size()) + " blocks, " +
                  std::to_string(alignment.ReportedCount) + " reported, " + std::to_string(missing) +
                  " did not report, " + std::to_string(alignment.OutOfPlace) + " results out of place\n";
    }

    // Skipped lines do not affect the exit code. With a program of 5 blocks, 4 passing reports in
    // place still give 1, as one block is missing.
    const bool allReported = program == nullptr || (missing == 0 && alignment.OutOfPlace == 0);
    outcome.ExitCode = failed == 0 && allReported ? 0 : 1;
    return outcome;
}
