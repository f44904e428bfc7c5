#include "run_plan_options.h"

#include "cli_options.h"
#include "errors.h"
#include "integer_conversion.h"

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
        throw TUserError("--values takes ranges or boundaries, not '" + EscapeControlCharacters(*values) +
                         "'");
    }
    if (pairsWord != "lockstep" && pairsWord != "every") {
        throw TUserError("--pairs takes lockstep or every, not '" + EscapeControlCharacters(*pairs) + "'");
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
            throw TUserError("--max-blocks takes a number of blocks above 0, not '" +
                             EscapeControlCharacters(*maxBlocks) + "'");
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

std::string PartPath(const std::string& path, int32_t part) {
    const size_t nameStart = path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) {
        dot = path.size(); // no extension (a leading dot starts the name, as in ".bas")
    }
    return path.substr(0, dot) + "-" + std::to_string(part) + path.substr(dot);
}
