#include "check_program.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>

#include "program_text.h"
#include "result_line.h"
#include "vocabulary.h"

namespace {

using ProgramText::BooleanJoin;

std::string RelationText(int32_t value1, std::string_view operatorText, int32_t value2) {
    return std::to_string(value1) + std::string(operatorText) + std::to_string(value2);
}

auto KeyOf(const TProgramBlock& block) {
    return std::make_tuple(block.Value1, block.Value2, block.Operator);
}

} // namespace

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
