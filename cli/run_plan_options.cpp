#include "run_plan_options.h"

#include <charconv>
#include <utility>

#include "cli_options.h"
#include "errors.h"
#include "integer_conversion.h"
#include "output_rules.h"
#include "platform_files.h"
#include "platform_places.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

TRunOptions ParseRunOptions(const std::optional<std::string>& values, const std::optional<std::string>& pairs,
                            const std::optional<std::string>& maxBlocks) {
    const std::string valuesWord = values ? Lower(*values) : "ranges";
    const std::string pairsWord = pairs ? Lower(*pairs) : (valuesWord == "boundaries" ? "every" : "lockstep");
    if (valuesWord != "ranges" && valuesWord != "boundaries") {
        throw TUserError("--values takes ranges or boundaries, not '" + ShownValue(*values) + "'");
    }
    if (pairsWord != "lockstep" && pairsWord != "every") {
        throw TUserError("--pairs takes lockstep or every, not '" + ShownValue(*pairs) + "'");
    }

    TRunOptions options;
    if (valuesWord == "boundaries") {
        if (pairsWord == "lockstep") {
            throw TUserError(
                "--values boundaries pairs every value with every other; --pairs lockstep cannot "
                "be used with it");
        }
        options.Values = TValuePlan::Boundaries;
    } else {
        options.Values = pairsWord == "every" ? TValuePlan::EveryPair : TValuePlan::Lockstep;
    }

    if (maxBlocks) {
        const auto number = TryStrToInt(*maxBlocks);
        if (!number || *number < 1) {
            throw TUserError("--max-blocks takes a number of blocks above 0, not '" + ShownValue(*maxBlocks) +
                             "'");
        }
        options.MaxBlocks = *number;
    }
    return options;
}

std::string ValuesWord(const TRunOptions& options) {
    return options.Values == TValuePlan::Boundaries ? "boundaries" : "ranges";
}

std::string PairsWord(const TRunOptions& options) {
    return options.Values == TValuePlan::Lockstep ? "lockstep" : "every";
}

namespace {

// A path split where a part's number goes: the folder and the name up to its extension, and the extension
// (none for a name without one, or whose only dot starts it, as ".bas").
std::pair<std::string_view, std::string_view> AroundPartNumber(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot <= nameStart) {
        dot = path.size();
    }
    return {path.substr(0, dot), path.substr(dot)};
}

} // namespace

std::string PartPath(const std::string& path, int32_t part) {
    const auto [stem, extension] = AroundPartNumber(path);
    return std::string(stem) + "-" + std::to_string(part) + std::string(extension);
}

std::optional<int32_t> PartNumberOf(std::string_view name, const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const auto [stem, extension] = AroundPartNumber(std::string_view(path).substr(slash + 1));
    const std::string before = std::string(stem) + "-";
    if (name.size() <= before.size() + extension.size() || !name.starts_with(before) ||
        !name.ends_with(extension)) {
        return std::nullopt;
    }
    const std::string_view digits =
        name.substr(before.size(), name.size() - before.size() - extension.size());
    int32_t part = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), part);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' || part < 1) {
        return std::nullopt; // no sign, no leading zero: exactly as PartPath writes the number
    }
    return part;
}

void RemoveOtherParts(const std::string& path, int32_t parts) {
    if (parts > 1) {
        RemoveOldOutput(path);
    }
    const std::string folder = FolderOf(path);
    for (const std::string& name : FolderEntries(folder)) {
        const std::optional<int32_t> part = PartNumberOf(name, path);
        if (part && (parts == 1 || *part > parts)) {
            RemoveOldOutput(PartPath(path, *part));
        }
    }
}
