#include "serial_check.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <type_traits>

#include "errors.h"
#include "message_text.h"
#include "platform_errors.h"
#include "program_text.h"
#include "vocabulary.h"

namespace {

using ProgramText::CallNo;
using ProgramText::CallYes;
using ProgramText::DeviceNo;
using ProgramText::DeviceYes;
using ProgramText::ElseLine;
using ProgramText::ReportPrefix;

constexpr std::string_view IfStart = "    If ";
constexpr std::string_view BooleanJoin = " And ";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes a decimal value (an optional minus sign, then digits) from the back of `text`: the longest run of
// digits, with the minus sign before it if there is one. Returns the value's text.
std::string_view TakeValueFromBack(std::string_view& text) {
    size_t start = text.size();
    while (start > 0 && IsDigit(text[start - 1])) {
        --start;
    }
    if (start == text.size()) {
        return {};
    }
    if (start > 0 && text[start - 1] == '-') {
        --start;
    }
    const std::string_view value = text.substr(start);
    text.remove_suffix(value.size());
    return value;
}

bool ParseInt32(std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

// "<value><then or else text><value>" with a table operator: the two values and the operator's index. The
// texts of the table carry their blanks (" < "), so the relation has exactly one blank either side.
bool SplitRelation(std::string_view relation, int32_t& value1, int32_t& value2, size_t& op) {
    std::string_view rest = relation;
    const std::string_view second = TakeValueFromBack(rest);
    if (second.empty() || !ParseInt32(second, value2)) {
        return false;
    }
    for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
        const std::string_view text = ComparisonOperators[i].ThenText;
        if (EndsWith(rest, text) && ParseInt32(rest.substr(0, rest.size() - text.size()), value1)) {
            op = i;
            return true;
        }
    }
    return false;
}

// The index of the operator whose text is the Else text of operator `op` (its complement).
size_t ComplementOf(size_t op) {
    for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
        if (ComparisonOperators[i].ThenText == ComparisonOperators[op].ElseText) {
            return i;
        }
    }
    return op;
}

std::string RelationText(int32_t value1, std::string_view operatorText, int32_t value2) {
    return std::to_string(value1) + std::string(operatorText) + std::to_string(value2);
}

// A branch line of a block: its relation and whether it calls _Yes.
bool ParseReportLine(std::string_view line, std::string_view& relation, bool& callsYes) {
    if (!StartsWith(line, ReportPrefix)) {
        return false;
    }
    line.remove_prefix(ReportPrefix.size());
    for (const bool yes : {true, false}) {
        const std::string_view call = yes ? CallYes : CallNo;
        if (EndsWith(line, call)) {
            relation = line.substr(0, line.size() - call.size());
            callsYes = yes;
            return true;
        }
    }
    return false;
}

auto KeyOf(const TProgramBlock& block) {
    return std::make_tuple(block.Value1, block.Value2, block.Operator);
}

} // namespace

// --- Lines ---------------------------------------------------------------------------------------------

void TLineSplitter::EndLine(const TVisit& visit) {
    ++lineNumber_;
    std::string_view line = line_;
    if (line.size() > MaxLineLength) {
        line.remove_prefix(line.size() - MaxLineLength);
    }
    visit(line, lineNumber_);
    line_.clear();
    open_ = false;
}

void TLineSplitter::Feed(std::string_view bytes, const TVisit& visit) {
    while (!bytes.empty()) {
        if (afterCr_ && bytes.front() == '\n') {
            bytes.remove_prefix(1);
        }
        afterCr_ = false;
        const size_t end = bytes.find_first_of("\r\n");
        const std::string_view piece = bytes.substr(0, end);
        line_.append(piece);
        open_ = open_ || !piece.empty();
        if (line_.size() > 2 * MaxLineLength) {
            // Only the end of a line can hold a result: keep its last MaxLineLength bytes.
            line_.erase(0, line_.size() - MaxLineLength);
        }
        if (end == std::string_view::npos) {
            return;
        }
        afterCr_ = bytes[end] == '\r';
        EndLine(visit);
        bytes.remove_prefix(end + 1);
    }
}

void TLineSplitter::Finish(const TVisit& visit) {
    if (open_) {
        EndLine(visit);
    }
}

std::optional<TResultText> ParseResultLine(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    for (const bool passed : {true, false}) {
        const std::string_view suffix = passed ? DeviceYes : DeviceNo;
        if (!EndsWith(line, suffix)) {
            continue;
        }
        std::string_view rest = line.substr(0, line.size() - suffix.size());
        const size_t relationEnd = rest.size();
        if (TakeValueFromBack(rest).empty() || rest.empty() || rest.back() != ' ') {
            return std::nullopt;
        }
        rest.remove_suffix(1);
        const size_t blank = rest.rfind(' ');
        if (blank == std::string_view::npos || FindComparisonOperator(rest.substr(blank + 1)) == nullptr) {
            return std::nullopt;
        }
        rest.remove_suffix(rest.size() - blank);
        if (TakeValueFromBack(rest).empty()) {
            return std::nullopt;
        }
        return TResultText{rest, line.substr(rest.size(), relationEnd - rest.size()), passed};
    }
    return std::nullopt;
}

// --- Programs ------------------------------------------------------------------------------------------

std::string ThenRelation(const TProgramBlock& block) {
    return RelationText(block.Value1, ComparisonOperators[block.Operator].ThenText, block.Value2);
}

std::string ElseRelation(const TProgramBlock& block) {
    return RelationText(block.Value1, ComparisonOperators[block.Operator].ElseText, block.Value2);
}

std::string ProgramRelation(const TProgramBlock& block) {
    const std::string relation = ThenRelation(block);
    return block.Boolean ? relation + std::string(BooleanJoin) + relation : relation;
}

TCheckProgram::TCheckProgram(std::string name, std::vector<TProgramBlock> blocks)
    : name_(std::move(name)), blocks_(std::move(blocks)) {
    byKey_.resize(blocks_.size());
    for (size_t i = 0; i < blocks_.size(); ++i) {
        byKey_[i] = static_cast<uint32_t>(i);
    }
    std::sort(byKey_.begin(), byKey_.end(), [&](uint32_t a, uint32_t b) {
        return std::make_tuple(KeyOf(blocks_[a]), a) < std::make_tuple(KeyOf(blocks_[b]), b);
    });
}

bool TCheckProgram::ForEachPrinting(std::string_view relation,
                                    const std::function<void(size_t)>& visit) const {
    int32_t value1 = 0;
    int32_t value2 = 0;
    size_t op = 0;
    if (!SplitRelation(relation, value1, value2, op)) {
        return false;
    }
    // A block prints the relation from its Then branch when the If's operator is this one, and from its Else
    // branch when the If's operator is its complement; the two runs of candidates are merged in order.
    std::vector<size_t> found;
    for (const size_t thenOp : {op, ComplementOf(op)}) {
        const auto key = std::make_tuple(value1, value2, static_cast<uint8_t>(thenOp));
        const auto range =
            std::equal_range(byKey_.begin(), byKey_.end(), key, [&](const auto& a, const auto& b) {
                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, uint32_t>) {
                    return KeyOf(blocks_[a]) < b;
                } else {
                    return a < KeyOf(blocks_[b]);
                }
            });
        for (auto it = range.first; it != range.second; ++it) {
            found.push_back(*it);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const size_t index : found) {
        visit(index);
    }
    return true;
}

std::optional<size_t> TCheckProgram::FirstPrinting(std::string_view relation, size_t from) const {
    std::optional<size_t> first;
    ForEachPrinting(relation, [&](size_t index) {
        if (!first && index >= from) {
            first = index;
        }
    });
    return first;
}

void TProgramReader::NotGenerated(size_t lineNumber) const {
    throw TUserError(ShownValue(name_) + " is not a generated program: line " + std::to_string(lineNumber) +
                     " is not the Then branch of a comparison block");
}

void TProgramReader::Line(std::string_view line, size_t lineNumber) {
    std::string_view relation;
    bool callsYes = false;
    if (state_ == 1) {
        if (line != ElseLine) {
            NotGenerated(thenLine_);
        }
        state_ = 2;
        return;
    }
    if (state_ == 2) {
        state_ = 0;
        TProgramBlock block;
        size_t thenOp = 0;
        int32_t elseValue1 = 0;
        int32_t elseValue2 = 0;
        size_t elseOp = 0;
        if (!ParseReportLine(line, relation, callsYes) || callsYes == thenCallsYes_ ||
            !SplitRelation(thenRelation_, block.Value1, block.Value2, thenOp) ||
            !SplitRelation(relation, elseValue1, elseValue2, elseOp) || elseValue1 != block.Value1 ||
            elseValue2 != block.Value2 || elseOp != ComplementOf(thenOp)) {
            NotGenerated(thenLine_);
        }
        block.Number = blocks_.size() + 1;
        block.IfLine = ifLine_ != 0 ? ifLine_ : thenLine_;
        block.Operator = static_cast<uint8_t>(thenOp);
        block.Boolean = ifLine_ != 0 && ifBoolean_;
        block.ThenExpected = thenCallsYes_;
        blocks_.push_back(block);
        ifLine_ = 0;
        return;
    }
    if (StartsWith(line, IfStart)) {
        ifLine_ = lineNumber;
        ifBoolean_ = line.find(BooleanJoin) != std::string_view::npos;
    } else if (ParseReportLine(line, relation, callsYes)) {
        thenLine_ = lineNumber;
        thenRelation_ = relation;
        thenCallsYes_ = callsYes;
        state_ = 1;
    }
}

TCheckProgram TProgramReader::Finish() {
    if (state_ != 0) {
        NotGenerated(thenLine_);
    }
    if (blocks_.empty()) {
        throw TUserError(ShownValue(name_) + " holds no comparison block");
    }
    return TCheckProgram(name_, std::move(blocks_));
}

TCheckProgram ReadCheckProgram(const TNamedText& program) {
    TProgramReader reader(program.Name);
    TLineSplitter lines;
    const auto visit = [&](std::string_view line, size_t lineNumber) { reader.Line(line, lineNumber); };
    lines.Feed(program.Bytes, visit);
    lines.Finish(visit);
    return reader.Finish();
}

// --- Results kept for the reports -------------------------------------------------------------------------

namespace {

template <typename T> void AppendNumber(std::string& out, T value) {
    for (size_t i = 0; i < sizeof value; ++i) {
        out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    }
}

template <typename T> T TakeNumber(std::string_view& in) {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    in.remove_prefix(sizeof(T));
    return static_cast<T>(value);
}

// capture, line, passed, the relation's length, the relation.
constexpr size_t RecordHead = sizeof(uint32_t) + sizeof(uint64_t) + 1 + sizeof(uint32_t);

[[noreturn]] void FailToKeep() {
    const TSystemError error = LastSystemError();
    throw TUserError("Unable to keep the results in a temporary file" +
                     (error.Reason.empty() ? std::string() : ": " + error.Reason));
}

} // namespace

void TResultStore::Add(TResultRecord record) {
    if (recent_.size() >= HeldInMemory) {
        Spill();
    }
    recent_.push_back(std::move(record));
}

void TResultStore::Spill() {
    if (!spill_.IsOpen()) {
        spill_ = TScratchFile::Open();
        if (!spill_.IsOpen()) {
            FailToKeep();
        }
    }
    std::string bytes;
    for (const TResultRecord& record : recent_) {
        AppendNumber(bytes, record.Capture);
        AppendNumber(bytes, static_cast<uint64_t>(record.Line));
        bytes += record.Passed ? '\1' : '\0';
        AppendNumber(bytes, static_cast<uint32_t>(record.Relation.size()));
        bytes += record.Relation;
    }
    if (!spill_.Append(bytes)) {
        FailToKeep();
    }
    spilled_ += recent_.size();
    recent_.clear();
}

void TResultStore::ForEach(const std::function<void(const TResultRecord&)>& visit) const {
    if (spilled_ > 0) {
        spill_.Rewind();
        std::string pending;
        std::vector<char> buffer(1 << 16);
        size_t read = 0;
        while (read < spilled_) {
            const size_t count = spill_.Read(buffer.data(), buffer.size());
            if (count == 0) {
                FailToKeep();
            }
            pending.append(buffer.data(), count);
            std::string_view rest = pending;
            while (rest.size() >= RecordHead) {
                std::string_view head = rest;
                TResultRecord record;
                record.Capture = TakeNumber<uint32_t>(head);
                record.Line = static_cast<size_t>(TakeNumber<uint64_t>(head));
                record.Passed = head.front() != '\0';
                head.remove_prefix(1);
                const auto length = TakeNumber<uint32_t>(head);
                if (head.size() < length) {
                    break;
                }
                record.Relation.assign(head.substr(0, length));
                rest = head.substr(length);
                visit(record);
                ++read;
            }
            pending.erase(0, pending.size() - rest.size());
        }
    }
    for (const TResultRecord& record : recent_) {
        visit(record);
    }
}

// --- A run ---------------------------------------------------------------------------------------------

std::string CountOf(size_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

TCheckRun::TCheckRun(const TCheckProgram* program, TPrint print, bool keepResults)
    : program_(program), print_(std::move(print)), keepResults_(keepResults) {
    if (program_ != nullptr) {
        outcomes_.resize(program_->Blocks().size());
    }
}

void TCheckRun::BeginCapture(std::string name) {
    captures_.push_back(std::move(name));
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
    if (captures_.empty()) {
        captures_.emplace_back();
    }
    const std::optional<TResultText> result = ParseResultLine(line);
    if (result) {
        Result(*result, lineNumber);
        return;
    }
    if (line.find_first_not_of(" \t") != std::string_view::npos) {
        ++counts_.Skipped;
    }
}

void TCheckRun::Result(const TResultText& result, size_t lineNumber) {
    ++counts_.Results;
    if (!result.Passed) {
        ++counts_.Failed;
    }
    if (!result.Prefix.empty()) {
        if (counts_.Prefixed++ == 0) {
            firstPrefix_ = result.Prefix.substr(0, 40);
        }
    }
    const uint32_t capture = static_cast<uint32_t>(captures_.size() - 1);
    if (program_ == nullptr) {
        if (keepResults_) {
            results_.Add({capture, lineNumber, std::string(result.Relation), result.Passed});
        }
        if (!result.Passed) {
            print_(Where(lineNumber) + "failed: " + std::string(result.Relation) + "\n");
        }
        return;
    }

    std::optional<size_t> block = program_->FirstPrinting(result.Relation, cursor_);
    std::string note;
    if (block) {
        PassOver(*block);
        cursor_ = *block + 1;
        ++counts_.Reported;
    } else {
        // Every block that prints this relation lies behind the cursor, or none does.
        std::optional<size_t> first;
        std::optional<size_t> lastReported;
        program_->ForEachPrinting(result.Relation, [&](size_t index) {
            first = first ? first : index;
            if (outcomes_[index].Status != TBlockStatus::NotReported) {
                lastReported = index;
            }
        });
        if (lastReported) {
            block = lastReported;
            note = "block " + std::to_string(*block + 1) + " reported again";
        } else if (first) {
            block = first;
            note = "block " + std::to_string(*block + 1) + " out of order";
        } else {
            note = "not a report of " + ShownValue(program_->Name());
        }
    }

    if (block) {
        TBlockOutcome& outcome = outcomes_[*block];
        const bool firstReport = outcome.Status == TBlockStatus::NotReported;
        if (firstReport || (!result.Passed && outcome.Status == TBlockStatus::Passed)) {
            outcome = {result.Passed ? TBlockStatus::Passed : TBlockStatus::Failed, capture, lineNumber};
        }
        if (!result.Passed) {
            print_(BlockWhere(*block) + "failed: " + ProgramRelation(program_->Blocks()[*block]) + "\n");
        }
    } else if (!result.Passed) {
        print_(Where(lineNumber) + "failed: " + std::string(result.Relation) + "\n");
    }
    if (!note.empty()) {
        ++counts_.OutOfPlace;
        const std::string text = Where(lineNumber) + std::string(result.Relation) +
                                 std::string(result.Passed ? DeviceYes : DeviceNo) + ": " + note;
        if (notes_.size() < MaxNotes) {
            notes_.push_back(text);
        }
        print_(text + "\n");
    }
}

// Blocks from the cursor up to (not including) `upTo` did not report: names them, a run of them in one line.
void TCheckRun::PassOver(size_t upTo) {
    if (upTo <= cursor_) {
        return;
    }
    const TProgramBlock& first = program_->Blocks()[cursor_];
    const size_t count = upTo - cursor_;
    std::string where = ShownValue(program_->Name()) + ":" + std::to_string(first.IfLine) + ": ";
    if (count == 1) {
        where += "block " + std::to_string(first.Number) + ": did not report: " + ProgramRelation(first);
    } else {
        where += "blocks " + std::to_string(first.Number) + "-" + std::to_string(first.Number + count - 1) +
                 ": did not report: " + ProgramRelation(first) + " and " + std::to_string(count - 1) +
                 " more";
    }
    print_(where + "\n");
    cursor_ = upTo;
}

void TCheckRun::End() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (program_ != nullptr) {
        PassOver(program_->Blocks().size());
    }
}

bool TCheckRun::AllReported() const {
    return program_ != nullptr && cursor_ == program_->Blocks().size();
}

size_t TCheckRun::Missing() const {
    return program_ == nullptr ? 0 : program_->Blocks().size() - counts_.Reported;
}

int TCheckRun::ExitCode() const {
    return counts_.Failed == 0 && Missing() == 0 && counts_.OutOfPlace == 0 && error_.empty() ? 0 : 1;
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
                   " did not report, " + CountOf(counts_.OutOfPlace, "result", "results") + " out of place\n";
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
        TLineSplitter lines;
        const auto visit = [&](std::string_view line, size_t lineNumber) { run.Line(line, lineNumber); };
        lines.Feed(capture.Bytes, visit);
        lines.Finish(visit);
    }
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
