/*
 * Turns text into a signed 32-bit integer in one left-to-right pass over blanks, sign, hexadecimal
 * prefix and digits. TryStrToInt does the parsing and returns nothing on failure; StrToInt calls
 * it and throws a TUserError quoting the text instead.
 */
#include "integer_conversion.h"

#include <string>

#include "errors.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    bool hex = false;
    if (pos < text.size() && text[pos] == '$') {
        hex = true;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }
    // Empty or blank text, a lone sign and a bare "$" or "0x" end here; the digit loops would
    // otherwise accept them as 0.
    if (pos == text.size()) {
        return std::nullopt; // no digits
    }

    uint64_t magnitude = 0;
    if (hex) {
        for (; pos < text.size(); ++pos) {
            const int digit = HexDigit(text[pos]);
            if (digit < 0) {
                return std::nullopt;
            }
            magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
            // Testing after each digit keeps the 64-bit total from overflowing on long input, yet
            // allows any number of leading zeros.
            if (magnitude > 0xFFFFFFFFu) {
                return std::nullopt;
            }
        }
        const uint32_t pattern = static_cast<uint32_t>(magnitude);
        return static_cast<int32_t>(negative ? 0u - pattern : pattern);
    }

    // The negative side reaches one further: "-2147483648" passes, "2147483648" is refused.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    // Negating as unsigned wraps, so a magnitude of 2147483648 becomes INT32_MIN without signed
    // overflow.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

int32_t StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text)) {
        return *value;
    }
    throw TUserError(QuotedError(text, "' is not a valid integer value"));
}
