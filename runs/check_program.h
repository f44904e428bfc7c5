#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A generated program as the checker knows it: its comparison blocks, and an index to find the blocks that
// print a relation. What grows with a check is this: one small record a block, never the capture.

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
