#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check_report.h"
#include "serial_check.h"

// The record of a run or a check: what every block of every program came to, with what makes a block the same
// comparison in another run. The JSON report is this record written out; `--baseline`, `compare` and `merge`
// read it back. The text, TAP, JUnit and HTML reports and the rerun program are views of the same record, so
// that a block has one verdict, the same in each of them, and the counts of a program add up to its blocks.
//
// A run writes its record as it goes (a block at a time, never the whole campaign held twice); a record is
// read back whole (a 1,572-program campaign is about 140,000 blocks).
//
// The JSON form, version 2 (a later version reads every earlier one it can; a report without "version" is of
// the first form, which has no comparison keys, and is refused as a baseline with a message saying to run
// again):
//   {"version": 2, "command": "comparison-gen run",
//    "campaign": {"folder": DIR, "manifest": DIGEST, "programs": N} or null, "shard": [K, N] or null,
//    "programs": [{"program": PATH, "outcome": ..., "error": ..., "captures": [...], "notes": [...],
//                  "logs": [...], "seconds": S, "comparisons": ..., "passed": ..., "failed": ...,
//                  "skippedLines": ..., "prefixedLines": ..., "reported": ..., "didNotReport": ...,
//                  "outOfPlace": ...,
//                  "blocks": [{"block": N, "line": L, "compiler": ..., "family": ..., "kind1": ...,
//                  "kind2": ..., "value1": "...", "value2": "...", "operator": "<", "boolean": false,
//                  "verdict": ..., "relation": ..., "message": ..., "capture": ..., "seconds": S,
//                  "baseline": ...}, ...]}, ...],
//    "total": {counts}, "exitCode": E}
// ("error", "message", "capture" and "baseline" only where they say something.) A check without its program
// knows no comparison: its record holds one block a result line, with the relation printed, its values and
// no kinds ("" for them and the operator), which no baseline matches.
// Names and texts are valid UTF-8 (other bytes and control characters shown as "\xNN").

// What makes a block the same comparison in another run, whatever its program's name, its part or its
// number there: a rerun program renumbers its blocks and a campaign may be split again with another
// --max-blocks, yet equal keys test the same thing.
struct TComparisonKey {
    std::string Compiler; // "Vesmar", "Halvern" or "none", as a campaign's manifest spells them
    std::string Family;   // "Core14", "Core14e", "Core16" or "none"
    std::string Kind1;    // as the generator names the kinds: "sbyte", "word", "constant", ...
    std::string Kind2;
    std::string Value1; // as the program writes the value: "-128", "65535"
    std::string Value2;
    std::string Operator; // the operator's text: "<", "<>", ">="
    bool Boolean = false; // the comparison written twice, joined by "And"

    auto operator<=>(const TComparisonKey&) const = default;
};

// What became of one block: one verdict a block, the same in every report.
enum class TBlockVerdict : uint8_t {
    Passed,       // its result said " Yes" (its first result, when the program started again)
    Failed,       // its result said " No ********"
    DidNotReport, // its program ran, and no result of this block came in the budget
    Error,      // its program did not run, or was cut short (not compiled, not run, an interrupt, a port that
                // hung up): nothing is known of the block (JUnit "error", never a failure)
    NotStarted, // the run ended before its program started (an interrupt): JUnit "skipped"
};

// How a block compares with the same comparison in a baseline (`--baseline`, `compare`). A block that did not
// report counts as a failure here; an error or a block not started is Unchanged (nothing new is known).
enum class TBaselineClass : uint8_t {
    None,       // no baseline was given
    Unchanged,  // passed in both, or nothing known now
    Regression, // passed in the baseline, fails now
    NewFailure, // not in the baseline, fails now
    Known,      // failed in both
    Fixed,      // failed in the baseline, passes now
};

struct TBlockRecord {
    size_t Number = 0; // in its program, counted from 1
    size_t Line = 0;   // the program's line of the block's If
    TComparisonKey Key;
    TBlockVerdict Verdict = TBlockVerdict::DidNotReport;
    std::string Relation; // the relation the block tests, as its If writes it: "-1 < 0", "-1 < 0 And -1 < 0"
    std::string Message;  // why it did not pass, in the text report's words; "" when it passed
    std::string Capture;  // where its result stands ("x.capture.log:12"); "" when none, or not kept
    double Seconds = 0;   // from the result before it (or the program's start) to its own; 0 without one
    TBaselineClass Class = TBaselineClass::None;
};

struct TProgramRecord {
    std::string Program; // the program's path as the run or check was given it
    std::string Outcome; // "passed", "failed", "not compiled", "not run", "interrupted", "not started"
    std::string Error;   // why it did not run or was cut short; "" otherwise
    std::vector<std::string> Notes; // what the text report says of the program as a whole: results repeated
                                    // or out of place, "the program started again after block N: ..."
    std::vector<std::string> Logs; // the logs kept beside the program that exist (compile, upload, simulator,
                                   // capture)
    std::vector<std::string> Captures; // what its results were read from
    double Seconds = 0;                // wall time from its compile's start to its end
    TCheckCounts Counts;               // of its results, as the text report counts them
    size_t DidNotReport = 0;
    std::vector<TBlockRecord> Blocks; // every block of the program, in order, whatever happened to it
    // A check without its program: the run whose results are its blocks, written out as they are read back
    // from the run's store (so that a record of a long capture is never held whole); null otherwise.
    const TCheckRun* Results = nullptr;
};

struct TReportRecord {
    static constexpr int CurrentVersion = 2;

    int Version = CurrentVersion;
    std::string Command; // the command that made it: "comparison-gen run", "comparison-gen check", ...
    // The campaign the programs came from (`--campaign DIR`): its folder as given, a digest of its manifest's
    // bytes (so that `merge` tells two campaigns apart), and how many programs the whole campaign holds
    // (every shard's). Empty and 0 for programs named alone.
    std::string Campaign;
    std::string CampaignDigest;
    size_t CampaignPrograms = 0;
    size_t Shard = 0;  // K of --shard K/N; 0 when not sharded
    size_t Shards = 0; // N
    std::vector<TProgramRecord> Programs;
    int ExitCode = 0; // the exit status of the command that made it
};

// The words of the JSON form: "passed", "failed", "did not report", "error", "not started"; and "regression",
// "new failure", "known", "fixed", "unchanged" ("" for None).
// `text` as a JSON string, quotes included, in the form every report of ours writes: valid UTF-8, other bytes
// and control characters shown as "\xNN", a line end as "\n".
std::string JsonString(std::string_view text);

std::string_view VerdictName(TBlockVerdict verdict);
std::string_view BaselineClassName(TBaselineClass value);

// What a generated program's blocks compare, as its own first lines (up to "Main:") say it: the compiler and
// family by its title comment, the kinds by its Dim lines (a kind it declares no variable for is "constant").
// A program of no compiler says "none" for both; a Halvern program names no family ("none").
struct TProgramComparison {
    std::string Compiler = "none";
    std::string Family = "none";
    std::string Kind1 = "constant";
    std::string Kind2 = "constant";
};
TProgramComparison ProgramComparisonOf(std::string_view programText);
// The same, of the program file at `path`: its first lines only are read; defaults when it cannot be read.
TProgramComparison ReadProgramComparison(const std::string& path);

// The record of one program's run or check, `path` as the report names the program ("" for a check without
// one), its blocks' keys from `comparison`. A run with an error (not compiled, not run) has every block an
// Error. Without a program, the record points at the run for its results (which must outlive it).
TProgramRecord ProgramRecordOf(const TCheckRun& run, const std::string& path,
                               const TProgramComparison& comparison);

// Calls `visit` with every block of `program` in order: its Blocks, or for a check without its program the
// block each of its results makes (as the JSON form writes them, read back from the run's store).
void ForEachBlock(const TProgramRecord& program, const std::function<void(const TBlockRecord&)>& visit);

// The logs a run keeps beside the program at `path` that are there now (NAME.compile.log, NAME.upload.log,
// NAME.capture.log).
std::vector<std::string> LogsBeside(const std::string& path);

// The campaign's part of a record: its folder, the digest of its manifest's bytes and how many programs it
// lists (CampaignPrograms). Raises TUserError as CampaignPrograms does.
void SetRecordCampaign(TReportRecord& record, const std::string& folder);

// Writes the record as the JSON form above, a program at a time.
void WriteJsonRecord(const TReportRecord& record, const TReportSink& out);

// Reads a JSON report back whole. `name` names it in errors (TUserError): "<name> is not a report of
// comparison-gen: <why>" for what is not JSON or not of the form; a report of the first form (without
// "version") or of a later version than this one reads is refused with a message saying so.
TReportRecord ParseJsonRecord(std::string_view bytes, std::string_view name);
// The report at `path` read and parsed ("Unable to read <path>: <reason>").
TReportRecord ReadJsonRecord(const std::string& path);
