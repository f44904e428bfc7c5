#include "generator.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

#include "errors.h"
#include "integer_conversion.h"
#include "program_text.h"
#include "wrap_arith.h"

namespace {

using ProgramText::CallNo;
using ProgramText::CallYes;
using ProgramText::ReportPrefix;
using ProgramText::Separator;

// The decimal text of `value`, written into `digits`.
std::string_view FormatInt(char (&digits)[12], int32_t value) {
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return {digits, static_cast<size_t>(end - digits)};
}

std::string DecimalText(int32_t value) {
    char digits[12];
    return std::string(FormatInt(digits, value));
}

void AddLines(TGeneratorHost& host, std::initializer_list<std::string_view> lines) {
    for (const auto line : lines) {
        host.AddProgramLine(line);
    }
}

// Releases the program pane's hold exactly once, on whichever way the run leaves.
class TPaneHold {
public:
    explicit TPaneHold(TGeneratorHost& host) : host_(host) { host_.HoldProgramPane(); }
    TPaneHold(const TPaneHold&) = delete;
    TPaneHold& operator=(const TPaneHold&) = delete;
    ~TPaneHold() {
        if (held_) {
            try {
                host_.ReleaseProgramPane();
            } catch (...) {
                // Already leaving by an error; that error is the one to report.
            }
        }
    }
    void Release() {
        if (held_) {
            held_ = false;
            host_.ReleaseProgramPane();
        }
    }

private:
    TGeneratorHost& host_;
    bool held_ = true;
};

// One operand's walk through its range. Ascending: add the step and, past the end, start again at the start.
// Descending: subtract the step and, below the start, start again at the end. The reset does not carry the
// overshoot.
int32_t Step(int32_t value, bool ascending, int32_t start, int32_t end, int32_t increment) {
    if (ascending) {
        value = WrapArith::Add(value, increment);
        return value > end ? start : value;
    }
    value = WrapArith::Sub(value, increment);
    return value < start ? end : value;
}

} // namespace

void TComparisonGenerator::SetOperatorText(const std::string& text) {
    operatorText_ = text;
    operator_ = FindComparisonOperator(operatorText_);
    ifLineValid_ = false;
}

void TComparisonGenerator::ResolveOperands(const TGeneratorSettings& settings, TGeneratorHost& host) {
    const TOperandKindInfo* kind1 = FindOperandKind(settings.Var1Type);
    if (kind1 == nullptr) {
        throw TUserError(QuotedError(settings.Var1Type, "' is not a valid operand type"));
    }
    const TOperandKindInfo* kind2 = FindOperandKind(settings.Var2Type);
    if (kind2 == nullptr) {
        throw TUserError(QuotedError(settings.Var2Type, "' is not a valid operand type"));
    }
    operand1_ = TOperand{kind1->Kind, std::string(kind1->Name1), std::string(kind1->DeclaredType)};
    operand2_ = TOperand{kind2->Kind, std::string(kind2->Name2), std::string(kind2->DeclaredType)};
    ifLineValid_ = false;

    std::string message = settings.Var1Type;
    message.append(" ").append(operatorText_).append(" ").append(settings.Var2Type);
    host.AddMessage(message);
}

void TComparisonGenerator::WritePreamble(TGeneratorHost& host) {
    if (host.Halvern()) {
        AddLines(host, {"' Halvern Comparison test", "'"});
    } else if (host.Vesmar()) {
        if (host.Core14()) {
            AddLines(host,
                     {"' Vesmar Comparison test for standard 14-bit core devices", "'",
                      "    Declare Reminders = Off", "    Device = 16F877", "    Declare Xtal = 4", "'"});
        } else if (host.Core14e()) {
            AddLines(host,
                     {"' Vesmar Comparison test for enhanced 14-bit core devices", "'",
                      "    Declare Reminders = Off", "    Device = 16F1939", "    Declare Xtal = 4", "'",
                      "    Declare Optimiser_Level = 1", "    Declare Dead_Code_Remove = On", "'"});
        } else if (host.Core16()) {
            AddLines(host, {"' Vesmar Comparison test for 18F devices", "'", "    Declare Reminders = Off",
                            "    Device = 18F452", "    Declare Xtal = 4", "'",
                            "    Declare Optimiser_Level = 1", "    Declare Dead_Code_Remove = On", "'"});
        }
        AddLines(host, {"    Declare Hserial_Baud = 9600", "    Declare Hserial_RCSTA = %10010000",
                        "    Declare Hserial_TXSTA = %00100100", "    Declare Hserial_Clear = On", "'"});
    }

    for (const TOperand* operand : {&operand1_, &operand2_}) {
        if (!operand->IsConstant()) {
            line_.assign("    Dim ").append(operand->Name).append(" As ").append(operand->DeclaredType);
            host.AddProgramLine(line_);
        }
    }

    AddLines(host, {"'", Separator, "    Goto Main", "'", Separator, "_Yes:", "    HRSOut \" Yes\\r\"",
                    "    Return", "'", Separator, "_No:", "    HRSOut \" No ********\\r\"", "    Return", "'",
                    Separator, "Main:"});
}

const std::string& TComparisonGenerator::IfLine(bool twice) {
    if (!ifLineValid_ || ifLineTwice_ != twice) {
        ifLine_.assign("    If ");
        ifLine_.append(operand1_.Name).append(" ").append(operatorText_).append(" ").append(operand2_.Name);
        if (twice) {
            ifLine_.append(" And ");
            ifLine_.append(operand1_.Name)
                .append(" ")
                .append(operatorText_)
                .append(" ")
                .append(operand2_.Name);
        }
        ifLine_.append(" Then ");
        ifLineValid_ = true;
        ifLineTwice_ = twice;
    }
    return ifLine_;
}

void TComparisonGenerator::SetConstantName(TOperand& operand, std::string_view value) {
    operand.Name.assign(value);
    ifLineValid_ = false;
}

void TComparisonGenerator::WriteComparisonBlock(int32_t value1, int32_t value2, TGeneratorHost& host) {
    // Each value is formatted once and reused by every line of the block.
    char digits1[12];
    char digits2[12];
    const std::string_view text1 = FormatInt(digits1, value1);
    const std::string_view text2 = FormatInt(digits2, value2);

    if (!operand1_.IsConstant()) {
        line_.assign("    ").append(operand1_.Name).append(" = ").append(text1);
        host.AddProgramLine(line_);
    }
    if (!operand2_.IsConstant()) {
        line_.assign("    ").append(operand2_.Name).append(" = ").append(text2);
        host.AddProgramLine(line_);
    }

    host.AddProgramLine(IfLine(host.Boolean()));

    if (operator_ != nullptr) {
        const bool holds = ComparisonHolds(operator_->Relation, value1, value2);

        line_.assign(ReportPrefix).append(text1).append(operator_->ThenText).append(text2);
        line_.append(holds ? CallYes : CallNo);
        host.AddProgramLine(line_);

        host.AddProgramLine(ProgramText::ElseLine);

        line_.assign(ReportPrefix).append(text1).append(operator_->ElseText).append(text2);
        line_.append(holds ? CallNo : CallYes);
        host.AddProgramLine(line_);
    }

    host.AddProgramLine("    Endif");
    host.AddProgramLine(Separator);
}

TRunResult TComparisonGenerator::Generate(const TGeneratorSettings& settings, TGeneratorHost& host) {
    host.ClearStopRequests();
    host.ClearPanes();
    SetOperatorText(settings.ComparisonType);

    const int32_t increment1 = StrToInt(settings.Var1Inc);
    const int32_t increment2 = StrToInt(settings.Var2Inc);
    const int32_t start1 = StrToInt(settings.Var1Start);
    const int32_t end1 = StrToInt(settings.Var1End);
    const int32_t start2 = StrToInt(settings.Var2Start);
    const int32_t end2 = StrToInt(settings.Var2End);

    const int32_t span1 = WrapArith::Add(WrapArith::Abs(end1), WrapArith::Abs(start1));
    const int32_t span2 = WrapArith::Add(WrapArith::Abs(end2), WrapArith::Abs(start2));

    ResolveOperands(settings, host);
    WritePreamble(host);

    int32_t value1 = host.Var1Up() ? start1 : end1;
    int32_t value2 = host.Var2Up() ? start2 : end2;
    int32_t blockCount = 0;

    TPaneHold hold(host);
    for (;;) {
        if (operand1_.IsConstant()) {
            SetConstantName(operand1_, DecimalText(value1));
        }
        if (operand2_.IsConstant()) {
            SetConstantName(operand2_, DecimalText(value2));
        }
        WriteComparisonBlock(value1, value2, host);

        value1 = Step(value1, host.Var1Up(), start1, end1, increment1);
        value2 = Step(value2, host.Var2Up(), start2, end2, increment2);
        blockCount = WrapArith::Add(blockCount, 1);

        // The operand with the larger span governs; a tie goes to operand 2.
        const int32_t blockLimit = span2 < span1 ? WrapArith::Div(WrapArith::Sub(end1, start1), increment1)
                                                 : WrapArith::Div(WrapArith::Sub(end2, start2), increment2);
        host.BlockWritten(blockCount, blockLimit);

        if (host.CloseRequested() || host.CancelRequested() || blockCount >= blockLimit) {
            break;
        }
    }

    host.AddProgramLine("    Stop");

    if (host.Core14() && blockCount > 100) {
        host.ClearProgramPane();
        hold.Release();
        host.AddMessage(
            DecimalText(blockCount).append(" Comparisons is too many for a standard 14-bit core device"));
        return {TRunEnd::Refused, blockCount};
    }

    hold.Release();
    if (host.CloseRequested()) {
        return {TRunEnd::Closed, blockCount};
    }
    host.CopyProgramToClipboard();
    host.AddMessage(DecimalText(blockCount).append(" Comparisons"));
    host.AddMessage("The test program is now in the clipboard");
    return {TRunEnd::Copied, blockCount};
}
