/*
 * Turns the --kinds and --ops lists of a matrix command line into a campaign plan and reports how
 * the campaign went. Each list is split on commas and its items are looked up in the shared
 * vocabulary tables; a list that was not given selects its whole table. The plan goes to
 * WriteCampaign, and the outcome that comes back supplies both the lines on standard error and the
 * exit status. A bad list is thrown as TUserError while the plan is being filled, before
 * WriteCampaign is called.
 */
#include "matrix_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "campaign.h"
#include "cli_options.h"
#include "errors.h"
#include "generate_command.h"
#include "vocabulary.h"

namespace {

// The items are views into the caller's string, so they are valid only as long as that string is.
// Spaces around an item are dropped: "byte, word" gives "byte" and "word". An empty list, a
// doubled comma or a trailing comma leaves an empty item and is refused.
std::vector<std::string_view> SplitList(const std::string_view whole, std::string_view option) {
    std::vector<std::string_view> items;
    std::string_view list = whole;
    for (;;) {
        const size_t comma = list.find(',');
        // Without a further comma, `comma` is npos and substr takes the rest of the list, so the
        // last item needs no separate handling.
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        while (!item.empty() && item.back() == ' ') {
            item.remove_suffix(1);
        }
        if (item.empty()) {
            throw TUserError("an empty item in " + std::string(option) + " '" + std::string(whole) + "'");
        }
        items.push_back(item);
        if (comma == std::string_view::npos) {
            return items;
        }
        list.remove_prefix(comma + 1);
    }
}

// Compares what an item resolved to rather than its spelling, so "=" and "eq" in one --ops list
// count as a repeat.
template <typename T>
void RefuseRepeats(const std::vector<T>& chosen, T latest, std::string_view item, std::string_view option) {
    if (std::find(chosen.begin(), chosen.end(), latest) != chosen.end()) {
        throw TUserError("'" + std::string(item) + "' is listed twice in " + std::string(option));
    }
}

// The pointers refer to entries of the OperandKinds table, in the table's order by default and
// otherwise in the order listed.
std::vector<const TOperandKindInfo*> ChosenKinds(const std::optional<std::string>& list) {
    std::vector<const TOperandKindInfo*> kinds;
    if (!list) {
        for (const auto& kind : OperandKinds) {
            kinds.push_back(&kind);
        }
        return kinds;
    }
    for (const std::string_view item : SplitList(*list, "--kinds")) {
        const TOperandKindInfo* kind = FindOperandKind(item);
        if (kind == nullptr) {
            throw TUserError("'" + std::string(item) +
                             "' in --kinds is not an operand kind (byte word dword float sbyte sword sdword "
                             "constant)");
        }
        RefuseRepeats(kinds, kind, item, "--kinds");
        kinds.push_back(kind);
    }
    return kinds;
}

std::vector<size_t> ChosenOperators(const std::optional<std::string>& list) {
    std::vector<size_t> operators;
    if (!list) {
        for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
            operators.push_back(i);
        }
        return operators;
    }
    for (const std::string_view item : SplitList(*list, "--ops")) {
        // The table's size serves as "not found", since no valid index can equal it.
        size_t found = ComparisonOperators.size();
        for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
            // An operator matches by its symbol or by its word, which share an index in two
            // parallel tables; both tables must therefore keep the same order.
            if (item == ComparisonOperators[i].Text || item == ComparisonOperatorNames[i]) {
                found = i;
            }
        }
        if (found == ComparisonOperators.size()) {
            throw TUserError("'" + std::string(item) +
                             "' in --ops is not an operator (= <> < > <= >= or eq ne lt gt le ge)");
        }
        RefuseRepeats(operators, found, item, "--ops");
        operators.push_back(found);
    }
    return operators;
}

} // namespace

int RunMatrixCommand(const TCliOptions& options) {
    TCampaignPlan plan;
    plan.Folder = options.MatrixDir;
    plan.Kinds = ChosenKinds(options.Kinds);
    plan.Operators = ChosenOperators(options.Ops);
    plan.Run = options.Run;
    plan.SettingsPath = options.SettingsPath;
    // Passed as a function, so the settings are loaded and checked when it is called, and errors
    // in them are thrown from that call. It holds a reference to `options`, which outlives the
    // plan here.
    plan.Settings = [&options] {
        const TGeneratorSettings settings = SettingsFromOptions(options);
        CheckNumbersForRun(settings, options.Run);
        return settings;
    };
    const TCampaignOutcome outcome = WriteCampaign(plan);

    for (const auto& refusal : outcome.Refusals) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
    }
    const std::string manifest = ShownValue(outcome.ManifestPath);
    if (outcome.Warned > 0) {
        std::fprintf(stderr,
                     "%zu %s: their expected results may not be what the device computes (see the warnings "
                     "column of %s)\n",
                     outcome.Warned, outcome.Warned == 1 ? "program has a warning" : "programs have warnings",
                     manifest.c_str());
    }
    // The file count is added only when it differs from the number of programs written: 2 programs
    // in 5 files print "2 written in 5 files".
    const std::string files =
        outcome.Files == outcome.Written() ? "" : " in " + std::to_string(outcome.Files) + " files";
    std::fprintf(stderr, "%zu %s: %zu written%s, %zu refused (%s)\n", outcome.Programs,
                 outcome.Programs == 1 ? "program" : "programs", outcome.Written(), files.c_str(),
                 outcome.Refusals.size(), manifest.c_str());
    // A refusal gives 1 whatever the options; warnings give 1 only with --strict.
    return outcome.Refusals.empty() && !(options.Strict && outcome.Warned > 0) ? 0 : 1;
}
