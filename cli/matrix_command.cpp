#include "matrix_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "errors.h"
#include "generate_command.h"
#include "generator.h"
#include "output_file.h"
#include "platform_files.h"
#include "platform_places.h"
#include "progress.h"
#include "stream_host.h"
#include "vocabulary.h"

namespace {

// The operators' names in file names and in --ops, in the order of the operator table.
constexpr std::array<std::string_view, 6> OperatorNames = {"eq", "ne", "lt", "gt", "le", "ge"};

constexpr std::string_view ManifestName = "manifest.tsv";
constexpr std::string_view ManifestHeader = "file\tkind 1\toperator\tkind 2\tcomparisons\tresult\n";

std::vector<std::string_view> SplitList(const std::string_view whole, std::string_view option) {
    std::vector<std::string_view> items;
    std::string_view list = whole;
    for (;;) {
        const size_t comma = list.find(',');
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

template <typename T>
void RefuseRepeats(const std::vector<T>& chosen, T latest, std::string_view item, std::string_view option) {
    if (std::find(chosen.begin(), chosen.end(), latest) != chosen.end()) {
        throw TUserError("'" + std::string(item) + "' is listed twice in " + std::string(option));
    }
}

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
        size_t found = ComparisonOperators.size();
        for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
            if (item == ComparisonOperators[i].Text || item == OperatorNames[i]) {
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

void MakeFolder(const std::string& folder) {
    if (!MakeFolders(folder)) {
        throw TUserError("Unable to make the folder " + folder);
    }
}

// Removes a file that an earlier campaign left under `path`, so that the folder agrees with the manifest.
void RemoveStale(const std::string& path) {
    if (!RemoveFile(path)) {
        throw TUserError("Unable to remove " + path);
    }
}

} // namespace

int RunMatrixCommand(const TCliOptions& options) {
    const TGeneratorSettings base = SettingsFromOptions(options);
    const std::vector<const TOperandKindInfo*> kinds = ChosenKinds(options.Kinds);
    const std::vector<size_t> operators = ChosenOperators(options.Ops);

    const std::string& folder = options.MatrixDir;
    MakeFolder(folder);
    // A manifest that outlived an earlier campaign would describe files this one may not write.
    const std::string manifestPath = JoinPath(folder, ManifestName);
    RemoveStale(manifestPath);

    const size_t total = kinds.size() * kinds.size() * operators.size();
    TProgressLine progress(TProgressLine::TerminalStream(false));
    std::string manifest(ManifestHeader);
    std::vector<std::string> refusals;
    size_t done = 0;
    for (const TOperandKindInfo* kind1 : kinds) {
        for (const TOperandKindInfo* kind2 : kinds) {
            for (const size_t op : operators) {
                const std::string_view operatorText = ComparisonOperators[op].Text;
                const std::string name = std::string(kind1->Text) + "_" + std::string(OperatorNames[op]) +
                                         "_" + std::string(kind2->Text) + ".bas";
                progress.Program(done, total, name);

                TGeneratorSettings settings = base;
                settings.Var1Type = kind1->Text;
                settings.Var2Type = kind2->Text;
                settings.ComparisonType = operatorText;

                const std::string path = JoinPath(folder, name);
                TOutputFile output(path);
                TStreamHost host(settings, output);
                host.SetProgress(&progress);
                TComparisonGenerator generator;
                TRunResult result;
                try {
                    result = generator.Generate(settings, host);
                } catch (const TUserError& error) {
                    throw TUserError(std::string(kind1->Text) + " " + std::string(operatorText) + " " +
                                     std::string(kind2->Text) + " (" + name + "): " + error.what());
                }

                const bool written = result.End != TRunEnd::Refused;
                if (!written) {
                    RemoveStale(path);
                    refusals.push_back(name + ": " + host.Messages().back());
                }
                manifest += name + "\t" + std::string(kind1->Text) + "\t" + std::string(operatorText) + "\t" +
                            std::string(kind2->Text) + "\t" + std::to_string(result.BlockCount) + "\t" +
                            (written ? "written" : "refused") + "\n";
                ++done;
            }
        }
    }
    progress.Finish();

    TOutputFile manifestFile(manifestPath);
    manifestFile.Write(manifest);
    manifestFile.Commit();

    for (const auto& refusal : refusals) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
    }
    std::fprintf(stderr, "%zu programs: %zu written, %zu refused (%s)\n", total, total - refusals.size(),
                 refusals.size(), manifestPath.c_str());
    return refusals.empty() ? 0 : 1;
}
