// Runs against a baseline, compare and merge as processes: a small campaign compiled by the stand-in compiler
// (tools/standin_compiler.cpp, playing a compiler with wrong branches) and run on the simulator (gpsim).
// POSIX only, with the runner's other tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comparison_gen.h"
#include "golden.h"
#include "temp_folder.h"

namespace {

const std::string Standin = STANDIN_COMPILER;

// The stand-in compiler as a compile command, wrong in `wrong` blocks (a "case" pattern of the program's name
// to the blocks given to --wrong-branch), right in every other program.
std::string Compiler(const std::vector<std::pair<std::string, std::string>>& wrong) {
    std::string command = "case {program} in\n";
    for (const auto& [program, blocks] : wrong) {
        command += "  */" + program + ") '" + Standin + "' --wrong-branch " + blocks + " {program} {hex};;\n";
    }
    return command + "  *) '" + Standin + "' {program} {hex};;\nesac";
}

// The campaign: byte and sbyte against each other with "<" at their boundary values for a standard 14-bit
// core device, four programs of 64 blocks.
std::string WriteCampaign(const TTempFolder& folder) {
    const std::string campaign = folder / "camp";
    const TProcessResult made = Gen({"--matrix", campaign, "--values", "boundaries", "--kinds", "byte,sbyte",
                                     "--ops", "lt", "--set", "Vesmar=1", "--set", "Core14=1"});
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    return campaign;
}

TProcessResult RunCampaign(const std::string& campaign, const std::string& compile, const TArgs& more = {}) {
    return Gen(
        With({"run", "--campaign", campaign, "--simulate", "--jobs", "1", "--compile", compile}, more));
}

// The lines of `text` from the first that `first` begins.
std::string From(const std::string& text, const std::string& first) {
    const size_t at = text.find(first);
    return at == std::string::npos ? "(no '" + first + "' in)\n" + text : text.substr(at);
}

// The baseline's compiler is wrong in blocks 2 ("0 < 1") and 5 ("0 < 128") of byte_lt_byte.bas.
const std::vector<std::pair<std::string, std::string>> BaselineFaults = {{"byte_lt_byte.bas", "2,5"}};

TEST(Baseline, ARunIsJudgedByWhatChangedSinceItsBaseline) {
    const TTempFolder folder;
    const std::string campaign = WriteCampaign(folder);
    const std::string baseline = folder / "baseline.json";
    ASSERT_EQ(
        RunCampaign(campaign, Compiler(BaselineFaults), {"--format", "json", "--report", baseline}).ExitCode,
        1);

    // The next release gets block 5 of byte_lt_byte.bas wrong still, block 2 right, and block 3 ("-128 < 16")
    // of sbyte_lt_byte.bas wrong.
    const std::string after = folder / "after.json";
    const TProcessResult next =
        RunCampaign(campaign, Compiler({{"byte_lt_byte.bas", "5"}, {"sbyte_lt_byte.bas", "3"}}),
                    {"--baseline", baseline, "--format", "json", "--report", after});
    const std::string classified = campaign + "/sbyte_lt_byte.bas:48: block 3: regression: -128 < 16\n" +
                                   campaign + "/byte_lt_byte.bas:64: block 5: known: 0 < 128\n" + campaign +
                                   "/byte_lt_byte.bas:40: block 2: fixed: 0 < 1\n"
                                   "1 regression, 0 new failures, 1 known failure, 1 fixed\n";
    EXPECT_EQ(next.ExitCode, 1) << next.Out << next.Err;
    EXPECT_EQ(From(next.Out, campaign + "/sbyte_lt_byte.bas:48: block 3: regression"), classified);
    const std::string json = WithoutTimes(ReadFileBytes(after));
    EXPECT_NE(json.find("\"relation\": \"-128 < 16\", \"message\": \"failed: -128 < 16\", \"capture\": \"" +
                        campaign +
                        "/sbyte_lt_byte.capture.log:3\", \"seconds\": S, \"baseline\": "
                        "\"regression\"}"),
              std::string::npos)
        << json.substr(0, 2000);
    EXPECT_NE(json.find("\"regressions\": 1, \"newFailures\": 0, \"known\": 1, \"fixed\": 1}"),
              std::string::npos);

    // compare of the two reports says the same, running nothing.
    const TProcessResult compared = Gen({"compare", baseline, after});
    EXPECT_EQ(compared.ExitCode, 1);
    EXPECT_EQ(compared.Out, classified);

    // The baseline's own faults again: known failures do not fail the run, and JUnit shows them skipped.
    const std::string junit = folder / "again.xml";
    const TProcessResult again = RunCampaign(
        campaign, Compiler(BaselineFaults), {"--baseline", baseline, "--format", "junit", "--report", junit});
    EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
    EXPECT_EQ(From(again.Out, campaign + "/byte_lt_byte.bas:40: block 2: known"),
              campaign + "/byte_lt_byte.bas:40: block 2: known: 0 < 1\n" + campaign +
                  "/byte_lt_byte.bas:64: block 5: known: 0 < 128\n"
                  "0 regressions, 0 new failures, 2 known failures, 0 fixed\n");
    const std::string xml = WithoutTimes(ReadFileBytes(junit));
    EXPECT_NE(xml.find("tests=\"256\" failures=\"0\" errors=\"0\" skipped=\"2\" time=\"S\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"block 5: 0 &lt; 128\" file=\"" + campaign +
                       "/byte_lt_byte.bas\" line=\"64\" time=\"S\">\n      <skipped message=\"known failure: "
                       "failed: 0 &lt; 128\"/>\n    </testcase>"),
              std::string::npos)
        << xml;

    // TAP marks them TODO, which a TAP harness does not count as failures.
    const TProcessResult tap =
        RunCampaign(campaign, Compiler(BaselineFaults), {"--baseline", baseline, "--format", "tap"});
    EXPECT_EQ(tap.ExitCode, 0);
    EXPECT_NE(tap.Out.find("not ok 5 - " + campaign +
                           "/byte_lt_byte.bas:64: block 5: 0 < 128 # TODO known "
                           "failure\n"),
              std::string::npos)
        << tap.Out;

    // compare of the baseline with itself: nothing changed.
    const TProcessResult same = Gen({"compare", baseline, baseline, "--format", "json"});
    EXPECT_EQ(same.ExitCode, 0);
    EXPECT_NE(same.Out.find("\"regressions\": 0, \"newFailures\": 0, \"known\": 2, \"fixed\": 0}"),
              std::string::npos);
}

// check reads a capture against the same baseline: the capture the baseline's run kept of its failing program
// holds the baseline's own two faults, known both; a capture of a correct device shows them fixed.
TEST(Baseline, ACheckOfACaptureIsJudgedByTheSameBaseline) {
    const TTempFolder folder;
    const std::string campaign = WriteCampaign(folder);
    const std::string baseline = folder / "baseline.json";
    ASSERT_EQ(
        RunCampaign(campaign, Compiler(BaselineFaults), {"--format", "json", "--report", baseline}).ExitCode,
        1);
    const std::string program = campaign + "/byte_lt_byte.bas";
    const TProcessResult known =
        Gen({"check", campaign + "/byte_lt_byte.capture.log", "--program", program, "--baseline", baseline});
    EXPECT_EQ(known.ExitCode, 0) << known.Out << known.Err;
    EXPECT_EQ(From(known.Out, program + ":40: block 2: known"),
              program + ":40: block 2: known: 0 < 1\n" + program +
                  ":64: block 5: known: 0 < 128\n0 regressions, 0 new failures, 2 known failures, 0 fixed\n");

    const std::string correct = folder / "correct.log";
    ASSERT_EQ(Gen({"expect", program, "-o", correct}).ExitCode, 0);
    const TProcessResult fixed = Gen({"check", correct, "--program", program, "--baseline", baseline});
    EXPECT_EQ(fixed.ExitCode, 0);
    EXPECT_NE(fixed.Out.find("0 regressions, 0 new failures, 0 known failures, 2 fixed\n"), std::string::npos)
        << fixed.Out;

    // A report of the first form names no comparison: refused as a baseline, saying why.
    const std::string first = folder / "first.json";
    WriteFileBytes(first, "{\n  \"runs\": [],\n  \"total\": {},\n  \"exitCode\": 0\n}\n");
    const TProcessResult refused = Gen({"check", correct, "--program", program, "--baseline", first});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Err,
              "comparison-gen: " + first +
                  " is a report of the first form (it has no \"version\"), which does not say what "
                  "each block compares: run again to make a report of version 2\n");
}

TEST(Baseline, ARerunProgramsRenumberedBlocksAreKnownByTheirComparison) {
    const TTempFolder folder;
    const std::string campaign = WriteCampaign(folder);
    const std::string baseline = folder / "baseline.json";
    const std::string rerun = folder / "rerun";
    ASSERT_EQ(RunCampaign(campaign, Compiler(BaselineFaults),
                          {"--format", "json", "--report", baseline, "--rerun-dir", rerun})
                  .ExitCode,
              1);
    // The rerun program holds blocks 2 and 5 as its blocks 1 and 2; the compiler now gets the second wrong.
    const std::string program = rerun + "/byte_lt_byte.bas";
    const TProcessResult result = Gen({"run", program, "--simulate", "--baseline", baseline, "--compile",
                                       "'" + Standin + "' --wrong-branch 2 {program} {hex}"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_EQ(From(result.Out, program + ":"),
              program + ":40: block 2: failed: 0 < 128\n" + program +
                  ": 2 blocks: 1 passed, 1 failed, 0 did not report\n"
                  "1 program: 0 passed, 1 failed, 0 not compiled, 0 not run\n"
                  "2 comparisons: 1 passed, 1 failed; 0 blocks did not report, "
                  "0 results out of place\n" +
                  program + ":40: block 2: known: 0 < 128\n" + program +
                  ":32: block 1: fixed: 0 < 1\n"
                  "0 regressions, 0 new failures, 1 known failure, 1 fixed\n");
}

TEST(Merge, ThreeShardsMergedAreTheRunWhole) {
    const TTempFolder folder;
    const std::string campaign = WriteCampaign(folder);
    const std::string compile = Compiler(BaselineFaults);
    const std::string whole = folder / "whole.json";
    ASSERT_EQ(RunCampaign(campaign, compile, {"--format", "json", "--report", whole}).ExitCode, 1);
    std::vector<std::string> shards;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        shards.push_back(folder / ("shard" + std::string(1, shard[0]) + ".json"));
        RunCampaign(campaign, compile, {"--shard", shard, "--format", "json", "--report", shards.back()});
    }
    const std::string merged = folder / "merged.json";
    const TProcessResult merge = Gen({"merge", shards[2], shards[0], shards[1], "-o", merged});
    ASSERT_EQ(merge.ExitCode, 0) << merge.Err;
    EXPECT_EQ(WithoutTimes(ReadFileBytes(merged)), WithoutTimes(ReadFileBytes(whole)));
    const TProcessResult compared = Gen({"compare", whole, merged});
    EXPECT_EQ(compared.ExitCode, 0);
    EXPECT_EQ(From(compared.Out, "0 regressions"),
              "0 regressions, 0 new failures, 2 known failures, 0 fixed\n");

    const TProcessResult missing = Gen({"merge", shards[0], shards[2]});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(missing.Err, "comparison-gen: merge: shard 2/3 is missing: merge every shard of the run\n");

    // A shard of another campaign (another folder, other programs) is refused by name.
    const TTempFolder other;
    const std::string foreign = other / "shard2.json";
    const std::string otherCampaign = other / "camp";
    ASSERT_EQ(Gen({"--matrix", otherCampaign, "--values", "boundaries", "--kinds", "byte,sbyte", "--ops",
                   "le", "--set", "Vesmar=1", "--set", "Core14=1"})
                  .ExitCode,
              0);
    RunCampaign(otherCampaign, compile, {"--shard", "2/3", "--format", "json", "--report", foreign});
    const TProcessResult mixed = Gen({"merge", shards[0], foreign, shards[2]});
    EXPECT_EQ(mixed.ExitCode, 2);
    EXPECT_EQ(mixed.Err, "comparison-gen: merge: " + shards[0] + " and " + foreign +
                             " are reports of different campaigns (campaign " + campaign + ", campaign " +
                             otherCampaign + ")\n");
}

// The HTML page is drawn from the record: a run's page names its failing blocks in their cell; merge draws
// the same page from the run's JSON report; compare draws the classes.
TEST(HtmlReport, RunMergeAndCompareDrawTheRecord) {
    const TTempFolder folder;
    const std::string campaign = WriteCampaign(folder);
    const std::string page = folder / "run.html";
    const TProcessResult run =
        RunCampaign(campaign, Compiler(BaselineFaults), {"--format", "html", "--report", page});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const std::string html = ReadFileBytes(page);
    EXPECT_NE(html.find("<td class=\"c failed\" title=\"byte &lt; byte: 64 blocks: 2 failed, 62 "
                        "passed\"><details><summary>2/64</summary>"),
              std::string::npos)
        << html;
    EXPECT_NE(
        html.find("<td><code>0 &lt; 128</code></td><td><code>" + campaign +
                  "/byte_lt_byte.bas:64</code></td><td>block 5</td><td><code>byte_lt_byte.bas</code></td>"
                  "<td>failed: 0 &lt; 128 (" +
                  campaign + "/byte_lt_byte.capture.log:5)</td>"),
        std::string::npos);
    EXPECT_NE(html.find("<td class=\"c passed\" title=\"sbyte &lt; byte: 64 blocks: 64 passed\">64</td>"),
              std::string::npos);

    // The same run's JSON report, merged alone into a page: the run's own page.
    const std::string baseline = folder / "baseline.json";
    ASSERT_EQ(
        RunCampaign(campaign, Compiler(BaselineFaults), {"--format", "json", "--report", baseline}).ExitCode,
        1);
    const TProcessResult merged = Gen({"merge", baseline, "--format", "html"});
    EXPECT_EQ(merged.ExitCode, 0) << merged.Err;
    EXPECT_EQ(merged.Out, html);

    // compare: block 3 of sbyte_lt_byte.bas a regression, byte < byte known (block 5) and fixed (block 2).
    const std::string after = folder / "after.json";
    RunCampaign(campaign, Compiler({{"byte_lt_byte.bas", "5"}, {"sbyte_lt_byte.bas", "3"}}),
                {"--format", "json", "--report", after});
    const TProcessResult compared = Gen({"compare", baseline, after, "--format", "html"});
    EXPECT_EQ(compared.ExitCode, 1) << compared.Err;
    EXPECT_NE(
        compared.Out.find("<h1>comparison-gen compare <span class=\"verdict bad\">failed: 1 regression, 0 "
                          "new failures</span></h1>"),
        std::string::npos)
        << compared.Out;
    EXPECT_NE(compared.Out.find("<td class=\"c known\" title=\"byte &lt; byte: 64 blocks: 1 known failure, 1 "
                                "fixed, 62 passed\">"),
              std::string::npos);
    EXPECT_NE(
        compared.Out.find("<td class=\"c regression\" title=\"sbyte &lt; byte: 64 blocks: 1 regression, "
                          "63 passed\">"),
        std::string::npos);
    EXPECT_NE(Gen({"compare", baseline, after, "--format", "xml"}).Err.find("(text, json or html)"),
              std::string::npos);
}

} // namespace
