/*
 * Takes result lines and relations apart from the back, because free text may stand before a
 * result but only blanks and tabs may follow it. ParseResultLine finds the verdict, then the
 * second value, operator and first value, and returns views into the caller's line. SplitRelation
 * turns a bare relation into numbers and an operator index, which ComplementOf maps to the
 * opposite operator.
 */
#include "result_line.h"

#include <charconv>

#include "program_text.h"
#include "vocabulary.h"

namespace {

using ProgramText::DeviceNo;
using ProgramText::DeviceYes;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes a decimal value (an optional minus sign, then digits) from the back of `text`: the longest run of
// digits, with the minus sign before it if there is one. Returns the value's text.
std::string_view TakeValueFromBack(std::string_view& text) {
    size_t start = text.size();
    while (start > 0 && IsDigit(text[start - 1])) {
        --start;
    }
    if (start == text.size()) {
        return {};
    }
    if (start > 0 && text[start - 1] == '-') {
        --start;
    }
    const std::string_view value = text.substr(start);
    text.remove_suffix(value.size());
    return value;
}

// The whole text must be one number that fits: "12x" and "2147483648" both fail, and so does an
// empty text.
bool ParseInt32(std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

} // namespace

// For "-1 < 0" the 0 comes off first, then " < " matches the end of the rest, leaving "-1". On
// false, value2 may already be set.
bool SplitRelation(std::string_view relation, int32_t& value1, int32_t& value2, size_t& op) {
    std::string_view rest = relation;
    const std::string_view second = TakeValueFromBack(rest);
    if (second.empty() || !ParseInt32(second, value2)) {
        return false;
    }
    for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
        const std::string_view text = ComparisonOperators[i].ThenText;
        // The blanks within each operator text keep " > " from matching the end of " <> ".
        if (rest.ends_with(text) && ParseInt32(rest.substr(0, rest.size() - text.size()), value1)) {
            op = i;
            return true;
        }
    }
    return false;
}

size_t ComplementOf(size_t op) {
    for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
        if (ComparisonOperators[i].ThenText == ComparisonOperators[op].ElseText) {
            return i;
        }
    }
    // Without a match the operator is its own complement; `op` must be a valid index.
    return op;
}

std::optional<TResultText> ParseResultLine(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    for (const bool passed : {true, false}) {
        const std::string_view suffix = passed ? DeviceYes : DeviceNo;
        if (!line.ends_with(suffix)) {
            continue;
        }
        std::string_view rest = line.substr(0, line.size() - suffix.size());
        const size_t relationEnd = rest.size();
        // The blank is checked apart from the value, so "<0" is refused.
        if (TakeValueFromBack(rest).empty() || rest.empty() || rest.back() != ' ') {
            return std::nullopt;
        }
        rest.remove_suffix(1);
        const size_t blank = rest.rfind(' ');
        if (blank == std::string_view::npos || FindComparisonOperator(rest.substr(blank + 1)) == nullptr) {
            return std::nullopt;
        }
        rest.remove_suffix(rest.size() - blank);
        if (TakeValueFromBack(rest).empty()) {
            return std::nullopt;
        }
        // What is left of `rest` is the prefix, so its length is where the relation starts: "ab -1
        // < 0 Yes" gives the prefix "ab ", blank included, and the relation "-1 < 0".
        return TResultText{rest, line.substr(rest.size(), relationEnd - rest.size()), passed};
    }
    return std::nullopt;
}
