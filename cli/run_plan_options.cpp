/*
 * Turns three optional option texts into one TRunOptions. Words are lowered, missing ones get
 * their defaults, and each word is checked before the two are combined, so an unknown word is
 * reported ahead of a forbidden pairing.
 */
#include "run_plan_options.h"

#include "errors.h"
#include "integer_conversion.h"
#include "message_text.h"

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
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
    // The default follows the values word: boundaries alone gives every, so only an explicit
    // lockstep can clash with it below.
    const std::string pairsWord = pairs ? Lower(*pairs) : (valuesWord == "boundaries" ? "every" : "lockstep");
    // The default passes this test, so values holds a text whenever it is dereferenced in the
    // message.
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
