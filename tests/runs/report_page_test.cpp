// The HTML page of a campaign drawn by a real browser: the boundary campaign for a standard 14-bit core
// device (1572 programs) with three blocks made wrong by the stand-in compiler
// (tests/runs/standin_compiler.cpp,
// --wrong-branch) and run on the simulator, checked by `check --campaign --format html`; the page shot by
// headless Chromium at 1366x768 and its colours counted with ImageMagick: the three failing cells red, every
// other cell green, all 384 on the first screen. Slow (a browser, and the captures of 1572 programs): one
// test.
//
// The three faulty programs run on the simulator; every other program's capture is what a correct device
// sends (`expect`), which is what the stand-in compiler's correct programs send on the simulator, without
// simulating 1569 programs more.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "comparison_gen.h"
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
};

// The connected areas of exactly `colour` in the picture at `png`, by ImageMagick's connected components.
std::vector<TBlob> Blobs(const std::string& png, const std::string& colour) {
    const TProcessResult found =
        RunProcess("/bin/sh", {"-c",
                               "convert \"$1\" -fill black +opaque \"$2\" -fill white -opaque \"$2\" "
                               "-define connected-components:verbose=true -connected-components 4 null:",
                               "sh", png, colour});
    EXPECT_EQ(found.ExitCode, 0) << found.Err;
    // Rows such as "  3: 40x24+410+232 429.5,243.5 960 gray(255)"; the black background is another colour.
    std::vector<TBlob> blobs;
    std::istringstream rows(found.Out);
    std::string row;
    while (std::getline(rows, row)) {
        if (row.find("(255)") == std::string::npos && row.find("(255,255,255)") == std::string::npos) {
            continue;
        }
        std::istringstream fields(row);
        std::string id, box;
        fields >> id >> box;
        TBlob blob;
        char x = 0;
        std::istringstream size(box);
        size >> blob.Width >> x >> blob.Height;
        blobs.push_back(blob);
    }
    return blobs;
}

size_t CellSized(const std::vector<TBlob>& blobs) {
    size_t count = 0;
    for (const TBlob& blob : blobs) {
        count += blob.Width == CellWidth && blob.Height == CellHeight ? 1 : 0;
    }
    return count;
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
    const std::string captures = folder / "captures";
    const TProcessResult expected = RunProcess(
        "/bin/sh", {"-c",
                    "mkdir \"$3\" && for p in \"$2\"/*.bas; do n=${p##*/}; \"$1\" expect \"$p\" -o "
                    "\"$3/${n%.bas}.log\" || exit 1; done",
                    "sh", COMPARISON_GEN, campaign, captures});
    ASSERT_EQ(expected.ExitCode, 0) << expected.Err;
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
    const std::vector<TBlob> red = Blobs(shot, Red);
    EXPECT_EQ(CellSized(red), 3U);
    size_t others = 0;
    for (const TBlob& blob : red) {
        if (!(blob.Width == CellWidth && blob.Height == CellHeight)) {
            ++others;
            EXPECT_LE(blob.Width, 12);
            EXPECT_LE(blob.Height, 12);
        }
    }
    EXPECT_EQ(others, 1U);
    EXPECT_EQ(CellSized(Blobs(shot, Green)), 381U);
}

} // namespace
