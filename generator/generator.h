#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generator_host.h"
#include "generator_settings.h"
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
};

// The test-program generator. It owns the two resolved operands and the operator text, which outlive a run:
// each run overwrites them. It writes only through a TGeneratorHost and knows no window, file or clipboard.
//
// A run (Generate) parses the six bounds and steps, resolves the operands, writes the preamble, then writes
// one comparison block per value pair, stepping both operands after each block and recomputing the block
// limit from the operand with the larger span, until the limit is reached or a stop is requested. Failures
// are raised as TUserError with the message the user sees.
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

    // The whole run, as the Generate command performs it.
    TRunResult Generate(const TGeneratorSettings& settings, TGeneratorHost& host);

    const TOperand& Operand1() const { return operand1_; }
    const TOperand& Operand2() const { return operand2_; }
    const std::string& OperatorText() const { return operatorText_; }

    // Sets the operator text as a run does at its start (the writers read it from here).
    void SetOperatorText(const std::string& text);

private:
    // The If line for the current operands and operator, rebuilt only when one of them or the Boolean
    // flag changes.
    const std::string& IfLine(bool twice);
    void SetConstantName(TOperand& operand, std::string_view value);

    TOperand operand1_;
    TOperand operand2_;
    std::string operatorText_;
    const TComparisonOperator* operator_ = nullptr;
    std::string line_; // scratch for building one line without reallocating
    std::string ifLine_;
    bool ifLineValid_ = false;
    bool ifLineTwice_ = false;
};
