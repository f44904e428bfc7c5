#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The result parser: the relations a generated program prints and a device sends back, and the result lines
// of a capture taken apart. A generated program prints, for every block, the relation that the compiled code
// found followed by " Yes" when that agrees with the generator's expectation or " No ********" when it does
// not (ProgramText::DeviceYes, DeviceNo), so a capture holds lines such as "-1 < 0 Yes".

// A relation as a branch of a program writes it: a decimal value, the Then text of one of the six operators
// (ComparisonOperators, which carry a blank either side: " < "), a decimal value. Sets the two values and the
// operator's index; false when `relation` is not one, or a value is not a 32-bit integer.
bool SplitRelation(std::string_view relation, int32_t& value1, int32_t& value2, size_t& op);

// The index of the operator whose Then text is the Else text of operator `op` (its complement: "<" gives
// ">="), the operator of the relation a block's Else branch prints.
size_t ComplementOf(size_t op);

// A result line taken apart: whatever stood before the relation, the relation, and the verdict.
struct TResultText {
    std::string_view Prefix;   // "" when the relation begins the line
    std::string_view Relation; // "<value> <operator> <value>", e.g. "-1 < 0"
    bool Passed = false;       // " Yes"; false for " No ********"
};

// A result stands at the end of a line: a decimal value, a blank, one of the six operator texts, a blank, a
// decimal value, then " Yes" or " No ********"; blanks and tabs after it are ignored. Anything may come
// before it (a timestamp, a port name). Nothing when the line holds no result. The parts point into `line`.
std::optional<TResultText> ParseResultLine(std::string_view line);
