#include "matrix_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli_options.h"
#include "errors.h"
#include "generate_command.h"
#include "generator.h"
#include "output_file.h"
#include "output_rules.h"
#include "parts_host.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_places.h"
#include "progress.h"
#include "run_plan_options.h"
#include "stream_host.h"
#include "vocabulary.h"

namespace {

constexpr std::string_view ManifestName = "manifest.tsv";
// The first six columns are those of the first manifests, so that their readers still work; the rest record
// what made the file, so that a capture can be matched to its program later.
constexpr std::string_view ManifestHeader =
    "file\tkind 1\toperator\tkind 2\tcomparisons\tresult\tpart\tparts\tcompiler\tdevice\tboolean\t"
    "var1 start\tvar1 end\tvar1 step\tvar1 direction\tvar2 start\tvar2 end\tvar2 step\tvar2 direction\t"
    "values\tpairs\twarnings\n";

// The columns after "part" and "parts": the settings and the plan that made a program.
std::string SettingsColumns(const TGeneratorSettings& s, const TRunOptions& run,
                            const std::vector<std::string>& warnings) {
    const auto text = [](const std::string& value) { return EscapeControlCharacters(value); };
    const auto direction = [](bool up) { return up ? "up" : "down"; };
    const std::string compiler = s.Halvern ? "Halvern" : s.Vesmar ? "Vesmar" : "none";
    const std::string device = s.Core14 ? "Core14" : s.Core14e ? "Core14e" : s.Core16 ? "Core16" : "none";
    std::string joined;
    for (const auto& warning : warnings) {
        joined += (joined.empty() ? "" : " / ") + EscapeControlCharacters(warning);
    }
    return compiler + "\t" + device + "\t" + (s.Boolean ? "1" : "0") + "\t" + text(s.Var1Start) + "\t" +
           text(s.Var1End) + "\t" + text(s.Var1Inc) + "\t" + direction(s.Var1Up) + "\t" + text(s.Var2Start) +
           "\t" + text(s.Var2End) + "\t" + text(s.Var2Inc) + "\t" + direction(s.Var2Up) + "\t" +
           ValuesWord(run) + "\t" + PairsWord(run) + "\t" + joined;
}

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

// "Unable to ... <path>: <the system's reason>", the reason read at once.
[[noreturn]] void FailOn(const std::string& what, const std::string& path) {
    const TSystemError error = LastSystemError();
    throw TUserError(what + ShownValue(path) + (error.Reason.empty() ? "" : ": " + error.Reason));
}

void MakeFolder(const std::string& folder) {
    if (!MakeFolders(folder)) {
        FailOn("Unable to make the folder ", folder);
    }
}

// Removes a file that an earlier campaign left under `path`, so that the folder agrees with the manifest.
void RemoveStale(const std::string& path) {
    if (!RemoveFile(path)) {
        FailOn("Unable to remove ", path);
    }
}

std::string ProgramName(const TOperandKindInfo* kind1, size_t op, const TOperandKindInfo* kind2) {
    return std::string(kind1->Text) + "_" + std::string(ComparisonOperatorNames[op]) + "_" +
           std::string(kind2->Text) + ".bas";
}

// The campaign's files in a folder that exists already: refused before anything is read or written when one
// may not be written, or when the settings file read is one of them.
void CheckCampaignFiles(const TCliOptions& options, const std::vector<const TOperandKindInfo*>& kinds,
                        const std::vector<size_t>& operators) {
    if (PathKind(options.MatrixDir) != TPathKind::Folder) {
        return; // a folder made now holds nothing to overwrite (and MakeFolder names what stands there)
    }
    TFileRoles roles;
    if (!options.SettingsPath.empty()) {
        roles.Input("--settings", options.SettingsPath);
    }
    roles.Output("the campaign's manifest", JoinPath(options.MatrixDir, ManifestName));
    for (const TOperandKindInfo* kind1 : kinds) {
        for (const TOperandKindInfo* kind2 : kinds) {
            for (const size_t op : operators) {
                const std::string path = JoinPath(options.MatrixDir, ProgramName(kind1, op, kind2));
                TFileRoles::TAlsoWrites parts;
                if (options.Run.MaxBlocks > 0) {
                    parts = [path](std::string_view name) { return PartNumberOf(name, path).has_value(); };
                }
                roles.Output("the campaign's program", path, parts);
            }
        }
    }
    roles.Check();
}

// Removes the parts of `path` from part `first` on that an earlier campaign left, up to the first missing
// one.
void RemoveStaleParts(const std::string& path, int32_t first) {
    for (int32_t part = first; PathKind(PartPath(path, part)) != TPathKind::Missing; ++part) {
        RemoveStale(PartPath(path, part));
    }
}

} // namespace

int RunMatrixCommand(const TCliOptions& options) {
    const std::vector<const TOperandKindInfo*> kinds = ChosenKinds(options.Kinds);
    const std::vector<size_t> operators = ChosenOperators(options.Ops);
    CheckCampaignFiles(options, kinds, operators);
    const TGeneratorSettings base = SettingsFromOptions(options);
    CheckNumbersForRun(base);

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
    size_t fileCount = 0; // the files written: a program split into parts has several
    size_t warned = 0;    // the programs written with a warning after their count
    for (const TOperandKindInfo* kind1 : kinds) {
        for (const TOperandKindInfo* kind2 : kinds) {
            for (const size_t op : operators) {
                const std::string_view operatorText = ComparisonOperators[op].Text;
                const std::string name = ProgramName(kind1, op, kind2);
                progress.Program(done, total, name);

                TGeneratorSettings settings = base;
                settings.Var1Type = kind1->Text;
                settings.Var2Type = kind2->Text;
                settings.ComparisonType = operatorText;

                const std::string path = JoinPath(folder, name);
                TPartsHost host(settings, path);
                host.SetProgress(&progress);
                TComparisonGenerator generator;
                TRunResult result;
                try {
                    result = generator.Generate(settings, host, options.Run);
                } catch (const TUserError& error) {
                    throw TUserError(std::string(kind1->Text) + " " + std::string(operatorText) + " " +
                                     std::string(kind2->Text) + " (" + name + "): " + error.what());
                }

                const std::string kindColumns = std::string(kind1->Text) + "\t" + std::string(operatorText) +
                                                "\t" + std::string(kind2->Text) + "\t";
                const std::string settingsColumns = SettingsColumns(settings, options.Run, result.Warnings);
                if (result.End == TRunEnd::Refused) {
                    RemoveStale(path);
                    RemoveStaleParts(path, 1);
                    refusals.push_back(name + ": " +
                                       RenderedMessage(host.Messages().back(), false, name).Text);
                    manifest += name + "\t" + kindColumns + std::to_string(result.BlockCount) +
                                "\trefused\t-\t-\t" + settingsColumns + "\n";
                } else {
                    const std::vector<std::string>& files = host.Files();
                    const int32_t parts = static_cast<int32_t>(files.size());
                    if (parts > 1) {
                        RemoveStale(path);
                    }
                    RemoveStaleParts(path, parts > 1 ? parts + 1 : 1);
                    for (int32_t part = 1; part <= parts; ++part) {
                        const int32_t blocks = part < parts
                                                   ? options.Run.MaxBlocks
                                                   : result.BlockCount - (parts - 1) * options.Run.MaxBlocks;
                        manifest += (parts > 1 ? PartPath(name, part) : name) + "\t" + kindColumns +
                                    std::to_string(blocks) + "\twritten\t" + std::to_string(part) + "\t" +
                                    std::to_string(parts) + "\t" + settingsColumns + "\n";
                    }
                    fileCount += files.size();
                    if (!result.Warnings.empty()) {
                        ++warned;
                    }
                }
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
    if (warned > 0) {
        std::fprintf(stderr,
                     "%zu %s: their expected results may not be what the device computes (see the warnings "
                     "column of %s)\n",
                     warned, warned == 1 ? "program has a warning" : "programs have warnings",
                     ShownValue(manifestPath).c_str());
    }
    const size_t written = total - refusals.size();
    const std::string files = fileCount == written ? "" : " in " + std::to_string(fileCount) + " files";
    std::fprintf(stderr, "%zu %s: %zu written%s, %zu refused (%s)\n", total,
                 total == 1 ? "program" : "programs", written, files.c_str(), refusals.size(),
                 ShownValue(manifestPath).c_str());
    return refusals.empty() ? 0 : 1;
}
