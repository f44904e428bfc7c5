/*
 * Writes a BASIC test program that compares two operands over a series of values and has the
 * device report whether each comparison came out as expected. A run parses its settings, builds a
 * walk that supplies the value pairs, then writes a preamble and one block per pair to the host,
 * splitting the blocks into parts when a limit asks for it. The operator must be set before the
 * operands are resolved, and both before the preamble, because each step reads members the earlier
 * ones fill. The IF line is kept between blocks and rebuilt only after something in it has
 * changed.
 */
#include "generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include "errors.h"
#include "integer_conversion.h"
#include "program_text.h"
#include "wrap_arith.h"

namespace {

using ProgramText::BooleanJoin;
using ProgramText::CallNo;
using ProgramText::CallYes;
using ProgramText::DeviceNo;
using ProgramText::DeviceYes;
using ProgramText::IfStart;
using ProgramText::MainLabel;
using ProgramText::ReportPrefix;
using ProgramText::Separator;

// The decimal text of `value`, written into `digits`.
std::string_view FormatInt(char (&digits)[12], int32_t value) {
    // Twelve characters are enough: the longest value, -2147483648, takes eleven. No NUL is
    // written, and the view returned points into the caller's array, so it must not outlive that
    // array.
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
    // A copy would release the same hold a second time.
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
            // Cleared before the call, so that if the host throws here the destructor does not
            // release again.
            held_ = false;
            host_.ReleaseProgramPane();
        }
    }

private:
    TGeneratorHost& host_;
    bool held_ = true;
};

// The user's text with its control characters shown as escapes, so that a message stays on its line.
std::string Printable(std::string_view text) {
    std::string printable;
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could look negative and
        // be escaped. As it is, they pass through unchanged.
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code != 0x7F) {
            printable += c;
        } else if (c == '\r') {
            printable += "\\r";
        } else if (c == '\n') {
            printable += "\\n";
        } else if (c == '\t') {
            printable += "\\t";
        } else {
            const char* const hex = "0123456789ABCDEF";
            // Two hexadecimal digits, high half first: byte 0x1B gives 1 and 11, written as \x1B.
            printable.append("\\x").append(1, hex[code >> 4]).append(1, hex[code & 15]);
        }
    }
    return printable;
}

// The operator that an operator text outside the table most likely means: the same text without its
// blanks and control characters, or the name of an operator in any case (eq ne lt gt le ge).
const TComparisonOperator* MeantOperator(std::string_view text) {
    std::string word;
    for (const char c : text) {
        // Drops blanks and control characters inside the text as well as around it, so "> =" is
        // looked up as ">=" and " GE" as "ge".
        if (static_cast<unsigned char>(c) > ' ') {
            word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
        // The operators and their names are parallel tables: the same index must mean the same
        // operator in both.
        if (word == ComparisonOperators[i].Text || word == ComparisonOperatorNames[i]) {
            return &ComparisonOperators[i];
        }
    }
    return nullptr;
}

// "a byte", "an sword": how a warning names an operand's kind.
std::string KindWithArticle(TOperandKind kind) {
    for (const auto& info : OperandKinds) {
        if (info.Kind == kind) {
            return (info.Text.front() == 's' ? "an " : "a ") + std::string(info.Text);
        }
    }
    return {};
}

std::string UnheldWarning(int32_t blocks, std::string_view operandName, TOperandKind kind) {
    // Float gets its own wording because the trouble there is lost precision, not only range.
    const std::string hold =
        KindWithArticle(kind) + (kind == TOperandKind::Float ? " cannot hold exactly" : " cannot hold");
    if (blocks == 1) {
        return "1 comparison assigns " + std::string(operandName) + " a value that " + hold +
               ": its expected result may not be what the device computes";
    }
    return DecimalText(blocks) + " comparisons assign " + std::string(operandName) + " values that " + hold +
           ": their expected results may not be what the device computes";
}

} // namespace

// Text outside the operator table is kept and still written into the program; operator_ is then
// null, which later leaves out the report lines and brings a warning.
void TComparisonGenerator::SetOperatorText(const std::string& text) {
    operatorText_ = text;
    operator_ = FindComparisonOperator(operatorText_);
    ifLineValid_ = false;
}

// Checks Var1 first, so when both types are wrong the error quotes Var1's.
std::pair<const TOperandKindInfo*, const TOperandKindInfo*>
TComparisonGenerator::FindKinds(const TGeneratorSettings& settings) {
    const TOperandKindInfo* kind1 = FindOperandKind(settings.Var1Type);
    if (kind1 == nullptr) {
        throw TUserError(QuotedError(settings.Var1Type, "' is not a valid operand type"));
    }
    const TOperandKindInfo* kind2 = FindOperandKind(settings.Var2Type);
    if (kind2 == nullptr) {
        throw TUserError(QuotedError(settings.Var2Type, "' is not a valid operand type"));
    }
    return {kind1, kind2};
}

// Gives each operand its kind's name for now. A constant has no variable, so its name is replaced
// by the value itself before each block.
void TComparisonGenerator::ResolveOperands(const TGeneratorSettings& settings, TGeneratorHost& host) {
    const auto [kind1, kind2] = FindKinds(settings);
    operand1_ = TOperand{kind1->Kind, std::string(kind1->Name1), std::string(kind1->DeclaredType)};
    operand2_ = TOperand{kind2->Kind, std::string(kind2->Name2), std::string(kind2->DeclaredType)};
    ifLineValid_ = false;

    std::string message = settings.Var1Type;
    message.append(" ").append(operatorText_).append(" ").append(settings.Var2Type);
    host.AddMessage(message);
}

// Written again at the start of every part, so that each part is a complete program with its own
// declarations and subroutines. It ends with the main label, and the blocks follow directly.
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

    // A constant needs no Dim, since its value stands in the IF line itself.
    for (const TOperand* operand : {&operand1_, &operand2_}) {
        if (!operand->IsConstant()) {
            line_.assign("    Dim ").append(operand->Name).append(" As ").append(operand->DeclaredType);
            host.AddProgramLine(line_);
        }
    }

    // The jump to Main skips the two subroutines below, which would otherwise run before any
    // comparison called them.
    AddLines(host, {"'", Separator, "    Goto Main", "'", Separator, "_Yes:"});
    // The program receives a backslash and an r inside the quoted string, not a carriage return
    // character.
    host.AddProgramLine(line_.assign("    HRSOut \"").append(DeviceYes).append("\\r\""));
    AddLines(host, {"    Return", "'", Separator, "_No:"});
    host.AddProgramLine(line_.assign("    HRSOut \"").append(DeviceNo).append("\\r\""));
    AddLines(host, {"    Return", "'", Separator, MainLabel});
}

// With two variables the text is the same for block after block and is reused; a constant operand
// invalidates it each time. The doubled form is checked too, because the host's Boolean choice is
// read anew for each block. The reference returned is to the member, so a later rebuild changes
// what it refers to.
const std::string& TComparisonGenerator::IfLine(bool twice) {
    if (!ifLineValid_ || ifLineTwice_ != twice) {
        ifLine_.assign(IfStart);
        ifLine_.append(operand1_.Name).append(" ").append(operatorText_).append(" ").append(operand2_.Name);
        if (twice) {
            ifLine_.append(BooleanJoin);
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

    // Only variables are assigned; a constant already appears as a number in the IF line.
    if (!operand1_.IsConstant()) {
        line_.assign("    ").append(operand1_.Name).append(" = ").append(text1);
        host.AddProgramLine(line_);
    }
    if (!operand2_.IsConstant()) {
        line_.assign("    ").append(operand2_.Name).append(" = ").append(text2);
        host.AddProgramLine(line_);
    }

    host.AddProgramLine(IfLine(host.Boolean()));

    // Without a known operator there is no expected result, so the block keeps just its IF and
    // Endif.
    if (operator_ != nullptr) {
        // The expectation is worked out from the 32-bit values, without the operand kinds. A
        // variable that cannot hold its value may therefore compare differently on the device,
        // which is what the unheld counts warn about.
        const bool holds = ComparisonHolds(operator_->Relation, value1, value2);

        line_.assign(ReportPrefix).append(text1).append(operator_->ThenText).append(text2);
        // The branch that should be taken calls yes and the other calls no. For 3 < 5 the THEN
        // line gets yes and the ELSE line no; for 5 < 3 they swap.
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

// Takes the numbers of blocks with unheld values, counted per operand during the run. An unknown
// operator yields its own warning alone.
std::vector<std::string> TComparisonGenerator::Warnings(int32_t unheld1, int32_t unheld2) const {
    if (operator_ == nullptr) {
        std::string operators;
        for (const auto& op : ComparisonOperators) {
            operators.append(operators.empty() ? "" : " ").append(op.Text);
        }
        std::string warning = QuotedError(Printable(operatorText_), "' is not a comparison operator (") +
                              operators + "): the program's blocks report nothing on the device";
        if (const TComparisonOperator* meant = MeantOperator(operatorText_)) {
            warning.append("; did you mean '").append(meant->Text).append("'?");
        }
        return {warning}; // with no expectation in the program, no value can mislead
    }
    std::vector<std::string> warnings;
    if (unheld1 > 0) {
        warnings.push_back(UnheldWarning(unheld1, "Var1", operand1_.Kind));
    }
    if (unheld2 > 0) {
        warnings.push_back(UnheldWarning(unheld2, "Var2", operand2_.Kind));
    }
    return warnings;
}

namespace {

// The six numbers of a run with the settings they are parsed from, in the order the run parses them.
struct TRunNumberText {
    int32_t TRunNumbers::*Number;
    std::string TGeneratorSettings::*Text;
};

// The order decides which error the user sees: with several bad numbers, the first in this table
// is the one met, so increments come before starts and ends.
constexpr std::array<TRunNumberText, 6> RunNumberTexts = {{
    {&TRunNumbers::Increment1, &TGeneratorSettings::Var1Inc},
    {&TRunNumbers::Increment2, &TGeneratorSettings::Var2Inc},
    {&TRunNumbers::Start1, &TGeneratorSettings::Var1Start},
    {&TRunNumbers::End1, &TGeneratorSettings::Var1End},
    {&TRunNumbers::Start2, &TGeneratorSettings::Var2Start},
    {&TRunNumbers::End2, &TGeneratorSettings::Var2End},
}};

} // namespace

TRunNumbers ParseRunNumbers(const TGeneratorSettings& settings) {
    TRunNumbers numbers;
    for (const TRunNumberText& field : RunNumberTexts) {
        numbers.*field.Number = StrToInt(settings.*field.Text);
    }
    return numbers;
}

// Reads the same table as ParseRunNumbers, but the first text that does not convert gives an empty
// result, and the numbers already read are dropped.
std::optional<TRunNumbers> TryParseRunNumbers(const TGeneratorSettings& settings) {
    TRunNumbers numbers;
    for (const TRunNumberText& field : RunNumberTexts) {
        const std::optional<int32_t> number = TryStrToInt(settings.*field.Text);
        if (!number) {
            return std::nullopt;
        }
        numbers.*field.Number = *number;
    }
    return numbers;
}

TRunResult TComparisonGenerator::Generate(const TGeneratorSettings& settings, TGeneratorHost& host,
                                          const TRunOptions& options) {
    host.ClearStopRequests();
    host.ClearPanes();
    SetOperatorText(settings.ComparisonType);

    // Numbers and operand types are read before any program line is written, so bad settings leave
    // no half-written program behind.
    const TRunNumbers numbers = ParseRunNumbers(settings);

    const auto [kind1, kind2] = FindKinds(settings);
    const std::unique_ptr<TPairWalk> walk =
        MakePairWalk(options.Values, numbers, kind1->Kind, kind2->Kind, settings.Var1Inc, settings.Var2Inc);
    const int32_t planned = walk->PlannedBlocks();
    // A MaxBlocks of zero or less means no splitting.
    const bool split = options.MaxBlocks > 0 && planned > options.MaxBlocks;
    // Division rounded up, without a sum that could overflow: 250 planned blocks at 100 each give
    // 249 / 100 + 1 = 3 parts.
    const int32_t parts = split ? (planned - 1) / options.MaxBlocks + 1 : 1;
    int32_t part = 1;

    ResolveOperands(settings, host);
    if (split) {
        host.StartPart(part, parts);
    }
    WritePreamble(host);

    walk->Begin(host);
    int32_t blockCount = 0;
    int32_t unheld1 = 0; // blocks that assign a value its operand's kind cannot hold
    int32_t unheld2 = 0;

    TPaneHold hold(host);
    // The limit is tested at the end of the loop, so at least one block is written.
    for (;;) {
        const int32_t value1 = walk->Value1();
        const int32_t value2 = walk->Value2();
        // Constants are not checked against their kind, as no variable has to store them.
        if (operand1_.IsConstant()) {
            SetConstantName(operand1_, DecimalText(value1));
        } else if (!KindHolds(operand1_.Kind, value1)) {
            ++unheld1;
        }
        if (operand2_.IsConstant()) {
            SetConstantName(operand2_, DecimalText(value2));
        } else if (!KindHolds(operand2_.Kind, value2)) {
            ++unheld2;
        }
        WriteComparisonBlock(value1, value2, host);

        // Moves the walk to the next pair, so both values must be read before this call. The limit
        // is taken afresh after every block.
        const int32_t blockLimit = walk->Next(host);
        blockCount = WrapArith::Add(blockCount, 1);
        host.BlockWritten(blockCount, blockLimit);

        // Stop requests are looked at between blocks, so a stopped program still ends with a whole
        // block.
        if (host.CloseRequested() || host.CancelRequested() || blockCount >= blockLimit) {
            break;
        }
        // Comes after the test for the end, so no empty part is opened: with 200 blocks at 100
        // each, part 2 starts after block 100 and the loop leaves at block 200.
        if (split && blockCount % options.MaxBlocks == 0) {
            host.AddProgramLine("    Stop");
            host.StartPart(++part, parts);
            WritePreamble(host);
        }
    }

    host.AddProgramLine("    Stop");

    // The device limit applies to one program, not the whole run: 250 blocks split at 100 count as
    // 100, unsplit as 250.
    const int32_t largestProgram = split ? std::min(blockCount, options.MaxBlocks) : blockCount;
    // Exactly 100 blocks still pass. A refused run loses its program text and never reaches the
    // clipboard.
    if (host.Core14() && largestProgram > 100) {
        host.ClearProgramPane();
        hold.Release();
        host.AddMessage(
            DecimalText(largestProgram).append(" Comparisons is too many for a standard 14-bit core device"));
        TRunResult refused;
        refused.End = TRunEnd::Refused;
        refused.BlockCount = blockCount;
        refused.Parts = part;
        return refused;
    }

    // Released by hand rather than left to the destructor, which would swallow an error from the
    // host.
    hold.Release();
    TRunResult result;
    result.BlockCount = blockCount;
    result.Parts = part;
    // A closed run skips the clipboard and the closing messages; a cancelled one goes on and
    // delivers the blocks written so far.
    if (host.CloseRequested()) {
        result.End = TRunEnd::Closed;
        return result;
    }
    host.CopyProgramToClipboard();
    host.AddMessage(DecimalText(blockCount).append(" Comparisons"));
    host.AddMessage("The test program is now in the clipboard");
    result.Warnings = Warnings(unheld1, unheld2);
    for (const auto& warning : result.Warnings) {
        host.AddMessage(warning);
    }
    return result;
}
