#include "campaign.h"

#include <algorithm>
#include <set>

#include "errors.h"
#include "message_text.h"
#include "output_file.h"
#include "output_rules.h"
#include "parts_host.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_places.h"
#include "progress.h"

// --- The campaign's file names -----------------------------------------------------------------------------

namespace {

constexpr std::string_view ProgramExtension = ".bas";
constexpr char NameJoin = '_'; // between the kinds and the operator's name

std::optional<size_t> FindOperatorName(std::string_view name) {
    for (size_t i = 0; i < ComparisonOperatorNames.size(); ++i) {
        if (ComparisonOperatorNames[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

std::string TCampaignFile::Name() const {
    const std::string whole = std::string(Kind1->Text) + NameJoin +
                              std::string(ComparisonOperatorNames[Operator]) + NameJoin +
                              std::string(Kind2->Text) + std::string(ProgramExtension);
    return Part == 0 ? whole : PartPath(whole, Part);
}

std::optional<TCampaignFile> ParseCampaignFileName(std::string_view name) {
    // "<kind1>_<op>_<kind2>", then ".bas" for the program whole or a part's "-<k>.bas".
    const size_t first = name.find(NameJoin);
    const size_t second = first == std::string_view::npos ? first : name.find(NameJoin, first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const TOperandKindInfo* kind1 = FindOperandKind(name.substr(0, first));
    const std::optional<size_t> op = FindOperatorName(name.substr(first + 1, second - first - 1));
    if (kind1 == nullptr || !op) {
        return std::nullopt;
    }
    for (const auto& kind2 : OperandKinds) {
        const TCampaignFile whole{kind1, *op, &kind2, 0};
        if (name == whole.Name()) {
            return whole;
        }
        if (const std::optional<int32_t> part = PartNumberOf(name, whole.Name())) {
            return TCampaignFile{kind1, *op, &kind2, *part};
        }
    }
    return std::nullopt;
}

// --- The manifest ------------------------------------------------------------------------------------------

namespace {

constexpr std::string_view ResultWritten = "written";
constexpr std::string_view ResultRefused = "refused";
constexpr std::string_view NoPart = "-"; // the part of a refused program, which has no file

// The manifest's columns, in the order of the file: what the header calls each, and the field that holds it.
struct TManifestColumn {
    std::string_view Name;
    std::string TManifestRow::*Field;
};
constexpr TManifestColumn ManifestColumns[] = {
    {"file", &TManifestRow::File},
    {"kind 1", &TManifestRow::Kind1},
    {"operator", &TManifestRow::Operator},
    {"kind 2", &TManifestRow::Kind2},
    {"comparisons", &TManifestRow::Comparisons},
    {"result", &TManifestRow::Result},
    {"part", &TManifestRow::Part},
    {"parts", &TManifestRow::Parts},
    {"compiler", &TManifestRow::Compiler},
    {"device", &TManifestRow::Device},
    {"boolean", &TManifestRow::Boolean},
    {"var1 start", &TManifestRow::Var1Start},
    {"var1 end", &TManifestRow::Var1End},
    {"var1 step", &TManifestRow::Var1Step},
    {"var1 direction", &TManifestRow::Var1Direction},
    {"var2 start", &TManifestRow::Var2Start},
    {"var2 end", &TManifestRow::Var2End},
    {"var2 step", &TManifestRow::Var2Step},
    {"var2 direction", &TManifestRow::Var2Direction},
    {"values", &TManifestRow::Values},
    {"pairs", &TManifestRow::Pairs},
    {"warnings", &TManifestRow::Warnings},
};

// Hands `visit` every line of `text` with its number (from 1): a line ends in LF, CR LF or CR, and a last
// line without an end counts too.
void ForEachLine(std::string_view text,
                 const std::function<void(std::string_view line, size_t number)>& visit) {
    size_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        visit(text.substr(0, end), ++number);
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
    }
}

TManifestRow ParseManifestRow(std::string_view line) {
    TManifestRow row;
    for (const TManifestColumn& column : ManifestColumns) {
        const size_t tab = line.find('\t');
        row.*column.Field = line.substr(0, tab);
        if (tab == std::string_view::npos) {
            break;
        }
        line.remove_prefix(tab + 1);
    }
    return row;
}

// Whether `name`, a file named by a manifest, is one of the campaign folder's own files.
bool IsFolderFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

} // namespace

std::string TManifestRow::Line() const {
    std::string line;
    std::string_view separator;
    for (const TManifestColumn& column : ManifestColumns) {
        line.append(separator).append(this->*column.Field);
        separator = "\t";
    }
    return line + "\n";
}

bool TManifestRow::Refused() const {
    return std::any_of(
        std::begin(ManifestColumns), std::end(ManifestColumns),
        [this](const TManifestColumn& column) { return this->*column.Field == ResultRefused; });
}

std::string ManifestHeader() {
    std::string header;
    std::string_view separator;
    for (const TManifestColumn& column : ManifestColumns) {
        header.append(separator).append(column.Name);
        separator = "\t";
    }
    return header + "\n";
}

void ForEachManifestRow(std::string_view manifest,
                        const std::function<void(const TManifestRow& row, size_t line)>& visit) {
    ForEachLine(manifest, [&](std::string_view line, size_t number) {
        if (number > 1 && !line.empty()) {
            visit(ParseManifestRow(line), number);
        }
    });
}

std::vector<std::string> CampaignPrograms(const std::string& folder) {
    const std::string manifestPath = JoinPath(folder, ManifestName);
    const std::optional<std::string> manifest = ReadRegularFile(manifestPath);
    if (!manifest) {
        const std::string reason = ReadFailureReason(manifestPath);
        throw TUserError("Unable to read " + ShownValue(manifestPath) + ": " +
                         (reason.empty() ? "Not a regular file" : reason));
    }
    return CampaignProgramsFromManifest(*manifest, manifestPath);
}

std::vector<std::string> CampaignProgramsFromManifest(std::string_view manifest,
                                                      const std::string& manifestPath) {
    std::vector<std::string> programs;
    ForEachManifestRow(manifest, [&](const TManifestRow& row, size_t line) {
        if (row.Refused()) {
            return;
        }
        if (!IsFolderFileName(row.File)) {
            throw TUserError(ShownValue(manifestPath) + ":" + std::to_string(line) + ": '" +
                             ShownValue(row.File) + "' is not a file of the campaign folder");
        }
        programs.push_back(row.File);
    });
    if (programs.empty()) {
        throw TUserError(ShownValue(manifestPath) + " lists no program");
    }
    return programs;
}

// --- Writing a campaign ------------------------------------------------------------------------------------

namespace {

// A program of the campaign as its manifest rows describe it, all but the file, the count and the parts.
TManifestRow ProgramRow(const TGeneratorSettings& s, const TRunOptions& run,
                        const std::vector<std::string>& warnings) {
    const auto direction = [](bool up) { return up ? "up" : "down"; };
    TManifestRow row;
    row.Kind1 = s.Var1Type;
    row.Operator = s.ComparisonType;
    row.Kind2 = s.Var2Type;
    row.Compiler = s.Halvern ? "Halvern" : s.Vesmar ? "Vesmar" : "none";
    row.Device = s.Core14 ? "Core14" : s.Core14e ? "Core14e" : s.Core16 ? "Core16" : "none";
    row.Boolean = s.Boolean ? "1" : "0";
    row.Var1Start = EscapeControlCharacters(s.Var1Start);
    row.Var1End = EscapeControlCharacters(s.Var1End);
    row.Var1Step = EscapeControlCharacters(s.Var1Inc);
    row.Var1Direction = direction(s.Var1Up);
    row.Var2Start = EscapeControlCharacters(s.Var2Start);
    row.Var2End = EscapeControlCharacters(s.Var2End);
    row.Var2Step = EscapeControlCharacters(s.Var2Inc);
    row.Var2Direction = direction(s.Var2Up);
    row.Values = run.Values == TValuePlan::Boundaries ? "boundaries" : "ranges";
    row.Pairs = run.Values == TValuePlan::Lockstep ? "lockstep" : "every";
    for (const auto& warning : warnings) {
        row.Warnings += (row.Warnings.empty() ? "" : " / ") + EscapeControlCharacters(warning);
    }
    return row;
}

// "Unable to ... <path>: <the system's reason>", the reason read at once.
[[noreturn]] void FailOn(const std::string& what, const std::string& path) {
    const TSystemError error = LastSystemError();
    throw TUserError(what + ShownValue(path) + (error.Reason.empty() ? "" : ": " + error.Reason));
}

// Removes a file that an earlier campaign left under `path`, so that the folder agrees with the manifest.
void RemoveStale(const std::string& path) {
    if (!RemoveFile(path)) {
        FailOn("Unable to remove ", path);
    }
}

// Removes the parts of `path` from part `first` on that an earlier campaign left, up to the first missing
// one.
void RemoveStaleParts(const std::string& path, int32_t first) {
    for (int32_t part = first; PathKind(PartPath(path, part)) != TPathKind::Missing; ++part) {
        RemoveStale(PartPath(path, part));
    }
}

// Every program of the plan, kind 1 first, then kind 2, then the operator.
std::vector<TCampaignFile> PlannedPrograms(const TCampaignPlan& plan) {
    std::vector<TCampaignFile> programs;
    for (const TOperandKindInfo* kind1 : plan.Kinds) {
        for (const TOperandKindInfo* kind2 : plan.Kinds) {
            for (const size_t op : plan.Operators) {
                programs.push_back({kind1, op, kind2, 0});
            }
        }
    }
    return programs;
}

// The campaign's files in a folder that exists already: refused before anything is read or written when one
// may not be written, or when the settings file read is one of them.
void CheckCampaignFiles(const TCampaignPlan& plan, const std::vector<TCampaignFile>& programs) {
    if (PathKind(plan.Folder) != TPathKind::Folder) {
        return; // a folder made now holds nothing to overwrite (and making it names what stands there)
    }
    TFileRoles roles;
    if (!plan.SettingsPath.empty()) {
        roles.Input("--settings", plan.SettingsPath);
    }
    roles.Output("the campaign's manifest", JoinPath(plan.Folder, ManifestName));
    for (const TCampaignFile& program : programs) {
        const std::string path = JoinPath(plan.Folder, program.Name());
        TFileRoles::TAlsoWrites parts;
        if (plan.Run.MaxBlocks > 0) {
            parts = [path](std::string_view name) { return PartNumberOf(name, path).has_value(); };
        }
        roles.Output("the campaign's program", path, parts);
    }
    roles.Check();
}

// The files that the manifest at `path`, left by an earlier campaign, lists under the names a campaign
// writes, refused programs included (a file of that name may stand from before). A missing or unreadable
// manifest lists none.
std::set<std::string> ListedFiles(const std::string& path) {
    std::set<std::string> names;
    if (const std::optional<std::string> manifest = ReadRegularFile(path)) {
        ForEachManifestRow(*manifest, [&](const TManifestRow& row, size_t) {
            if (ParseCampaignFileName(row.File)) {
                names.insert(row.File);
            }
        });
    }
    return names;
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

// Writes one program of the campaign, keeps its folder in step with what it wrote, and adds its rows to the
// manifest.
class TCampaignWriter {
public:
    TCampaignWriter(const TCampaignPlan& plan, TGeneratorSettings base, TCampaignOutcome& outcome)
        : plan_(plan), base_(std::move(base)), outcome_(outcome) {}

    void Write(const TCampaignFile& program, TProgressLine& progress);

    const std::string& Manifest() const { return manifest_; }
    const std::set<std::string>& WrittenFiles() const { return writtenFiles_; }

private:
    const TCampaignPlan& plan_;
    const TGeneratorSettings base_;
    TCampaignOutcome& outcome_;
    std::string manifest_ = ManifestHeader();
    std::set<std::string> writtenFiles_;
};

void TCampaignWriter::Write(const TCampaignFile& program, TProgressLine& progress) {
    const std::string name = program.Name();
    const std::string_view operatorText = ComparisonOperators[program.Operator].Text;
    TGeneratorSettings settings = base_;
    settings.Var1Type = program.Kind1->Text;
    settings.Var2Type = program.Kind2->Text;
    settings.ComparisonType = operatorText;

    const std::string path = JoinPath(plan_.Folder, name);
    TPartsHost host(settings, path);
    host.SetProgress(&progress);
    TComparisonGenerator generator;
    TRunResult result;
    try {
        result = generator.Generate(settings, host, plan_.Run);
    } catch (const TUserError& error) {
        throw TUserError(std::string(program.Kind1->Text) + " " + std::string(operatorText) + " " +
                         std::string(program.Kind2->Text) + " (" + name + "): " + error.what());
    }

    TManifestRow row = ProgramRow(settings, plan_.Run, result.Warnings);
    if (result.End == TRunEnd::Refused) {
        RemoveStale(path);
        RemoveStaleParts(path, 1);
        outcome_.Refusals.push_back(name + ": " + RenderedMessage(host.Messages().back(), false, name).Text);
        row.File = name;
        row.Comparisons = std::to_string(result.BlockCount);
        row.Result = ResultRefused;
        row.Part = row.Parts = NoPart;
        manifest_ += row.Line();
        return;
    }
    const int32_t parts = static_cast<int32_t>(host.Files().size());
    if (parts > 1) {
        RemoveStale(path);
    }
    RemoveStaleParts(path, parts > 1 ? parts + 1 : 1);
    for (int32_t part = 1; part <= parts; ++part) {
        row.File = TCampaignFile{program.Kind1, program.Operator, program.Kind2, parts > 1 ? part : 0}.Name();
        row.Comparisons = std::to_string(
            part < parts ? plan_.Run.MaxBlocks : result.BlockCount - (parts - 1) * plan_.Run.MaxBlocks);
        row.Result = ResultWritten;
        row.Part = std::to_string(part);
        row.Parts = std::to_string(parts);
        manifest_ += row.Line();
        writtenFiles_.insert(row.File);
    }
    outcome_.Files += host.Files().size();
    outcome_.Warned += result.Warnings.empty() ? 0 : 1;
}

} // namespace

TCampaignOutcome WriteCampaign(const TCampaignPlan& plan) {
    const std::vector<TCampaignFile> programs = PlannedPrograms(plan);
    CheckCampaignFiles(plan, programs);
    TCampaignOutcome outcome;
    TCampaignWriter writer(plan, plan.Settings(), outcome);
    outcome.Programs = programs.size();
    outcome.ManifestPath = JoinPath(plan.Folder, ManifestName);

    if (!MakeFolders(plan.Folder)) {
        FailOn("Unable to make the folder ", plan.Folder);
    }
    // A manifest that outlived an earlier campaign would describe files this one may not write. What it lists
    // is read first: the folder is to agree with the new manifest, so every file it lists that this campaign
    // does not write goes. Those of programs this campaign has none of go now, so that even a campaign an
    // error stops leaves none of them behind; the parts this one turns out not to write go at its end.
    std::set<std::string> listed = ListedFiles(outcome.ManifestPath);
    RemoveStale(outcome.ManifestPath);
    std::set<std::string> names;
    for (const TCampaignFile& program : programs) {
        names.insert(program.Name());
    }
    RemoveListedFiles(plan.Folder, listed, [&](const std::string& name) {
        return names.contains(ParseCampaignFileName(name)->Whole().Name());
    });

    TProgressLine progress(TProgressLine::TerminalStream(false));
    for (size_t done = 0; done < programs.size(); ++done) {
        progress.Program(done, programs.size(), programs[done].Name());
        writer.Write(programs[done], progress);
    }
    progress.Finish();

    TOutputFile manifestFile(outcome.ManifestPath);
    manifestFile.Write(writer.Manifest());
    manifestFile.Commit();
    RemoveListedFiles(plan.Folder, listed,
                      [&](const std::string& name) { return writer.WrittenFiles().contains(name); });
    return outcome;
}

// --- The tally of a run or a check -------------------------------------------------------------------------

std::string ProgramLine(std::string_view name, const TCheckRun& run, std::string_view note) {
    const TCheckCounts& counts = run.Counts();
    const TBlockCounts blocks = run.BlockCounts();
    std::string line = std::string(name) + ": " + CountOf(run.Program()->Blocks().size(), "block", "blocks") +
                       ": " + std::to_string(blocks.Passed) + " passed, " + std::to_string(blocks.Failed) +
                       " failed, " + std::to_string(blocks.DidNotReport) + " did not report";
    if (blocks.CutShort > 0) {
        line += ", " + std::to_string(blocks.CutShort) + " cut short";
    }
    if (counts.OutOfPlace > 0) {
        line += ", " + CountOf(counts.OutOfPlace, "result", "results") + " out of place";
    }
    if (counts.Repeated > 0) {
        line += ", " + CountOf(counts.Repeated, "result", "results") + " repeated";
    }
    if (!note.empty()) {
        line += " (" + std::string(note) + ")";
    }
    return line;
}

std::string ProgramsText(size_t programs, std::initializer_list<std::pair<size_t, std::string_view>> ends) {
    return ProgramsText(programs, programs, ends);
}

std::string ProgramsText(size_t programs, size_t files,
                         std::initializer_list<std::pair<size_t, std::string_view>> ends) {
    std::string text = CountOf(programs, "program", "programs");
    if (files != programs) {
        text += " in " + CountOf(files, "file", "files");
    }
    std::string_view separator = ": ";
    for (const auto& [count, how] : ends) {
        text.append(separator).append(std::to_string(count)).append(" ").append(how);
        separator = ", ";
    }
    return text;
}

void TRunTally::Add(const TCheckRun& run) {
    const TCheckCounts& counts = run.Counts();
    counts_.Results += counts.Results;
    counts_.Failed += counts.Failed;
    counts_.Skipped += counts.Skipped;
    counts_.Prefixed += counts.Prefixed;
    counts_.Reported += counts.Reported;
    counts_.OutOfPlace += counts.OutOfPlace;
    counts_.Repeated += counts.Repeated;
    missing_ += run.Missing();
}

void TRunTally::AddUnreported(size_t blocks) {
    missing_ += blocks;
}

std::string TRunTally::ComparisonsLine() const {
    return CountOf(counts_.Results, "comparison", "comparisons") + ": " +
           std::to_string(counts_.Results - counts_.Failed) + " passed, " + std::to_string(counts_.Failed) +
           " failed; " + CountOf(missing_, "block", "blocks") + " did not report, " +
           CountOf(counts_.OutOfPlace, "result", "results") + " out of place\n";
}

std::string TRunTally::SkippedText() const {
    std::string text = CountOf(counts_.Skipped, "other line", "other lines") + " skipped";
    if (counts_.Prefixed > 0) {
        text += ", " + CountOf(counts_.Prefixed, "result line", "result lines") + " carried a prefix";
    }
    return text;
}
