/*
 * Finds operand kinds and operators by linear search of the constant tables, and evaluates a
 * relation on two values. The lookups return pointers into those tables, which last for the whole
 * program, so callers may keep them.
 */
#include "vocabulary.h"

const TOperandKindInfo* FindOperandKind(std::string_view text) {
    for (const auto& info : OperandKinds) {
        if (info.Text == text) {
            return &info;
        }
    }
    return nullptr;
}

const TComparisonOperator* FindComparisonOperator(std::string_view text) {
    for (const auto& op : ComparisonOperators) {
        if (op.Text == text) {
            return &op;
        }
    }
    return nullptr;
}

bool ComparisonHolds(TRelation relation, int32_t value1, int32_t value2) {
    switch (relation) {
    case TRelation::Equal:
        return value1 == value2;
    case TRelation::NotEqual:
        return value1 != value2;
    case TRelation::Less:
        return value1 < value2;
    case TRelation::Greater:
        return value1 > value2;
    case TRelation::LessOrEqual:
        return value1 <= value2;
    case TRelation::GreaterOrEqual:
        return value1 >= value2;
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return false;
}
