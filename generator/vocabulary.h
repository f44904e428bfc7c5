#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The eight operand kinds, in the order of the kind boxes' preset lists.
enum class TOperandKind { Byte, Word, Dword, Float, SByte, SWord, SDword, Constant };

// What each kind is called: the text that selects it, the type the generated program declares, and the
// variable names of operand 1 and operand 2. A constant has no declared type and no fixed name.
struct TOperandKindInfo {
    TOperandKind Kind;
    std::string_view Text;
    std::string_view DeclaredType;
    std::string_view Name1;
    std::string_view Name2;
};

inline constexpr std::array<TOperandKindInfo, 8> OperandKinds{{
    {TOperandKind::Byte, "byte", "Byte", "Bytein1", "Bytein2"},
    {TOperandKind::Word, "word", "Word", "Wordin1", "Wordin2"},
    {TOperandKind::Dword, "dword", "Dword", "Dwordin1", "Dwordin2"},
    {TOperandKind::Float, "float", "Float", "Floatin1", "Floatin2"},
    {TOperandKind::SByte, "sbyte", "SByte", "sBytein1", "sBytein2"},
    {TOperandKind::SWord, "sword", "SWord", "sWordin1", "sWordin2"},
    {TOperandKind::SDword, "sdword", "SDword", "sDwordin1", "sDwordin2"},
    {TOperandKind::Constant, "constant", "", "", ""},
}};

// The kind whose text equals `text` exactly (case-sensitively), if any.
const TOperandKindInfo* FindOperandKind(std::string_view text);

// One resolved operand. A constant is never declared or assigned; its name is the decimal text of its
// current value, which the run rewrites before every block.
struct TOperand {
    TOperandKind Kind = TOperandKind::Byte;
    std::string Name;
    std::string DeclaredType;

    bool IsConstant() const { return Kind == TOperandKind::Constant; }
};

// One row of the operator table: the text written into the If line, what the Then branch prints, and what
// the Else branch prints (the complement).
enum class TRelation { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

struct TComparisonOperator {
    std::string_view Text;
    std::string_view ThenText;
    std::string_view ElseText;
    TRelation Relation;
};

inline constexpr std::array<TComparisonOperator, 6> ComparisonOperators{{
    {"=", " = ", " <> ", TRelation::Equal},
    {"<>", " <> ", " = ", TRelation::NotEqual},
    {"<", " < ", " >= ", TRelation::Less},
    {">", " > ", " <= ", TRelation::Greater},
    {"<=", " <= ", " > ", TRelation::LessOrEqual},
    {">=", " >= ", " < ", TRelation::GreaterOrEqual},
}};

// The operators' names, in the order of the table: what a campaign's file names and its operator list use.
inline constexpr std::array<std::string_view, 6> ComparisonOperatorNames = {"eq", "ne", "lt", "gt", "le", "ge"};

// The operator whose text equals `text` exactly, or nullptr.
const TComparisonOperator* FindComparisonOperator(std::string_view text);

// Whether the comparison holds for the two values, taken as signed 32-bit integers whatever the kinds.
bool ComparisonHolds(TRelation relation, int32_t value1, int32_t value2);
