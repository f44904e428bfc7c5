#pragma once

// The names TemporaryPathBeside and TNameLock give beside a file, and the reading back of a temporary file's
// name for RemoveStaleTemporaries, on each platform.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The length of a name as the file system counts it: bytes on POSIX systems, UTF-16 units on Windows (a
// character of four UTF-8 bytes takes two).
inline size_t NameLength(std::string_view name, bool utf16Units) {
    if (!utf16Units) {
        return name.size();
    }
    size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// `baseName` followed by `suffix`, the base name cut at the start of a character where the whole would be
// longer than `limit`. The result always keeps at least one character of the base name.
inline std::string NameWithSuffix(std::string_view baseName, std::string_view suffix, size_t limit,
                                  bool utf16Units) {
    std::string_view kept = baseName;
    while (!kept.empty() && NameLength(kept, utf16Units) + NameLength(suffix, utf16Units) > limit) {
        // The last character goes whole: back to the byte it starts with.
        size_t start = kept.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(kept[start]) & 0xC0) == 0x80) {
            --start;
        }
        if (start == 0) {
            break;
        }
        kept = kept.substr(0, start);
    }
    return std::string(kept) + std::string(suffix);
}

// The process id in `name` when it is a temporary name that TemporaryPathBeside gave for `baseName`:
// "<baseName>.tmp<process id>-<number>", or that with the base name cut where the whole was longer than
// `limit`. Else nothing.
inline std::optional<uint64_t> TemporaryOwner(std::string_view name, std::string_view baseName,
                                              size_t limit = SIZE_MAX, bool utf16Units = false) {
    constexpr std::string_view Infix = ".tmp";
    const size_t infix = name.rfind(Infix);
    if (infix == std::string_view::npos || infix == 0) {
        return std::nullopt;
    }
    const std::string_view kept = name.substr(0, infix);
    const std::string_view suffix = name.substr(infix);
    const bool whole = kept == baseName;
    const bool cut = kept.size() < baseName.size() && baseName.starts_with(kept) &&
                     NameLength(baseName, utf16Units) + NameLength(suffix, utf16Units) > limit;
    if (!whole && !cut) {
        return std::nullopt;
    }
    name.remove_prefix(infix + Infix.size());
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 19 &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || !digits(name.substr(0, dash)) || !digits(name.substr(dash + 1))) {
        return std::nullopt;
    }
    uint64_t owner = 0;
    for (const char c : name.substr(0, dash)) {
        owner = owner * 10 + static_cast<uint64_t>(c - '0');
    }
    return owner;
}
