#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The record of a run or a check: what every block of every program came to, with what makes a block the same
// comparison in another run. The JSON report is this record written out; `--baseline`, `compare` and `merge`
// read it back. The text, TAP, JUnit and HTML reports and the rerun program are views of the same record, so
// that a block has one verdict, the same in each of them, and the counts of a program add up to its blocks.
//
// A run writes its record as it goes (a block at a time, never the whole campaign held twice); a record is read
// back whole (a 1,572-program campaign is about 140,000 blocks).
//
// The JSON form, version 2 (a later version reads every earlier one it can; a report without "version" is of
// the first form, which has no comparison keys, and is refused as a baseline with a message saying to run
// again):
//   {"version": 2, "command": "comparison-gen run", "campaign": {"folder", "manifest" (digest), "programs"} or null, "shard": [K, N] or null,
//    "programs": [{"program": PATH, "outcome": ..., "error": ..., "notes": [...], "logs": [...],
//                  "seconds": S, "blocks": [{"block": N, "line": L, "compiler": ..., "family": ...,
//                  "kind1": ..., "kind2": ..., "value1": "...", "value2": "...", "operator": "<",
//                  "boolean": false, "verdict": ..., "relation": ..., "message": ..., "capture": ...,
//                  "seconds": S, "baseline": ...}, ...]}, ...],
//    "total": {counts}, "exitCode": E}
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
    Error,        // its program did not run, or was cut short (not compiled, not run, an interrupt, a port that
                  // hung up): nothing is known of the block (JUnit "error", never a failure)
    NotStarted,   // the run ended before its program started (an interrupt): JUnit "skipped"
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
    std::vector<std::string> Logs;  // the logs kept beside the program that exist (compile, upload, simulator,
                                    // capture)
    double Seconds = 0;             // wall time from its compile's start to its end
    std::vector<TBlockRecord> Blocks; // every block of the program, in order, whatever happened to it
};

struct TReportRecord {
    static constexpr int CurrentVersion = 2;

    int Version = CurrentVersion;
    std::string Command;  // the command that made it: "comparison-gen run", "comparison-gen check", ...
    // The campaign the programs came from (`--campaign DIR`): its folder as given, a digest of its manifest's
    // bytes (so that `merge` tells two campaigns apart), and how many programs the whole campaign holds (every
    // shard's). Empty and 0 for programs named alone.
    std::string Campaign;
    std::string CampaignDigest;
    size_t CampaignPrograms = 0;
    size_t Shard = 0;            // K of --shard K/N; 0 when not sharded
    size_t Shards = 0;           // N
    std::vector<TProgramRecord> Programs;
};
