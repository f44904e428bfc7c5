#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator.h"
#include "generator_settings.h"
#include "serial_check.h"
#include "vocabulary.h"

// The campaign: a folder of generated programs, one for every ordered pair of the chosen kinds and every
// chosen operator, and the manifest that lists them (written by `comparison-gen --matrix DIR`, read back by
// `check
// --campaign DIR` and `run --campaign DIR`). This unit is the one place that
// - makes and parses the names of the campaign's files, and of the parts of any program split by
// --max-blocks;
// - writes and reads the manifest, a TManifestRow a line, its columns named once;
// - writes a campaign into its folder and keeps the folder in step with the manifest;
// - adds up what a run or a check of several programs found: a line per program, and the totals (TRunTally).
// Failures raise TUserError with the message the user sees.

// --- The campaign's file names -----------------------------------------------------------------------------

// A program file of a campaign: the program of two kinds and an operator, whole or one of its parts.
struct TCampaignFile {
    const TOperandKindInfo* Kind1 = nullptr;
    size_t Operator = 0; // an index into ComparisonOperators and ComparisonOperatorNames
    const TOperandKindInfo* Kind2 = nullptr;
    int32_t Part = 0; // 0: the program whole

    // "<kind1>_<op>_<kind2>.bas" with the operator's name ("sbyte_lt_byte.bas"); a part as PartPath names it
    // ("sbyte_lt_byte-2.bas").
    std::string Name() const;
    // The file of the program whole that this file is, or is a part of.
    TCampaignFile Whole() const { return {Kind1, Operator, Kind2, 0}; }
};

// The campaign file that `name` (a file name without a folder) is, or nothing when no campaign writes a file
// of that name: exactly the names that TCampaignFile::Name makes, so ParseCampaignFileName(f.Name()) gives f
// back, and a part's number reads as PartNumberOf reads it ("sbyte_lt_byte-02.bas" is none).
std::optional<TCampaignFile> ParseCampaignFileName(std::string_view name);

// --- The manifest ------------------------------------------------------------------------------------------

// The name of the manifest that a campaign folder holds.
inline constexpr std::string_view ManifestName = "manifest.tsv";

// One row of a manifest: a program file (or one part of a program) and what became of it, then the settings
// and the plan that made it, so that a capture can be matched with its program later. Each field is a column
// as the file holds it, in the order of the fields; ManifestHeader names them. The first six columns are
// those of the first manifests, so that their readers still work.
struct TManifestRow {
    std::string File; // "sbyte_lt_byte.bas", "sbyte_lt_byte-2.bas"
    std::string Kind1;
    std::string Operator; // the operator's text: "<"
    std::string Kind2;
    std::string Comparisons; // in this file; for a refused program, in the run that was refused
    std::string Result;      // "written" or "refused"; "rerun" in a rerun folder's manifest (ResultRerun)
    std::string Part;        // from "1"; "-" for a refused program
    std::string Parts;
    std::string Compiler; // "Halvern", "Vesmar" or "none"
    std::string Device;   // "Core14", "Core14e", "Core16" or "none"
    std::string Boolean;  // "1" or "0"
    std::string Var1Start;
    std::string Var1End;
    std::string Var1Step;
    std::string Var1Direction; // "up" or "down"
    std::string Var2Start;
    std::string Var2End;
    std::string Var2Step;
    std::string Var2Direction;
    std::string Values;   // "ranges" or "boundaries"
    std::string Pairs;    // "lockstep" or "every"
    std::string Warnings; // the program's warnings, joined by " / "; control characters escaped

    bool operator==(const TManifestRow&) const = default;

    // The row as a line of the manifest: its columns joined by tabs, then LF.
    std::string Line() const;

    // Whether the row says its program was refused (and so has no file). A campaign says it in the result
    // column; a manifest made by hand may hold fewer columns, and says it with "refused" in any of them.
    bool Refused() const;
};

// The result of a row of a rerun folder's manifest (`run --rerun-dir DIR`): a rerun program the run wrote.
inline constexpr std::string_view ResultRerun = "rerun";

// The manifest's first line: the names of its columns, joined by tabs, then LF.
std::string ManifestHeader();

// Hands `visit` each row of the bytes of a manifest after its first line (the header), in order, with the
// number of its line (counted from 1, the header's included). Lines end in LF, CR LF or CR; empty lines are
// passed over. A row of fewer columns than TManifestRow has leaves the others empty; columns beyond them are
// not read.
void ForEachManifestRow(std::string_view manifest,
                        const std::function<void(const TManifestRow& row, size_t line)>& visit);

// The program files of a campaign folder, as its manifest lists them (refused programs left out), in the
// manifest's order. Raises TUserError when the manifest cannot be read, lists no program, or names a file
// that is not one of the folder's own (CampaignProgramsFromManifest).
std::vector<std::string> CampaignPrograms(const std::string& folder);

// The program files that the bytes of a manifest list: the file of every row that is not refused, in order.
// A name must be a file of the campaign folder itself: a name that is empty, absolute, holds a folder
// separator ("/", "\"), a drive (":") or is "." or ".." is refused with TUserError "<manifestName>:<line>:
// '<name>' is not a file of the campaign folder", as is a manifest that lists no program ("<manifestName>
// lists no program").
std::vector<std::string> CampaignProgramsFromManifest(std::string_view manifest,
                                                      const std::string& manifestName);

// --- Writing a campaign ------------------------------------------------------------------------------------

// What a campaign is to hold and where.
struct TCampaignPlan {
    std::string Folder;
    std::vector<const TOperandKindInfo*> Kinds; // paired in this order: every kind 1 with every kind 2
    std::vector<size_t> Operators;              // indices into ComparisonOperators, in this order
    TRunOptions Run;
    // The settings file the settings come from ("" for none), which no file of the campaign may be.
    std::string SettingsPath;
    // The settings every program starts from (each then takes its own kinds and operator), asked for once the
    // campaign's files have been looked at: reading the settings file is the campaign's first read. It may
    // refuse what cannot run, before anything is written.
    std::function<TGeneratorSettings()> Settings;
};

// What a campaign wrote.
struct TCampaignOutcome {
    std::string ManifestPath;
    size_t Programs = 0;               // every combination of the plan
    size_t Files = 0;                  // the files written: a program split into parts has several
    size_t Warned = 0;                 // the programs written with a warning
    std::vector<std::string> Refusals; // "<file>: <why>" for each refused program, in order

    size_t Written() const { return Programs - Refusals.size(); }
};

// Writes the campaign: one program for every ordered pair of the plan's kinds and every operator, each run
// with the plan's settings and its own kinds and operator and written atomically to
// DIR/<kind1>_<op>_<kind2>.bas (or as its parts), then DIR/manifest.tsv listing every combination and what
// became of it. DIR is made if missing.
// - Before anything is read or written, a campaign file that may not be written, or that is the settings
//   file, refuses the whole campaign (TFileRoles).
// - The folder is kept in step with the manifest: the files that an earlier campaign's manifest lists (by the
//   names a campaign writes, ParseCampaignFileName) and this one does not write are removed, and so are a
//   refused program's files and the parts it no longer has; nothing else in DIR is touched, and only files
//   are removed. Those of programs this campaign has none of go before the first program is written, so that
//   even a campaign an error stops leaves none behind.
// - An error stops the campaign and is raised as TUserError naming the combination ("constant < byte
//   (constant_lt_byte.bas): Unable to write to ..."); the programs written before it stay, and no manifest
//   is left.
// On a terminal, standard error shows the programs written so far (TProgressLine).
TCampaignOutcome WriteCampaign(const TCampaignPlan& plan);

// --- The tally of a run or a check -------------------------------------------------------------------------

// A program's line in the report of a run or a check of several programs, `name` as the report shows it:
// "<name>: 40 blocks: 38 passed, 2 failed, 0 did not report" (one verdict a block: they add up to its
// blocks), then ", 3 results out of place" and ", 1 result repeated" when there were any, then " (<note>)"
// when a note is given. No line end.
std::string ProgramLine(std::string_view name, const TCheckRun& run, std::string_view note = {});

// "16 programs: 12 passed, 2 failed, 2 without a capture": the number of programs, then how many ended each
// way, in the order given. No line end.
std::string ProgramsText(size_t programs, std::initializer_list<std::pair<size_t, std::string_view>> ends);
// The same for files of which some are parts of one program, in the words the campaign's writing uses: "4
// programs in 8 files: 5 passed, ..." (the counts are of files); "8 programs: ..." when every file is a
// program whole.
std::string ProgramsText(size_t programs, size_t files,
                         std::initializer_list<std::pair<size_t, std::string_view>> ends);

// What the programs of a run or a check add up to.
class TRunTally {
public:
    // A program that was checked: its counts, and its blocks that did not report.
    void Add(const TCheckRun& run);
    // A program of `blocks` blocks none of which could report (no capture was paired with it).
    void AddUnreported(size_t blocks);

    const TCheckCounts& Counts() const { return counts_; }
    size_t Missing() const { return missing_; }

    // "418 comparisons: 417 passed, 1 failed; 94 blocks did not report, 0 results out of place", with its LF.
    std::string ComparisonsLine() const;
    // "12 other lines skipped", then ", 3 result lines carried a prefix" when any did. No line end.
    std::string SkippedText() const;

private:
    TCheckCounts counts_;
    size_t missing_ = 0;
};
