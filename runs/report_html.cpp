/*
 * Renders the record of a check as one HTML page with its style built in, passed to a sink piece
 * by piece. TPage first gathers every block into totals and into cells keyed by compiler, family,
 * operator, form and operand kinds, then writes the sections from those sums. A block's tone,
 * worked out by HtmlToneOf from its verdict and baseline class, decides its colour, its wording
 * and whether it is listed. Lists are capped per cell while the counts beside them stay complete.
 */
#include "report_html.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

#include "baseline.h"
#include "errors.h"
#include "message_text.h"
#include "platform_places.h"
#include "runner.h"
#include "vocabulary.h"

namespace {

// The tables below are indexed by the numeric value of THtmlTone, so their entries must follow the
// enumerators' order. TCell::Worst and the sort in PrintList also read that order as worst to
// best. A new tone needs an entry in each table, a larger count and its colours in Style.
constexpr size_t ToneCount = 7;
// These are CSS class names: the selectors in Style must spell them the same way, or cells, legend
// swatches and list rows lose their colour.
constexpr std::array<std::string_view, ToneCount> ToneClasses = {
    "regression", "new-failure", "failed", "known", "not-run", "fixed", "passed"};
constexpr std::array<std::string_view, ToneCount> ToneWords = {
    "regression", "new failure", "failed", "known failure", "not run", "fixed", "passed"};
// The legend prints each of these right after its word, so the two read as one phrase, such as
// "failed or did not report".
constexpr std::array<std::string_view, ToneCount> ToneMeanings = {
    "passed in the baseline",     "not in the baseline",    "or did not report", "failed in the baseline too",
    "not compiled, run, started", "failed in the baseline", "every block"};

// Each tone's colours are its own (no two tones share a background), so that a picture of the page can be
// read by its colours.
constexpr std::string_view Style = R"(
*{box-sizing:border-box}
body{font:13px/1.35 "Liberation Sans",Arial,Helvetica,sans-serif;color:#1a1a1a;background:#fff;margin:12px 16px}
h1{font-size:19px;margin:0 0 2px}
h2{font-size:15px;margin:12px 0 4px}
h3{font-size:13px;margin:0 0 3px;font-weight:normal}
code,.mono{font-family:"Liberation Mono","Courier New",monospace}
.sub{color:#555;margin:0 0 6px}
.verdict{display:inline-block;padding:1px 8px;border-radius:3px;color:#fff;font-weight:bold}
.verdict.ok{background:#2e7d32}.verdict.bad{background:#b00020}.verdict.error{background:#616161}
table.counts{border-collapse:collapse;margin:4px 0}
table.counts th,table.counts td{padding:1px 8px 1px 0;text-align:left;font-weight:normal}
table.counts th{color:#555}
.legend{display:flex;flex-wrap:wrap;gap:4px 14px;margin:6px 0;padding:0;list-style:none}
.legend li{display:flex;align-items:center;gap:5px}
.legend .sw{display:inline-block;width:12px;height:12px;border:1px solid #777}
.grids{display:flex;flex-wrap:wrap;gap:10px 22px;align-items:flex-start}
.grid{position:relative;break-inside:avoid}
table.g{border-collapse:separate;border-spacing:2px;table-layout:fixed}
table.g>*>tr>th{font-size:11px;font-weight:normal;color:#333;padding:0 3px;white-space:nowrap}
table.g>thead>tr>th{width:40px;max-width:40px;padding:0;font-size:10px;text-align:center;overflow:hidden}
table.g>tbody>tr>th{text-align:right;width:58px}
table.g>thead>tr>th.corner{width:58px;max-width:58px;padding:0 3px;color:#777;text-align:right}
td.c{width:40px;min-width:40px;max-width:40px;height:24px;padding:0;text-align:center;vertical-align:middle;
  font-size:11px;line-height:24px;overflow:hidden;white-space:nowrap}
td.c summary{display:block;list-style:none;cursor:pointer;line-height:24px;font-weight:bold}
td.c summary::-webkit-details-marker{display:none}
td.c summary:focus-visible{outline:2px solid #000;outline-offset:-2px}
td.none{background:#f4f4f4}
td.regression,.sw.regression,tr.regression .sw{background:#b71c1c;color:#fff}
td.new-failure,.sw.new-failure,tr.new-failure .sw{background:#e65100;color:#fff}
td.failed,.sw.failed,tr.failed .sw{background:#d50000;color:#fff}
td.known,.sw.known,tr.known .sw{background:#fbc02d;color:#000}
td.not-run,.sw.not-run,tr.not-run .sw{background:#9e9e9e;color:#000}
td.fixed,.sw.fixed,tr.fixed .sw{background:#1e88e5;color:#fff}
td.passed,.sw.passed,tr.passed .sw{background:#a5d6a7;color:#1b3d1e}
.pop{position:absolute;left:0;top:100%;z-index:2;background:#fff;color:#1a1a1a;border:1px solid #777;
  box-shadow:0 3px 10px rgba(0,0,0,.3);padding:6px 8px;width:max-content;max-width:92vw;max-height:60vh;
  overflow:auto;text-align:left;font-weight:normal;white-space:normal;line-height:1.35;font-size:12px}
table.list{border-collapse:collapse;font-size:12px}
table.list td,table.list th{padding:1px 10px 1px 0;text-align:left;vertical-align:top;font-weight:normal}
table.list th{color:#555}
table.list code{white-space:nowrap}
table.list .sw{display:inline-block;width:10px;height:10px;margin-right:4px;border:1px solid #777}
.more{color:#555;font-style:italic}
.print-only{display:none}
@media print{
  body{margin:0;font-size:10pt}
  *{-webkit-print-color-adjust:exact;print-color-adjust:exact}
  details>.pop{display:none}
  .print-only{display:block}
  .grid{page-break-inside:avoid}
  h2{page-break-after:avoid}
}
)";

std::string Count(size_t value) {
    return std::to_string(value);
}

// A known failure still counts as failing here, although the baseline expects it; a block that did
// not run does not. TCell::Failures and the choice of listed blocks both rest on this.
bool Failing(THtmlTone tone) {
    return tone == THtmlTone::Regression || tone == THtmlTone::NewFailure || tone == THtmlTone::Failed ||
           tone == THtmlTone::Known;
}

// A block that a failing or fixed cell lists.
bool ListedTone(THtmlTone tone) {
    return Failing(tone) || tone == THtmlTone::Fixed;
}

// The block is held by value, so an entry does not depend on how long ForEachBlock keeps its
// argument. The verdict's tone is kept too, for the row's colour and the print order.
struct TListed {
    size_t Program = 0; // its index in the record
    TBlockRecord Block;
    THtmlTone Tone = THtmlTone::Passed;
};

// One square of a grid, also used for the blocks that fit no grid. Add is the only method that
// changes it, which keeps the sum of Tones equal to Blocks and Listed no longer than ListedCount.
struct TCell {
    std::array<size_t, ToneCount> Tones{};
    size_t Blocks = 0;
    size_t ListedCount = 0; // the blocks it lists, those kept and those left out
    std::vector<TListed> Listed;

    // The first tone with a count wins, as the tones run from worst to best: a cell with 2 known
    // failures and 30 passed blocks is coloured as known. An empty cell counts as passed.
    THtmlTone Worst() const {
        for (size_t i = 0; i < ToneCount; ++i) {
            if (Tones[i] > 0) {
                return static_cast<THtmlTone>(i);
            }
        }
        return THtmlTone::Passed;
    }
    // Sums the failing tones only: 1 regression, 2 known failures and 4 fixed blocks give 3.
    size_t Failures() const {
        size_t n = 0;
        for (size_t i = 0; i < ToneCount; ++i) {
            n += Failing(static_cast<THtmlTone>(i)) ? Tones[i] : 0;
        }
        return n;
    }
    void Add(size_t program, const TBlockRecord& block) {
        const THtmlTone tone = HtmlToneOf(block.Verdict, block.Class);
        ++Tones[static_cast<size_t>(tone)];
        ++Blocks;
        if (ListedTone(tone)) {
            // Counts first and compares afterwards, so exactly HtmlListedPerCell blocks are kept
            // while ListedCount goes on rising. List turns the difference into its "and ... more"
            // line, and the cap bounds the size of the page.
            if (++ListedCount <= HtmlListedPerCell) {
                Listed.push_back({program, block, tone});
            }
        }
    }
};

// An operator's grid: (compiler, family, operator's index in the table, Boolean) -> (kind1, kind2) -> cell.
using TGridKey = std::tuple<std::string, std::string, size_t, bool>;
using TGrid = std::map<std::pair<size_t, size_t>, TCell>;

// The index, not the text, becomes the map key, so rows and columns appear in the order of the
// OperandKinds table instead of alphabetically. A text outside the table gives nothing, which
// sends the block to the unkeyed cell.
std::optional<size_t> KindIndex(std::string_view text) {
    for (size_t i = 0; i < OperandKinds.size(); ++i) {
        if (OperandKinds[i].Text == text) {
            return i;
        }
    }
    return std::nullopt;
}

// Works like KindIndex: the index orders the grids within a section by the operator table, and
// nothing is returned for a text that the table lacks.
std::optional<size_t> OperatorIndex(std::string_view text) {
    for (size_t i = 0; i < ComparisonOperators.size(); ++i) {
        if (ComparisonOperators[i].Text == text) {
            return i;
        }
    }
    return std::nullopt;
}

// An unknown family gives an empty text, which SectionTitle takes as a sign to show the compiler
// alone.
std::string FamilyWords(std::string_view family) {
    return family == "Core14"    ? "standard 14-bit core"
           : family == "Core14e" ? "enhanced 14-bit core"
           : family == "Core16"  ? "18F"
                                 : "";
}

// Returns text that is already escaped, so Grids puts it into the heading as it is.
std::string SectionTitle(const std::string& compiler, const std::string& family) {
    if (compiler == "none") {
        return "No compiler";
    }
    const std::string words = FamilyWords(family);
    return HtmlText(compiler) + (words.empty() ? "" : ", " + words);
}

// The names the programs' rerun programs have in a rerun folder, in the record's order ("" for none).
std::vector<std::string> RerunNames(const TReportRecord& record) {
    // Every program adds a path, even an empty one, so that the positions match the record's and
    // List can use one index for both.
    std::vector<std::string> paths;
    for (const TProgramRecord& program : record.Programs) {
        paths.push_back(program.Program);
    }
    std::vector<std::string> names;
    try {
        names = RerunFileNames(paths);
    } catch (const TUserError&) {
        // Two programs that could not share a rerun folder: each keeps its own name.
        names.clear();
        // Starts again from an empty list and still adds one name per program, keeping the
        // positions aligned.
        for (const std::string& path : paths) {
            names.push_back(FileNameOf(path));
        }
    }
    // Runs last, over whichever names were chosen, so that a program without a path shows a blank
    // instead of a made-up name.
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty()) {
            names[i].clear();
        }
    }
    return names;
}

// Holds the state of one page. It keeps references to the record and the sink, so both must
// outlive it, and its sums are never reset, so Write is meant to be called once per object.
class TPage {
public:
    TPage(const TReportRecord& record, const TReportSink& out) : record_(record), out_(out) {}

    void Write() {
        // Must come first: the sections below read the totals, grids and rerun names that it
        // fills. The other calls follow the order of the page, since the sink receives the text as
        // it is made.
        Gather();
        Head();
        Summary();
        Legend();
        Programs();
        Grids();
        Unkeyed();
        PrintList();
        out_("</body>\n</html>\n");
    }

private:
    void Gather() {
        rerun_ = RerunNames(record_);
        for (size_t p = 0; p < record_.Programs.size(); ++p) {
            const TProgramRecord& program = record_.Programs[p];
            ForEachBlock(program, [&](const TBlockRecord& block) {
                const THtmlTone tone = HtmlToneOf(block.Verdict, block.Class);
                // The same tone is worked out again in TCell::Add; these page totals feed Summary,
                // the cell's own feed its colour and counts.
                ++tones_[static_cast<size_t>(tone)];
                ++verdicts_[static_cast<size_t>(block.Verdict)];
                ++blocks_;
                // A single block with a baseline class is enough to switch the whole summary to
                // baseline wording.
                classified_ = classified_ || block.Class != TBaselineClass::None;
                const TComparisonKey& k = block.Key;
                const auto kind1 = KindIndex(k.Kind1);
                const auto kind2 = KindIndex(k.Kind2);
                const auto op = OperatorIndex(k.Operator);
                // All three must be found in the tables, since each one is part of a grid's or a
                // cell's key; otherwise the block is still counted, in the cell that Unkeyed
                // shows.
                if (kind1 && kind2 && op) {
                    // The first block of a combination creates its grid and cell. The map's key
                    // order later puts the grids of one compiler and family next to each other,
                    // which Grids needs for its headings.
                    grids_[{k.Compiler, k.Family, *op, k.Boolean}][{*kind1, *kind2}].Add(p, block);
                } else {
                    unkeyed_.Add(p, block);
                }
            });
        }
    }

    void Head() {
        std::string title = HtmlText(record_.Command.empty() ? "comparison-gen" : record_.Command);
        if (!record_.Campaign.empty()) {
            title += ": " + HtmlText(record_.Campaign);
        }
        // The style sheet goes in unescaped, as markup characters such as ">" are part of its
        // selectors, whereas the title has been escaped above.
        out_("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
             title + "</title>\n<style>" + std::string(Style) + "</style>\n</head>\n<body>\n");
    }

    void Summary() {
        size_t regressions = tones_[static_cast<size_t>(THtmlTone::Regression)];
        size_t fresh = tones_[static_cast<size_t>(THtmlTone::NewFailure)];
        std::string verdict;
        std::string kind;
        // The verdict follows the recorded exit code and not the counts, so the page agrees with
        // the command's own result. 0 is passed, 1 is failed, and any other value is shown as an
        // incomplete run.
        if (record_.ExitCode == 0) {
            verdict = classified_ ? "passed: no regression, no new failure" : "passed";
            kind = "ok";
        } else if (record_.ExitCode == 1) {
            verdict = classified_ ? "failed: " + CountOf(regressions, "regression", "regressions") + ", " +
                                        CountOf(fresh, "new failure", "new failures")
                                  : "failed";
            kind = "bad";
        } else {
            verdict = "not complete (exit status " + std::to_string(record_.ExitCode) + ")";
            kind = "error";
        }
        // The verdict is plain text and is escaped here; `sub` below is built as markup, with its
        // texts escaped one by one.
        std::string text = "<h1>" + HtmlText(record_.Command.empty() ? "comparison-gen" : record_.Command) +
                           " <span class=\"verdict " + kind + "\">" + HtmlText(verdict) + "</span></h1>\n";
        std::string sub;
        if (!record_.Campaign.empty()) {
            sub += "campaign <code>" + HtmlText(record_.Campaign) + "</code> (" +
                   CountOf(record_.CampaignPrograms, "program", "programs") + ")";
        }
        // Zero shards means the run was not split, and nothing is shown. Shard 2 of 5 reads "shard
        // 2/5", after a comma when a campaign stands before it.
        if (record_.Shards > 0) {
            sub += (sub.empty() ? "" : ", ") + std::string("shard ") + Count(record_.Shard) + "/" +
                   Count(record_.Shards);
        }
        if (!sub.empty()) {
            text += "<p class=\"sub\">" + sub + "</p>\n";
        }
        // Counted by the outcome's text. Reading an outcome that no program has adds it with a
        // count of 0, so the table below needs no check, but its words must match the record's
        // exactly.
        std::map<std::string, size_t> outcomes;
        for (const TProgramRecord& program : record_.Programs) {
            ++outcomes[program.Outcome];
        }
        const auto verdictCount = [&](TBlockVerdict v) { return Count(verdicts_[static_cast<size_t>(v)]); };
        text +=
            "<table class=\"counts\">\n<tr><th>programs</th><td>" + Count(record_.Programs.size()) +
            "</td><td>" + Count(outcomes["passed"]) + " passed, " + Count(outcomes["failed"]) + " failed, " +
            Count(outcomes["not compiled"]) + " not compiled, " + Count(outcomes["not run"]) + " not run, " +
            Count(outcomes["interrupted"] + outcomes["not started"]) +
            " interrupted or not started</td></tr>\n<tr><th>blocks</th><td>" + Count(blocks_) + "</td><td>" +
            verdictCount(TBlockVerdict::Passed) + " passed, " + verdictCount(TBlockVerdict::Failed) +
            " failed, " + verdictCount(TBlockVerdict::DidNotReport) + " did not report, " +
            verdictCount(TBlockVerdict::Error) + " errors, " + verdictCount(TBlockVerdict::NotStarted) +
            " not started</td></tr>\n";
        // Left out without a baseline, where these counts would all be 0 and could be misread as a
        // clean comparison.
        if (classified_) {
            const auto tone = [&](THtmlTone t) { return tones_[static_cast<size_t>(t)]; };
            text += "<tr><th>against the baseline</th><td></td><td>" +
                    CountOf(regressions, "regression", "regressions") + ", " +
                    CountOf(fresh, "new failure", "new failures") + ", " +
                    CountOf(tone(THtmlTone::Known), "known failure", "known failures") + ", " +
                    Count(tone(THtmlTone::Fixed)) + " fixed</td></tr>\n";
        }
        out_(text + "</table>\n");
    }

    void Legend() {
        std::string text = "<ul class=\"legend\">\n";
        // Lists every tone, including those that no block of this page has, so the key to the
        // colours is the same on each page.
        for (size_t i = 0; i < ToneCount; ++i) {
            text += "<li><span class=\"sw " + std::string(ToneClasses[i]) + "\"></span><b>" +
                    std::string(ToneWords[i]) + "</b> " + std::string(ToneMeanings[i]) + "</li>\n";
        }
        out_(text + "<li>a cell: failing/all blocks, the colour of its worst; click to list</li>\n</ul>\n");
    }

    // The programs that did not run, with why.
    void Programs() {
        std::string text;
        size_t shown = 0;
        size_t more = 0;
        for (const TProgramRecord& program : record_.Programs) {
            // A program is chosen by its error text, not by its outcome; one without an error is
            // skipped even if it did not pass.
            if (program.Error.empty()) {
                continue;
            }
            // Shares the cap of the cells. With three more errors than the cap, `shown` ends at
            // the cap plus 3 and `more` at 3, so a zero `shown` still means that there was no
            // error at all.
            if (++shown > HtmlListedPerCell) {
                ++more;
                continue;
            }
            text += "<tr><td><code>" + HtmlText(program.Program) + "</code></td><td>" +
                    HtmlText(program.Outcome) + "</td><td>" + HtmlText(program.Error) + "</td></tr>\n";
        }
        if (shown == 0) {
            return;
        }
        out_("<h2>Programs that did not run</h2>\n<table class=\"list\">\n" + text + "</table>\n" +
             (more > 0 ? "<p class=\"more\">and " + CountOf(more, "program", "programs") + " more</p>\n"
                       : ""));
    }

    void Grids() {
        std::string section;
        for (const auto& [key, grid] : grids_) {
            const auto& [compiler, family, op, boolean] = key;
            const std::string title = SectionTitle(compiler, family);
            // A heading is written only when the title changes, which works because the sorted
            // keys keep equal compilers and families together. Each new section first closes the
            // container of the one before it.
            if (title != section) {
                out_(std::string(section.empty() ? "" : "</div>\n") + "<h2>" + title +
                     "</h2>\n<div class=\"grids\">\n");
                section = title;
            }
            Grid(ComparisonOperators[op].Text, boolean, grid);
        }
        // Closes the last section's container, which no later heading will close; without any grid
        // nothing was opened.
        if (!section.empty()) {
            out_("</div>\n");
        }
    }

    void Grid(std::string_view op, bool boolean, const TGrid& grid) {
        std::vector<size_t> rows;
        std::vector<size_t> columns;
        // Only kinds that occur in this grid get a row or a column. Pairs (2,5), (2,7) and (4,5)
        // give rows 2 and 4 and columns 5 and 7, and the square (4,7) stays blank.
        for (const auto& [kinds, cell] : grid) {
            rows.push_back(kinds.first);
            columns.push_back(kinds.second);
        }
        for (auto* list : {&rows, &columns}) {
            // std::unique drops only neighbouring duplicates, so the sort has to come first; it
            // also sets the order of the table.
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        const std::string opText = HtmlText(op);
        std::string text = "<div class=\"grid\">\n<h3><b>operand 1 " + opText + " operand 2</b>" +
                           (boolean ? " (Boolean form)" : "") +
                           "</h3>\n<table class=\"g\">\n<thead><tr><th " + "class=\"corner\">1 " + opText +
                           " 2</th>";
        for (const size_t column : columns) {
            text += "<th>" + HtmlText(OperandKinds[column].Text) + "</th>";
        }
        text += "</tr></thead>\n<tbody>\n";
        for (const size_t row : rows) {
            text += "<tr><th>" + HtmlText(OperandKinds[row].Text) + "</th>";
            for (const size_t column : columns) {
                // Looked up with find, so that a pair without blocks stays absent and is drawn as
                // an empty square instead of a passed one.
                const auto found = grid.find({row, column});
                if (found == grid.end()) {
                    text += "<td class=\"c none\"></td>";
                    continue;
                }
                // Passes the operator unescaped, because Cell escapes the whole name; using opText
                // here would escape it twice.
                text += Cell(std::string(OperandKinds[row].Text) + " " + std::string(op) + " " +
                                 std::string(OperandKinds[column].Text) + (boolean ? " (Boolean)" : ""),
                             found->second);
            }
            text += "</tr>\n";
        }
        out_(text + "</tbody>\n</table>\n</div>\n");
    }

    // One cell: its tone, its counts, and the blocks it lists behind a <details>.
    std::string Cell(const std::string& name, const TCell& cell) {
        const THtmlTone worst = cell.Worst();
        const size_t failures = cell.Failures();
        std::string breakdown;
        // Goes through the tones from worst to best and skips those without blocks, for example "1
        // regression, 2 known failure, 9 passed".
        for (size_t i = 0; i < ToneCount; ++i) {
            if (cell.Tones[i] > 0) {
                breakdown +=
                    (breakdown.empty() ? "" : ", ") + Count(cell.Tones[i]) + " " + std::string(ToneWords[i]);
            }
        }
        const std::string title =
            HtmlText(name + ": " + CountOf(cell.Blocks, "block", "blocks") + ": " + breakdown);
        // With 3 failures among 12 blocks the cell reads "3/12"; without failures it reads "12",
        // also when some of the blocks are fixed.
        const std::string counts =
            failures > 0 ? Count(failures) + "/" + Count(cell.Blocks) : Count(cell.Blocks);
        std::string text = "<td class=\"c " + std::string(ToneClasses[static_cast<size_t>(worst)]) +
                           "\" title=\"" + title + "\">";
        // Only failing and fixed blocks are listed, so a cell of passed or not-run blocks has
        // nothing to open and stays a plain square.
        if (cell.Listed.empty()) {
            return text + counts + "</td>";
        }
        return text + "<details><summary>" + counts + "</summary><div class=\"pop\"><b>" + title + "</b>\n" +
               List(cell.Listed, cell.ListedCount) + "</div></details></td>";
    }

    // Serves both the pop-up of a cell and the printed list. `count` is the number of blocks
    // before the cap, which may be larger than the number of rows given.
    std::string List(const std::vector<TListed>& listed, size_t count) {
        std::string text = "<table class=\"list\">\n<tr><th>verdict</th><th>comparison</th><th>program</th>"
                           "<th>block</th><th>rerun program</th><th>reported</th></tr>\n";
        for (const TListed& item : listed) {
            // The index kept in TListed leads to the program's record here and to its rerun name
            // in rerun_ below.
            const TProgramRecord& program = record_.Programs[item.Program];
            const TBlockRecord& block = item.Block;
            // Shown as the program and the block's line, such as "test.bas:120"; without a program
            // path the line number would point nowhere, so the field is left blank.
            const std::string where =
                program.Program.empty() ? "" : program.Program + ":" + std::to_string(block.Line);
            text +=
                "<tr class=\"" + std::string(ToneClasses[static_cast<size_t>(item.Tone)]) +
                "\"><td><span class=\"sw\"></span>" + std::string(ToneWords[static_cast<size_t>(item.Tone)]) +
                "</td><td><code>" + HtmlText(block.Relation) + "</code></td><td><code>" + HtmlText(where) +
                "</code></td><td>block " + Count(block.Number) + "</td><td><code>" +
                HtmlText(rerun_[item.Program]) + "</code></td><td>" +
                HtmlText(block.Capture.empty() ? block.Message : block.Message + " (" + block.Capture + ")") +
                "</td></tr>\n";
        }
        text += "</table>\n";
        // With 50 rows given and a count of 64, this says that 14 more blocks were left out.
        if (count > listed.size()) {
            text += "<p class=\"more\">and " + CountOf(count - listed.size(), "more block", "more blocks") +
                    " (the JSON report holds every one)</p>\n";
        }
        return text;
    }

    // The blocks that name no kinds or operator (a check without its program): their counts and what failed.
    void Unkeyed() {
        if (unkeyed_.Blocks == 0) {
            return;
        }
        // Reuses Cell inside a table of one square, so these results get the same colour, counts
        // and list as a grid's cell.
        out_("<h2>Results read without their program</h2>\n<div class=\"grids\"><div class=\"grid\"><table "
             "class=\"g\"><tbody><tr><th>results</th>" +
             Cell("results", unkeyed_) + "</tr></tbody></table></div></div>\n");
    }

    // In print, where no <details> opens: every cell's listed blocks after the grids.
    void PrintList() {
        // Collects only the blocks that the cells kept, but adds up their full counts, so the note
        // at the end of the printed list covers what the caps left out.
        std::vector<TListed> all;
        size_t count = 0;
        for (const auto& [key, grid] : grids_) {
            for (const auto& [kinds, cell] : grid) {
                all.insert(all.end(), cell.Listed.begin(), cell.Listed.end());
                count += cell.ListedCount;
            }
        }
        all.insert(all.end(), unkeyed_.Listed.begin(), unkeyed_.Listed.end());
        count += unkeyed_.ListedCount;
        if (all.empty()) {
            return;
        }
        // Worst tones come first, then the record's program order, then the block number, so the
        // printed list does not follow the grids.
        std::stable_sort(all.begin(), all.end(), [](const TListed& a, const TListed& b) {
            return std::tie(a.Tone, a.Program, a.Block.Number) < std::tie(b.Tone, b.Program, b.Block.Number);
        });
        // The style sheet hides this part on screen and hides the pop-ups in print, so each medium
        // shows the listed blocks once.
        out_("<div class=\"print-only\">\n<h2>Failing and fixed comparisons</h2>\n" + List(all, count) +
             "</div>\n");
    }

    const TReportRecord& record_;
    const TReportSink& out_;
    // Parallel to record_.Programs: the same index gives a program and its rerun name.
    std::vector<std::string> rerun_;
    // Ordered maps, because both the sections of the page and the grids within them follow the key
    // order.
    std::map<TGridKey, TGrid> grids_;
    TCell unkeyed_;
    std::array<size_t, ToneCount> tones_{};
    // Indexed by the numeric value of TBlockVerdict, so the size must cover every verdict.
    std::array<size_t, 5> verdicts_{};
    size_t blocks_ = 0;
    bool classified_ = false;
};

} // namespace

THtmlTone HtmlToneOf(TBlockVerdict verdict, TBaselineClass baselineClass) {
    // The baseline class comes first, as it says more than the verdict: a failed block classed as
    // Known gets the known tone, while the same verdict without a class gets the plain failed one.
    switch (baselineClass) {
    case TBaselineClass::Regression:
        return THtmlTone::Regression;
    case TBaselineClass::NewFailure:
        return THtmlTone::NewFailure;
    case TBaselineClass::Known:
        return THtmlTone::Known;
    case TBaselineClass::Fixed:
        return THtmlTone::Fixed;
    // Without a class, or with an unchanged result, the verdict alone decides below.
    case TBaselineClass::None:
    case TBaselineClass::Unchanged:
        break;
    }
    switch (verdict) {
    case TBlockVerdict::Passed:
        return THtmlTone::Passed;
    case TBlockVerdict::Failed:
    // A block that stayed silent is treated as a failure, not as one that did not run.
    case TBlockVerdict::DidNotReport:
        return THtmlTone::Failed;
    case TBlockVerdict::Error:
    case TBlockVerdict::NotStarted:
        break;
    }
    // Reached for errors and blocks that were not started. Neither switch has a default, so a
    // compiler can warn when an enumerator is added and not handled.
    return THtmlTone::NotRun;
}

std::string_view HtmlToneClass(THtmlTone tone) {
    return ToneClasses[static_cast<size_t>(tone)];
}

// Texts from the record go through here once before they join the markup; a text that has already
// been escaped must not be passed again.
std::string HtmlText(std::string_view text) {
    return MarkupText(text, false);
}

void WriteHtmlReport(const TReportRecord& record, const TReportSink& out) {
    // The temporary page lives until Write returns, so the references it holds stay valid
    // throughout. The sink is called several times, and only all pieces in order make a complete
    // page.
    TPage(record, out).Write();
}
