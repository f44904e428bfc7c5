#include "matrix_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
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

// Whether `name` is a file name of the kind a campaign writes: letters, digits, "_", "-" and ".", ending in
// ".bas". A row of a manifest naming anything else (a path, "..") is not the campaign's to remove.
bool IsCampaignFileName(std::string_view name) {
    if (!name.ends_with(".bas") || name.starts_with(".")) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

// The files that the manifest at `path`, left by an earlier campaign, lists: the first column of every row
// after the header, refused programs included (they have no file). A missing or unreadable manifest lists
// none.
std::set<std::string> ListedFiles(const std::string& path) {
    std::set<std::string> names;
    const std::optional<std::string> manifest = ReadRegularFile(path);
    if (!manifest) {
        return names;
    }
    std::string_view rest = *manifest;
    bool header = true;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (std::exchange(header, false)) {
            continue;
        }
        const std::string_view name = line.substr(0, line.find('\t'));
        if (IsCampaignFileName(name)) {
            names.emplace(name);
        }
    }
    return names;
}

// The program `name` is, or is a part of: "a_lt_b-2.bas" gives "a_lt_b.bas"; a name without a part number
// gives itself.
std::string ProgramOfFile(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t dash = name.rfind('-', dot);
    if (dash == std::string::npos || dash + 1 == dot ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dash) + 1,
                     name.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return name;
    }
    return name.substr(0, dash) + name.substr(dot);
}

// Removes, from `folder`, each file of `listed` for which `keep` is false, and takes it off the list. Only
// files are removed: a folder or a device of that name stays.
void RemoveListedFiles(const std::string& folder, std::set<std::string>& listed,
                       const std::function<bool(const std::string&)>& keep) {
    for (auto name = listed.begin(); name != listed.end();) {
        if (keep(*name)) {
            ++name;
            continue;
        }
        const std::string path = JoinPath(folder, *name);
        if (PathKind(path) == TPathKind::File) {
            RemoveStale(path);
        }
        name = listed.erase(name);
    }
}

} // namespace

int RunMatrixCommand(const TCliOptions& options) {
    const std::vector<const TOperandKindInfo*> kinds = ChosenKinds(options.Kinds);
    const std::vector<size_t> operators = ChosenOperators(options.Ops);
    CheckCampaignFiles(options, kinds, operators);
    const TGeneratorSettings base = SettingsFromOptions(options);
    CheckNumbersForRun(base, options.Run);

    const std::string& folder = options.MatrixDir;
    MakeFolder(folder);
    // A manifest that outlived an earlier campaign would describe files this one may not write. What it lists
    // is read first: the folder is to agree with the new manifest, so every file it lists that this campaign
    // does not write goes. Those of programs this campaign has none of go now, so that even a campaign an
    // error stops leaves none of them behind; the parts this one turns out not to write go at its end.
    const std::string manifestPath = JoinPath(folder, ManifestName);
    std::set<std::string> listed = ListedFiles(manifestPath);
    RemoveStale(manifestPath);
    std::set<std::string> programs;
    for (const TOperandKindInfo* kind1 : kinds) {
        for (const TOperandKindInfo* kind2 : kinds) {
            for (const size_t op : operators) {
                programs.insert(ProgramName(kind1, op, kind2));
            }
        }
    }
    RemoveListedFiles(folder, listed,
                      [&](const std::string& name) { return programs.contains(ProgramOfFile(name)); });
    std::set<std::string> writtenFiles;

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
                    for (int32_t part = 1; part <= parts; ++part) {
                        writtenFiles.insert(parts > 1 ? PartPath(name, part) : name);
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
    RemoveListedFiles(folder, listed, [&](const std::string& name) { return writtenFiles.contains(name); });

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
    return refusals.empty() && !(options.Strict && warned > 0) ? 0 : 1;
}
