// The HTML page of a record, linked directly: its cells and their colours, what a failing cell lists, the
// escaping of every outside text, and that the page fetches nothing. The page drawn by a browser is tried by
// report_page_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "report_html.h"
#include "report_record.h"

namespace {

// The writer hands the page to the callback as pieces of text; they are joined in order so that a
// test can search across piece boundaries.
std::string Page(const TReportRecord& record) {
    std::string text;
    WriteHtmlReport(record, [&](std::string_view bytes) { text += bytes; });
    return text;
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Builds a block whose relation and message follow from its key and verdict. The baseline class
// defaults to None, which stands for a run compared with no baseline.
TBlockRecord Block(size_t number, std::string kind1, std::string kind2, std::string value1,
                   std::string value2, std::string op, TBlockVerdict verdict,
                   TBaselineClass baselineClass = TBaselineClass::None) {
    TBlockRecord block;
    block.Number = number;
    block.Line = 24 + 8 * number;
    block.Key = {"Vesmar",          "Core14",          std::move(kind1), std::move(kind2),
                 std::move(value1), std::move(value2), std::move(op)};
    block.Verdict = verdict;
    block.Class = baselineClass;
    // Reads the values back from the key, because the parameters were moved from above and no
    // longer hold them reliably.
    block.Relation = block.Key.Value1 + " " + block.Key.Operator + " " + block.Key.Value2;
    // Other verdicts keep the default message, including a block that did not report.
    if (verdict == TBlockVerdict::Failed) {
        block.Message = "failed: " + block.Relation;
    }
    return block;
}

// Leaves the error text at its default; a test that needs a reason for a program not running sets
// it afterwards.
TProgramRecord Program(std::string path, std::string outcome, std::vector<TBlockRecord> blocks) {
    TProgramRecord program;
    program.Program = std::move(path);
    program.Outcome = std::move(outcome);
    program.Blocks = std::move(blocks);
    return program;
}

// byte and sbyte with "<", and one ">=" block: byte < byte fails in its block 2, sbyte < byte did not run,
// byte < sbyte passed; no program of sbyte < sbyte.
TReportRecord SmallRecord() {
    // Six blocks in all: four passed, one failed and one error. Tests index into this record, so
    // the order matters: Programs[0].Blocks[1] is the failing block.
    TReportRecord record;
    record.Command = "comparison-gen run";
    record.Campaign = "camp";
    record.CampaignPrograms = 4;
    record.ExitCode = 1;
    record.Programs.push_back(Program("camp/byte_lt_byte.bas", "failed",
                                      {Block(1, "byte", "byte", "0", "0", "<", TBlockVerdict::Passed),
                                       Block(2, "byte", "byte", "0", "1", "<", TBlockVerdict::Failed),
                                       Block(3, "byte", "byte", "1", "0", "<", TBlockVerdict::Passed)}));
    record.Programs.push_back(Program("camp/byte_lt_sbyte.bas", "passed",
                                      {Block(1, "byte", "sbyte", "0", "-1", "<", TBlockVerdict::Passed)}));
    // Held in a variable first, because the helper takes no error text and the reason must be
    // added before the program joins the record.
    TProgramRecord notRun = Program("camp/sbyte_lt_byte.bas", "not compiled",
                                    {Block(1, "sbyte", "byte", "-1", "0", "<", TBlockVerdict::Error)});
    notRun.Error = "not compiled: the compiler said no";
    record.Programs.push_back(notRun);
    // The different operator puts this block in a second grid, although its kinds are the same as
    // the first program's.
    record.Programs.push_back(Program("camp/byte_ge_byte.bas", "passed",
                                      {Block(1, "byte", "byte", "0", "0", ">=", TBlockVerdict::Passed)}));
    return record;
}

// One verdict and baseline class with the page class expected for them; the name serves for
// failure traces.
struct TToneCase {
    const char* Name;
    TBlockVerdict Verdict;
    TBaselineClass Class;
    const char* CellClass;
};

TEST(ReportHtml, EachVerdictAndClassHasItsCellClass) {
    // With None or Unchanged the verdict alone decides the class, and a block that did not report
    // looks failed. Regression, new failure, known and fixed take their class from the baseline
    // comparison instead, so a regression that did not report is still a regression.
    const TToneCase cases[] = {
        {"passed", TBlockVerdict::Passed, TBaselineClass::None, "passed"},
        {"failed", TBlockVerdict::Failed, TBaselineClass::None, "failed"},
        {"did not report", TBlockVerdict::DidNotReport, TBaselineClass::None, "failed"},
        {"error", TBlockVerdict::Error, TBaselineClass::None, "not-run"},
        {"not started", TBlockVerdict::NotStarted, TBaselineClass::None, "not-run"},
        {"passed in both", TBlockVerdict::Passed, TBaselineClass::Unchanged, "passed"},
        {"error against a baseline", TBlockVerdict::Error, TBaselineClass::Unchanged, "not-run"},
        {"regression", TBlockVerdict::Failed, TBaselineClass::Regression, "regression"},
        {"regression that did not report", TBlockVerdict::DidNotReport, TBaselineClass::Regression,
         "regression"},
        {"new failure", TBlockVerdict::Failed, TBaselineClass::NewFailure, "new-failure"},
        {"known", TBlockVerdict::Failed, TBaselineClass::Known, "known"},
        {"fixed", TBlockVerdict::Passed, TBaselineClass::Fixed, "fixed"},
    };
    for (const TToneCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Checks the mapping by itself first, so a wrong mapping can be told from a page that
        // draws the right tone wrongly.
        EXPECT_EQ(HtmlToneClass(HtmlToneOf(c.Verdict, c.Class)), c.CellClass);
        // The cell of that one block carries the class.
        TReportRecord record;
        // The program's outcome stays "failed" even for passing blocks, so the expected cell class
        // has to come from the block.
        record.Programs.push_back(Program("camp/byte_lt_byte.bas", "failed",
                                          {Block(1, "byte", "byte", "0", "1", "<", c.Verdict, c.Class)}));
        EXPECT_NE(Page(record).find("<td class=\"c " + std::string(c.CellClass) +
                                    "\" title=\"byte &lt; byte: 1 "
                                    "block: "),
                  std::string::npos);
    }
}

TEST(ReportHtml, ACellTakesItsWorstBlocksColour) {
    // From worst to best: each tone beats every one after it.
    const TBlockVerdict verdicts[] = {TBlockVerdict::Failed, TBlockVerdict::Failed, TBlockVerdict::Failed,
                                      TBlockVerdict::Failed, TBlockVerdict::Error,  TBlockVerdict::Passed,
                                      TBlockVerdict::Passed};
    const TBaselineClass classes[] = {TBaselineClass::Regression, TBaselineClass::NewFailure,
                                      TBaselineClass::None,       TBaselineClass::Known,
                                      TBaselineClass::Unchanged,  TBaselineClass::Fixed,
                                      TBaselineClass::Unchanged};
    // Each round leaves out the tones worse than the current one. At 0 the cell holds all seven
    // blocks and must show a regression; at 5 it holds a passed and a fixed block and must show
    // fixed; at 6 one passed block remains.
    for (size_t worst = 0; worst < 7; ++worst) {
        TProgramRecord program = Program("camp/byte_lt_byte.bas", "failed", {});
        // Runs from 6 down to worst, written as i + 1 > worst because i is unsigned. When worst is
        // 0, the step below 0 wraps to the largest value, i + 1 becomes 0 and the loop ends; i >=
        // worst would hold forever. Going down also puts the worst block last, so a cell that took
        // its first block's colour would fail whenever several are present.
        for (size_t i = 6; i + 1 > worst; --i) {
            // The size before insertion plus one numbers the blocks from 1, whatever tone the loop
            // starts with.
            program.Blocks.push_back(Block(program.Blocks.size() + 1, "byte", "byte", "0", std::to_string(i),
                                           "<", verdicts[i], classes[i]));
        }
        TReportRecord record;
        record.Programs.push_back(program);
        const std::string cellClass(HtmlToneClass(HtmlToneOf(verdicts[worst], classes[worst])));
        SCOPED_TRACE(cellClass);
        // The record has one pair of kinds and one operator, so exactly one cell may carry the
        // class.
        EXPECT_EQ(Occurrences(Page(record), "<td class=\"c " + cellClass + "\""), 1U);
    }
}

// Follows the small record through the page: the totals, then the "<" grid cut out by itself, then
// the failing cell's list, and last the parts outside the grids. Cutting first keeps a match in
// another section from satisfying a check meant for one cell.
TEST(ReportHtml, TheGridsCellsShowTheirCountsAndOpenToWhatFailed) {
    const std::string page = Page(SmallRecord());
    // The verdict and the counts at the top.
    EXPECT_NE(page.find("<h1>comparison-gen run <span class=\"verdict bad\">failed</span></h1>"),
              std::string::npos);
    EXPECT_NE(
        page.find("<tr><th>blocks</th><td>6</td><td>4 passed, 1 failed, 0 did not report, 1 errors, 0 not "
                  "started</td></tr>"),
        std::string::npos);
    // One section, two grids (< and >=), in the operators' order.
    EXPECT_EQ(Occurrences(page, "<h2>Vesmar, standard 14-bit core</h2>"), 1U);
    // The sbyte programs all use "<", so the ">=" grid comes from byte against byte alone.
    EXPECT_EQ(Occurrences(page, "<table class=\"g\">"), 2U);
    EXPECT_LT(page.find("operand 1 &lt; operand 2"), page.find("operand 1 &gt;= operand 2"));
    // The "<" grid: rows byte, sbyte; columns byte, sbyte; its cells in reading order.
    const size_t grid = page.find("operand 1 &lt; operand 2");
    // The search starts at the grid's title, so it finds the end of this grid's body and not of an
    // earlier table.
    const size_t end = page.find("</tbody>", grid);
    const std::string lt = page.substr(grid, end - grid);
    EXPECT_NE(
        lt.find("<thead><tr><th class=\"corner\">1 &lt; 2</th><th>byte</th><th>sbyte</th></tr></thead>"),
        std::string::npos);
    // A cell with a failure shows failed over total, here 1/3, and opens to a list. The cells
    // below without a failure show just their block count and have no list.
    const std::string failing = "<tr><th>byte</th><td class=\"c failed\" title=\"byte &lt; byte: 3 blocks: 1 "
                                "failed, 2 passed\"><details><summary>1/3</summary><div class=\"pop\">";
    const std::string passing =
        "<td class=\"c passed\" title=\"byte &lt; sbyte: 1 block: 1 passed\">1</td></tr>";
    // The sbyte row ends with an empty cell of class none, since no program compares sbyte with
    // sbyte.
    const std::string notRun =
        "<tr><th>sbyte</th><td class=\"c not-run\" title=\"sbyte &lt; byte: 1 block: 1 not "
        "run\">1</td><td class=\"c none\"></td></tr>";
    // Must stop the test on failure: the substr call below would throw if the failing cell were
    // not found.
    ASSERT_NE(lt.find(failing), std::string::npos) << lt;
    EXPECT_LT(lt.find(failing), lt.find(passing));
    EXPECT_LT(lt.find(passing), lt.find(notRun));
    // The failing cell lists its failing block: the relation with its values, program and line, block, the
    // rerun program's name, the message; not the blocks that passed.
    const std::string list = lt.substr(lt.find(failing), lt.find("</details>") - lt.find(failing));
    EXPECT_NE(
        list.find("<tr class=\"failed\"><td><span class=\"sw\"></span>failed</td><td><code>0 &lt; "
                  "1</code></td><td><code>camp/byte_lt_byte.bas:40</code></td><td>block 2</td><td><code>"
                  "byte_lt_byte.bas</code></td><td>failed: 0 &lt; 1</td></tr>"),
        std::string::npos)
        << list;
    // This is block 3's relation, which passed and so must stay out of the list.
    EXPECT_EQ(list.find("1 &lt; 0"), std::string::npos);
    // The program that did not run is named with why; the print list repeats the failing block.
    EXPECT_NE(
        page.find("<td><code>camp/sbyte_lt_byte.bas</code></td><td>not compiled</td><td>not compiled: the "
                  "compiler said no</td>"),
        std::string::npos);
    EXPECT_NE(page.find("<div class=\"print-only\">"), std::string::npos);
    // Once in the cell's list and once in the print list, which repeats it because a closed cell
    // hides its contents on paper.
    EXPECT_EQ(Occurrences(page, "<td>block 2</td>"), 2U);
    EXPECT_NE(page.find("@media print"), std::string::npos);
}

TEST(ReportHtml, AgainstABaselineTheCountsAndVerdictSayWhatChanged) {
    TReportRecord record = SmallRecord();
    // The failed block becomes a regression and the passed 0 < 0 block becomes fixed; the third
    // block keeps None and still counts as passed. The cell therefore holds three different tones.
    record.Programs[0].Blocks[1].Class = TBaselineClass::Regression;
    record.Programs[0].Blocks[0].Class = TBaselineClass::Fixed;
    const std::string page = Page(record);
    EXPECT_NE(page.find("<span class=\"verdict bad\">failed: 1 regression, 0 new failures</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th>against the baseline</th><td></td><td>1 regression, 0 new failures, 0 known "
                        "failures, 1 fixed</td></tr>"),
              std::string::npos);
    // The title names the tones from worst to best. The summary stays 1/3, because a fixed block
    // passed and does not count as failing.
    EXPECT_NE(
        page.find("<td class=\"c regression\" title=\"byte &lt; byte: 3 blocks: 1 regression, 1 fixed, 1 "
                  "passed\"><details><summary>1/3</summary>"),
        std::string::npos);
    // A fixed block is listed with the regression.
    EXPECT_NE(
        page.find("<tr class=\"fixed\"><td><span class=\"sw\"></span>fixed</td><td><code>0 &lt; 0</code>"),
        std::string::npos);
}

// Puts markup into the command, campaign, program path, relation, message, capture and error. It
// then checks both sides: no raw tag gets through, and the escaped text is still there to read.
TEST(ReportHtml, EveryOutsideTextIsEscaped) {
    TReportRecord record;
    record.Command = "comparison-gen run <b>";
    record.Campaign = "camp<script>alert(1)</script>";
    // Besides markup and both kinds of quote, the path holds a byte that is not valid UTF-8 and a
    // control character. The page must show these two as the visible texts \xFF and \x01.
    const std::string hostile = "camp/<img src=x onerror=alert(1)>&\"'\xff\x01.bas";
    TProgramRecord program = Program(hostile, "failed", {});
    TBlockRecord block = Block(1, "byte", "byte", "0", "1", "<", TBlockVerdict::Failed);
    // Replaces the relation the helper built, since the page prints this field as it is given and
    // does not rebuild it from the key.
    block.Relation = "0 < 1</td><script>";
    block.Message = "failed: <a href=\"http://example.org/\">x</a>";
    block.Capture = "cap<style>.log:3";
    program.Blocks.push_back(block);
    record.Programs.push_back(program);
    TProgramRecord broken = Program("camp/<iframe>.bas", "not run", {});
    broken.Error = "not run: <link rel=stylesheet href=file:///etc/passwd>";
    record.Programs.push_back(broken);
    const std::string page = Page(record);
    // Tags are case-insensitive in HTML, so the search runs on a lowercase copy; the exact texts
    // further down use the page as written.
    const std::string lower = Lower(page);
    // The two <b> entries match the command's end where it would appear raw: before a space in the
    // heading and before a colon in the title.
    for (const char* markup : {"<script", "<img", "<a ", "<iframe", "<link", "<b> ", "<b>:"}) {
        SCOPED_TRACE(markup);
        EXPECT_EQ(lower.find(markup), std::string::npos);
    }
    // The capture name also contains <style>, so a second match would mean that it went in
    // unescaped.
    EXPECT_EQ(Occurrences(page, "<style>"), 1U); // the page's own
    // The number at the end is block 1's line, 24 + 8 * 1.
    EXPECT_NE(page.find("camp/&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&apos;\\xFF\\x01.bas:32"),
              std::string::npos);
    EXPECT_NE(
        page.find("<title>comparison-gen run &lt;b&gt;: camp&lt;script&gt;alert(1)&lt;/script&gt;</title>"),
        std::string::npos);
    // The capture's place follows the message in brackets, and both parts are escaped.
    EXPECT_NE(
        page.find(
            "failed: &lt;a href=&quot;http://example.org/&quot;&gt;x&lt;/a&gt; (cap&lt;style&gt;.log:3)"),
        std::string::npos);
    // The address remains as plain text inside the escaped tag, where a browser does not load it.
    EXPECT_NE(page.find("not run: &lt;link rel=stylesheet href=file:///etc/passwd&gt;"), std::string::npos);
}

// Uses the small record because escaped outside text may rightly contain words such as src= or
// file:, which this plain search would report.
TEST(ReportHtml, ThePageFetchesNothing) {
    TReportRecord record = SmallRecord();
    record.Programs[0].Blocks[1].Class = TBaselineClass::Known;
    const std::string page = Lower(Page(record));
    for (const char* fetch : {"<script", "src=", "href=", "url(", "@import", "<link", "<img", "<iframe",
                              "<object", "<embed", "@font-face", "http:", "https:", "file:"}) {
        SCOPED_TRACE(fetch);
        EXPECT_EQ(page.find(fetch), std::string::npos);
    }
    // The page was lowercased above, so this holds whatever case the page uses for its doctype.
    // The charset comes first in the head, because a browser looks for it near the start of the
    // document.
    EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
    EXPECT_TRUE(page.ends_with("</body>\n</html>\n"));
}

// Fills one cell with three failing blocks more than the list limit. The literal 103 below ties
// the test to a limit of 100, so changing the constant means changing that text too.
TEST(ReportHtml, ACellListsAtMostItsShareAndSaysHowManyMore) {
    TProgramRecord program = Program("camp/word_lt_word.bas", "failed", {});
    // Each block gets its own number and second value, so no two of them are alike.
    for (size_t i = 1; i <= HtmlListedPerCell + 3; ++i) {
        program.Blocks.push_back(
            Block(i, "word", "word", "0", std::to_string(i), "<", TBlockVerdict::Failed));
    }
    TReportRecord record;
    record.ExitCode = 1;
    record.Programs.push_back(program);
    const std::string page = Page(record);
    // The summary counts every failing block, including the three that the list leaves out.
    EXPECT_NE(page.find("<summary>103/103</summary>"), std::string::npos);
    // The print list has the same limit as the cell, which gives 2 * 100 rows.
    EXPECT_EQ(Occurrences(page, "<tr class=\"failed\">"),
              2 * HtmlListedPerCell); // the cell and the print list
    // The note appears under both lists, with 103 - 100 = 3 blocks left over.
    EXPECT_EQ(Occurrences(page, "and 3 more blocks (the JSON report holds every one)"), 2U);
}

TEST(ReportHtml, ResultsWithoutTheirProgramHaveASectionOfTheirOwn) {
    TReportRecord record;
    record.Command = "comparison-gen check";
    record.ExitCode = 1;
    // An empty path stands for results whose program is not known.
    TProgramRecord program = Program("", "failed", {});
    for (const bool passed : {true, false}) {
        // Built by hand, because the Block helper would fill in a key; without kinds or an
        // operator the block has no place in a grid.
        TBlockRecord block;
        block.Number = passed ? 1 : 2;
        block.Verdict = passed ? TBlockVerdict::Passed : TBlockVerdict::Failed;
        block.Relation = passed ? "-1 < 0" : "0 < -1";
        // The capture names the file and the line of the result, so the failing second block reads
        // cap.log:2.
        block.Capture = "cap.log:" + std::to_string(block.Number);
        block.Message = passed ? "" : "failed: 0 < -1";
        program.Blocks.push_back(block);
    }
    record.Programs.push_back(program);
    const std::string page = Page(record);
    EXPECT_EQ(page.find("<table class=\"g\">\n"), std::string::npos); // no grid of kinds
    EXPECT_NE(page.find("<h2>Results read without their program</h2>"), std::string::npos);
    // With no kinds to name, the title starts with "results". The counts still follow the grid
    // cells' form, worst tone first and failed over total.
    EXPECT_NE(
        page.find("<td class=\"c failed\" title=\"results: 2 blocks: 1 failed, 1 passed\"><details><summary>"
                  "1/2</summary>"),
        std::string::npos);
    // Only the failing block has a message; its capture's place is added in brackets, which is how
    // the reader finds a result that has no program line.
    EXPECT_NE(page.find("<td>failed: 0 &lt; -1 (cap.log:2)</td>"), std::string::npos);
}

} // namespace
