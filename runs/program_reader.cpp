/*
 * Rebuilds the comparison blocks of a generated program from its text. ReadCheckProgram splits the
 * bytes into lines and feeds them to TProgramReader::Line, a state machine that finds a Then
 * report line and then requires the Else line and the Else report line directly after it. Lines
 * between blocks that fit no known shape are skipped. Finish hands the collected blocks over as a
 * TCheckProgram.
 */
#include "program_reader.h"

#include <utility>

#include "errors.h"
#include "line_splitter.h"
#include "message_text.h"
#include "program_text.h"
#include "result_line.h"

namespace {

using ProgramText::BooleanJoin;
using ProgramText::CallNo;
using ProgramText::CallYes;
using ProgramText::ElseLine;
using ProgramText::IfStart;
using ProgramText::ReportPrefix;

// A branch line of a block: its relation and whether it calls _Yes.
bool ParseReportLine(std::string_view line, std::string_view& relation, bool& callsYes) {
    if (!line.starts_with(ReportPrefix)) {
        return false;
    }
    // What is left between the prefix and the call is the relation; both results are written only
    // on success.
    line.remove_prefix(ReportPrefix.size());
    for (const bool yes : {true, false}) {
        const std::string_view call = yes ? CallYes : CallNo;
        if (line.ends_with(call)) {
            relation = line.substr(0, line.size() - call.size());
            callsYes = yes;
            return true;
        }
    }
    return false;
}

} // namespace

void TProgramReader::NotGenerated(size_t lineNumber) const {
    throw TUserError(ShownValue(name_) + " is not a generated program: line " + std::to_string(lineNumber) +
                     " is not the Then branch of a comparison block");
}

void TProgramReader::Line(std::string_view line, size_t lineNumber) {
    std::string_view relation;
    bool callsYes = false;
    if (state_ == TState::AfterThen) {
        if (line != ElseLine) {
            NotGenerated(thenLine_);
        }
        state_ = TState::AfterElse;
        return;
    }
    if (state_ == TState::AfterElse) {
        state_ = TState::BetweenBlocks;
        TProgramBlock block;
        size_t thenOp = 0;
        int32_t elseValue1 = 0;
        int32_t elseValue2 = 0;
        size_t elseOp = 0;
        // Both branches must tell of the same comparison: if Then reports 3 less than 5 through
        // _Yes, Else must report 3 and 5 with the complement operator through _No. The order
        // matters, since thenOp is filled in before ComplementOf reads it.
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
        // Cleared so that a following block without an If line does not take over this one's line
        // and Boolean form.
        ifLine_ = 0;
        return;
    }
    if (line.starts_with(IfStart)) {
        ifLine_ = lineNumber;
        ifBoolean_ = line.find(BooleanJoin) != std::string_view::npos;
    } else if (ParseReportLine(line, relation, callsYes)) {
        thenLine_ = lineNumber;
        // Copied into a string, because the view is only relied on during this call.
        thenRelation_ = relation;
        thenCallsYes_ = callsYes;
        state_ = TState::AfterThen;
    }
}

TCheckProgram TProgramReader::Finish() {
    if (state_ != TState::BetweenBlocks) {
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
    // Must come before reader.Finish, which judges the state left by the last line.
    lines.Finish(visit);
    return reader.Finish();
}
