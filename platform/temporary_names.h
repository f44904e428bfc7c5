#pragma once

// The names TemporaryPathBeside gives, read back: for RemoveStaleTemporaries on each platform.

#include <cstdint>
#include <optional>
#include <string_view>

// The process id in `name` when it is "<baseName>.tmp<process id>-<number>", else nothing.
inline std::optional<uint64_t> TemporaryOwner(std::string_view name, std::string_view baseName) {
    constexpr std::string_view Infix = ".tmp";
    if (!name.starts_with(baseName) || !name.substr(baseName.size()).starts_with(Infix)) {
        return std::nullopt;
    }
    name.remove_prefix(baseName.size() + Infix.size());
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
