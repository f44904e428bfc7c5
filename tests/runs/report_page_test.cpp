// The HTML page of a campaign drawn by a real browser: the boundary campaign for a standard 14-bit core
// device (1572 programs) with three blocks made wrong by the stand-in compiler
// (tools/standin_compiler.cpp,
// --wrong-branch) and run on the simulator, checked by `check --campaign --format html`; the page shot by
// headless Chromium at 1366x768 and its colours counted with ImageMagick: the three failing cells red, every
// other cell green, all 384 on the first screen. Slow (a browser, and the captures of 1572 programs): one
// test.
//
// The three faulty programs run on the simulator; every other program's capture is what a correct device
// sends (as `expect` writes it), which is what the stand-in compiler's correct programs send on the
// simulator, without simulating 1569 programs more (20 minutes of the sanitized build on a busy machine).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "campaign.h"
#include "check_files.h"
#include "comparison_gen.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

const std::string Standin = STANDIN_COMPILER;
const std::string Chromium = CG_CHROMIUM;

// The cells' size and the tones' colours, as report_html.cpp draws them.
constexpr int CellWidth = 40;
constexpr int CellHeight = 24;
const std::string Red = "#D50000";   // failed
const std::string Green = "#A5D6A7"; // passed

struct TBlob {
    int Width = 0;
    int Height = 0;
    int X = 0;
    int Y = 0;

    bool CellSized() const { return Width == CellWidth && Height == CellHeight; }
    bool Inside(const TBlob& other) const {
        return X >= other.X && Y >= other.Y && X + Width <= other.X + other.Width &&
               Y + Height <= other.Y + other.Height;
    }
};

// The connected areas of exactly `colour` in the picture at `png`, by ImageMagick's connected components.
std::vector<TBlob> Blobs(const std::string& png, const std::string& colour) {
    const TProcessResult found =
        RunProcess("/bin/sh", {"-c",
                               "convert \"$1\" -fill black +opaque \"$2\" -fill white -opaque \"$2\" "
                               "-define connected-components:verbose=true -connected-components 4 null:",
                               "sh", png, colour});
    EXPECT_EQ(found.ExitCode, 0) << found.Err;
    // Rows such as "  3: 40x24+410+232 429.5,243.5 960 srgb(255,255,255)"; the black rest is another colour.
    std::vector<TBlob> blobs;
    std::istringstream rows(found.Out);
    std::string row;
    while (std::getline(rows, row)) {
        if (row.find("(255)") == std::string::npos && row.find("(255,255,255)") == std::string::npos) {
            continue;
        }
        std::istringstream fields(row);
        std::string id;
        TBlob blob;
        char x = 0;
        char plus1 = 0;
        char plus2 = 0;
        fields >> id >> blob.Width >> x >> blob.Height >> plus1 >> blob.X >> plus2 >> blob.Y;
        blobs.push_back(blob);
    }
    return blobs;
}

// The cell-sized blobs, and the others that are not within one of them (a glyph's inside is).
std::pair<std::vector<TBlob>, std::vector<TBlob>> CellsAndOthers(const std::vector<TBlob>& blobs) {
    std::vector<TBlob> cells;
    std::vector<TBlob> others;
    for (const TBlob& blob : blobs) {
        (blob.CellSized() ? cells : others).push_back(blob);
    }
    std::erase_if(others, [&](const TBlob& blob) {
        return std::any_of(cells.begin(), cells.end(), [&](const TBlob& cell) { return blob.Inside(cell); });
    });
    return {cells, others};
}

TEST(ReportPage, TheBoundaryCampaignsThreeFaultsAreThreeRedCellsInTheBrowser) {
    ASSERT_FALSE(Chromium.empty()) << "Debian's chromium is needed (scripts/install-deps.sh test)";
    const TTempFolder folder;
    const std::string campaign = folder / "core14";
    const TProcessResult made = Gen({"--matrix", campaign, "--values", "boundaries", "--max-blocks", "100",
                                     "--set", "Vesmar=1", "--set", "Core14=1"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;

    // One block on the wrong branch in each of three programs of three cells: sbyte < byte, word >= sword,
    // float <> dword.
    const std::map<std::string, std::string> faults = {
        {"sbyte_lt_byte", "17"}, {"word_ge_sword-2", "5"}, {"float_ne_dword-3", "40"}};
    // What a correct device sends, as `expect` writes it, for every program (made here: 1572 processes of
    // the sanitized build would take minutes).
    const std::string captures = folder / "captures";
    ASSERT_EQ(RunProcess("/bin/mkdir", {captures}).ExitCode, 0);
    for (const std::string& file : CampaignPrograms(campaign)) {
        std::string sent;
        const TCheckProgram program = LoadCheckProgram(campaign + "/" + file);
        for (const TProgramBlock& block : program.Blocks()) {
            sent += ExpectedLine(block);
        }
        WriteFileBytes(captures + "/" + file.substr(0, file.size() - 4) + ".log", sent);
    }
    for (const auto& [name, block] : faults) {
        const std::string program = campaign + "/" + name + ".bas";
        const TProcessResult ran = Gen({"run", program, "--simulate", "--compile",
                                        "'" + Standin + "' --wrong-branch " + block + " {program} {hex}"});
        ASSERT_EQ(ran.ExitCode, 1) << ran.Out << ran.Err;
        WriteFileBytes(captures + "/" + name + ".log", ReadFileBytes(campaign + "/" + name + ".capture.log"));
    }
    const std::string page = folder / "page.html";
    const TProcessResult checked = RunProcess(
        "/bin/sh", {"-c", "\"$1\" check --campaign \"$2\" \"$3\"/*.log --format html --report \"$4\"", "sh",
                    COMPARISON_GEN, campaign, captures, page});
    ASSERT_EQ(checked.ExitCode, 1) << checked.Out.substr(0, 4000) << checked.Err;
    EXPECT_NE(checked.Out.find("1572 programs: 1569 passed, 3 failed"), std::string::npos) << checked.Out;
    const std::string html = ReadFileBytes(page);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    size_t failedCells = 0;
    for (size_t at = html.find("<td class=\"c failed\""); at != std::string::npos;
         at = html.find("<td class=\"c failed\"", at + 1)) {
        ++failedCells;
    }
    EXPECT_EQ(failedCells, 3U);
    for (const char* cell : {"sbyte &lt; byte: ", "word &gt;= sword: ", "float &lt;&gt; dword: "}) {
        EXPECT_NE(html.find("<td class=\"c failed\" title=\"" + std::string(cell)), std::string::npos)
            << cell;
    }

    // Drawn by Chromium at 1366x768, in a profile of its own; as root in CI, hence --no-sandbox.
    const std::string shot = folder / "page.png";
    const TProcessResult drawn =
        RunProcess(Chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                              "--user-data-dir=" + (folder / "profile"), "--window-size=1366,768",
                              "--screenshot=" + shot, "file://" + page});
    ASSERT_EQ(drawn.ExitCode, 0) << drawn.Err;
    ASSERT_FALSE(ReadFileBytes(shot).empty()) << drawn.Err;

    // Three cells red, the 381 others green: every cell on the first screen, and nothing else red but the
    // legend's one swatch.
    const auto [red, notCells] = CellsAndOthers(Blobs(shot, Red));
    EXPECT_EQ(red.size(), 3U);
    ASSERT_EQ(notCells.size(), 1U);
    EXPECT_LE(notCells[0].Width, 12);
    EXPECT_LE(notCells[0].Height, 12);
    EXPECT_EQ(CellsAndOthers(Blobs(shot, Green)).first.size(), 381U);
    // Which cells: the grids stand three to a row (=, <>, < above >, <=, >=), each 8 by 8 in the kinds' order
    // (byte, word, dword, float, sbyte, sword, sdword, constant), so the cells' distinct places are 24
    // columns and 16 rows of the screen.
    std::vector<TBlob> cells = CellsAndOthers(Blobs(shot, Green)).first;
    cells.insert(cells.end(), red.begin(), red.end());
    std::vector<int> xs;
    std::vector<int> ys;
    for (const TBlob& cell : cells) {
        xs.push_back(cell.X);
        ys.push_back(cell.Y);
    }
    for (auto* places : {&xs, &ys}) {
        std::sort(places->begin(), places->end());
        places->erase(std::unique(places->begin(), places->end()), places->end());
    }
    ASSERT_EQ(xs.size(), 24U);
    ASSERT_EQ(ys.size(), 16U);
    std::vector<std::pair<long, long>> places;
    for (const TBlob& cell : red) {
        places.emplace_back(std::find(xs.begin(), xs.end(), cell.X) - xs.begin(),
                            std::find(ys.begin(), ys.end(), cell.Y) - ys.begin());
    }
    std::sort(places.begin(), places.end());
    // float <> dword: grid 2 of row 1, row float, column dword; sbyte < byte: grid 3 of row 1; word >= sword:
    // grid 3 of row 2.
    const std::vector<std::pair<long, long>> expectedPlaces = {{8 + 2, 3}, {16 + 0, 4}, {16 + 5, 8 + 1}};
    EXPECT_EQ(places, expectedPlaces);
}

} // namespace
