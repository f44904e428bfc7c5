// The integer conversion against a second, independent reading of its rule: optional blanks, an optional
// sign, then decimal digits within the signed 32-bit range, or "$", "0x" or "0X" and hexadecimal digits of at
// most 32 significant bits taken as the bit pattern (negated after a minus sign).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "integer_conversion.h"

namespace {

std::optional<int32_t> Reference(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(start);
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    const std::string_view digits = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (text.empty() || text.find_first_not_of(digits) != std::string_view::npos) {
        return std::nullopt;
    }
    const size_t significant = text.find_first_not_of('0');
    const std::string kept(significant == std::string_view::npos ? "0" : text.substr(significant));
    if (kept.size() > (base == 16 ? 8U : 10U)) {
        return std::nullopt;
    }
    const long long magnitude = std::strtoll(kept.c_str(), nullptr, base);
    if (base == 16) {
        const auto pattern = static_cast<uint32_t>(magnitude);
        return static_cast<int32_t>(negative ? 0U - pattern : pattern);
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (TryStrToInt(text) != Reference(text)) {
        std::abort();
    }
    return 0;
}
