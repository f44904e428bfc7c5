#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator_host.h"
#include "generator_settings.h"
#include "value_plans.h"
#include "vocabulary.h"

// How a run ended, for front ends that need more than the host saw.
enum class TRunEnd {
    Copied,  // the program was handed to the clipboard and the count reported
    Refused, // too many comparisons for a standard 14-bit core device: the program pane was emptied
    Closed,  // a close was requested: the program was left in the pane, nothing copied or counted
};

struct TRunResult {
    TRunEnd End = TRunEnd::Copied;
    int32_t BlockCount = 0;
    int32_t Parts = 1; // the programs the run was split into (TRunOptions::MaxBlocks); 1 when not split
    std::vector<std::string> Warnings; // the warnings it added after the count, as messages
};

// What a run may do beyond the window's run; the defaults are the window's run.
struct TRunOptions {
    TValuePlan Values = TValuePlan::Lockstep;

    // 0: one program. N > 0: a run planned to write more than N blocks is split into parts of N blocks (the
    // last may hold fewer). Every part is a complete program: the host's StartPart announces it, then come
    // the preamble, its blocks and the Stop line. The refusal for a standard 14-bit core device then looks at
    // the largest part.
    int32_t MaxBlocks = 0;
};

// The six numbers of a run, parsed in the run's order (Var1Inc, Var2Inc, Var1Start, Var1End, Var2Start,
// Var2End): the first that is no integer raises "'%s' is not a valid integer value".
TRunNumbers ParseRunNumbers(const TGeneratorSettings& settings);

// The six numbers of a run, or nothing when one of them is no integer.
std::optional<TRunNumbers> TryParseRunNumbers(const TGeneratorSettings& settings);

// The test-program generator. It owns the two resolved operands and the operator text, which outlive a run:
// each run overwrites them. It writes only through a TGeneratorHost and knows no window, file or clipboard.
//
// A run (Generate) parses the six bounds and steps, resolves the operands, writes the preamble, then writes
// one comparison block per value pair that its plan (TValuePlan) gives, recomputing the block limit after
// every block, until the limit is reached or a stop is requested. Failures are raised as TUserError with the
// message the user sees.
//
// A run that writes a program adds, after its count and the clipboard message, a warning for each operand
// that it assigns values its kind cannot hold as the same number (their expected results may not be what
// the device computes), or a single warning when the operator is none of the six (no block then reports a
// result on the device). The program itself is written as always.
class TComparisonGenerator {
public:
    // Sets the two operands from the kind texts and writes the run's first message ("<kind1> <op> <kind2>").
    // A kind text that names none of the eight kinds is refused with "'<text>' is not a valid operand type"
    // before anything is written or changed.
    void ResolveOperands(const TGeneratorSettings& settings, TGeneratorHost& host);

    // Writes the header (chosen by the compiler and device flags as the host reads them now), the
    // declarations of the non-constant operands and the two report subroutines.
    void WritePreamble(TGeneratorHost& host);

    // Writes one self-contained test of value1 against value2: the assignments, the If line (twice joined by
    // "And" when the host's Boolean flag is set now), the two branches that print the relation and call _Yes
    // or _No as the expectation decides, "Endif" and the separator.
    void WriteComparisonBlock(int32_t value1, int32_t value2, TGeneratorHost& host);

    // The whole run, as the Generate command performs it; `options` choose a value plan and parts.
    TRunResult Generate(const TGeneratorSettings& settings, TGeneratorHost& host,
                        const TRunOptions& options = {});

    const TOperand& Operand1() const { return operand1_; }
    const TOperand& Operand2() const { return operand2_; }
    const std::string& OperatorText() const { return operatorText_; }

    // Sets the operator text as a run does at its start (the writers read it from here).
    void SetOperatorText(const std::string& text);

private:
    // The kinds the two kind texts name; a text that names none is refused.
    static std::pair<const TOperandKindInfo*, const TOperandKindInfo*>
    FindKinds(const TGeneratorSettings& settings);

    // The If line for the current operands and operator, rebuilt only when one of them or the Boolean
    // flag changes.
    const std::string& IfLine(bool twice);
    void SetConstantName(TOperand& operand, std::string_view value);
    std::vector<std::string> Warnings(int32_t unheld1, int32_t unheld2) const;

    TOperand operand1_;
    TOperand operand2_;
    std::string operatorText_;
    const TComparisonOperator* operator_ = nullptr;
    std::string line_; // scratch for building one line without reallocating
    std::string ifLine_;
    bool ifLineValid_ = false;
    bool ifLineTwice_ = false;
};
