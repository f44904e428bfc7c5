// comparison-gen's value plans, parts and warnings, run as a process: --values, --pairs and --max-blocks on
// one program and on a campaign.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "comparison_gen.h"
#include "refused_options.h"
#include "temp_folder.h"

namespace {

// The text of a program before its first block: header, declarations and subroutines up to "Main:".
std::string PreambleOf(const std::string& program) {
    // The colon keeps a "Goto Main" line from matching. CR and LF are part of the search, so a
    // file with bare LF line ends has no preamble here.
    const size_t main = program.find("Main:\r\n");
    // The 7 characters are "Main:" plus CR and LF, so a found preamble is never empty and BlocksOf
    // can take an empty one to mean that the marker is missing.
    return main == std::string::npos ? "" : program.substr(0, main + 7);
}

// The blocks of a program: everything after "Main:" up to the Stop line.
std::string BlocksOf(const std::string& program) {
    const std::string preamble = PreambleOf(program);
    const std::string stop = "    Stop\r\n";
    // The size test comes before the subtraction because the sizes are unsigned: a text shorter
    // than the Stop line would wrap round to a huge position. It also keeps the Stop line from
    // overlapping the preamble.
    if (preamble.empty() || program.size() < preamble.size() + stop.size() ||
        program.compare(program.size() - stop.size(), stop.size(), stop) != 0) {
        // This text holds no "    If ", so a cut-off program counts as 0 blocks and the caller's
        // comparison fails instead of passing on partial text.
        return "(not a complete program)";
    }
    return program.substr(preamble.size(), program.size() - preamble.size() - stop.size());
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". The needles used below cannot overlap themselves, so each If or Stop line counts once.
size_t CountOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// Runs one set of options three ways: refused without a limit, split with one, and whole on the
// enhanced core. The whole program is the reference that the parts' blocks must add up to.
TEST(Parts, AStandardCoreRunIsSplitInsteadOfRefused) {
    TTempFolder folder;
    const TArgs device = {"--set", "Vesmar=1", "--set", "Core14=1"};
    const TProcessResult refused = Gen(With(device, {"-o", folder / "t.bas"}));
    EXPECT_EQ(refused.ExitCode, 1) << "without --max-blocks the refusal stays";
    // The refusal must come before the output file is created, otherwise an empty or partial t.bas
    // would be left here.
    EXPECT_EQ(folder.Entries(), std::set<std::string>{});

    const TProcessResult split = Gen(With(device, {"--max-blocks", "100", "-o", folder / "t.bas"}));
    EXPECT_EQ(split.ExitCode, 0);
    EXPECT_EQ(split.Out, "");
    // 255 blocks at no more than 100 each need 3 parts. The part number goes between the name and
    // the extension, counts from 1, and the message names just the first and last file.
    EXPECT_EQ(split.Err, "sbyte >= sbyte\n255 comparisons written to 3 programs, " + folder / "t-1.bas" +
                             " to " + folder / "t-3.bas" + "\n");
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"t-1.bas", "t-2.bas", "t-3.bas"}));

    // The same run on the enhanced core is not refused: its blocks are the parts' blocks, in order.
    const TProcessResult whole = Gen({"--set", "Vesmar=1", "--set", "Core14e=1"});
    ASSERT_EQ(whole.ExitCode, 0);
    std::string joined;
    // Parts are filled to the limit in turn and the last takes the rest: 100 + 100 + 55 = 255.
    const size_t blocks[] = {100, 100, 55};
    for (int part = 1; part <= 3; ++part) {
        SCOPED_TRACE("part " + std::to_string(part));
        const std::string program = ReadFileBytes(folder / ("t-" + std::to_string(part) + ".bas"));
        // rfind with position 0 can match only at the very start, so this is a "starts with" test
        // and not a search through the program.
        EXPECT_EQ(program.rfind("' Vesmar Comparison test for standard 14-bit core devices\r\n", 0), 0u);
        EXPECT_NE(program.find("    Device = 16F877\r\n    Declare Xtal = 4\r\n"), std::string::npos);
        EXPECT_NE(program.find("    Dim sBytein1 As SByte\r\n    Dim sBytein2 As SByte\r\n"),
                  std::string::npos);
        // The doubled backslash puts a literal \r into the expected Basic text, while the single
        // ones are the real line ends of the generated file.
        EXPECT_NE(program.find("_Yes:\r\n    HRSOut \" Yes\\r\"\r\n    Return\r\n"), std::string::npos);
        EXPECT_EQ(CountOf(BlocksOf(program), "    If "), blocks[part - 1]);
        // Each part has its own preamble and a single Stop, so it can be compiled and run without
        // the others.
        EXPECT_EQ(CountOf(program, "    Stop\r\n"), 1u);
        joined += BlocksOf(program);
    }
    // Compares blocks alone, since the preambles differ with the device. Equality shows that no
    // block is lost, repeated or moved where one part ends and the next begins.
    EXPECT_EQ(joined, BlocksOf(whole.Out));
}

// Covers the limit itself: 255 blocks with a limit of 255 still fit, so the file keeps its plain
// name without a part number.
TEST(Parts, ARunThatFitsIsWrittenWhole) {
    TTempFolder folder;
    const TProcessResult result = Gen({"--max-blocks", "255", "-o", folder / "t.bas"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"t.bas"});
    EXPECT_EQ(ReadFileBytes(folder / "t.bas"), Gen({}).Out);
    EXPECT_EQ(result.Err, "sbyte >= sbyte\n255 comparisons written to " + folder / "t.bas" + "\n");

    // No extension: the part number goes at the end.
    const TProcessResult bare = Gen({"--max-blocks=200", "-o", folder / "prog"});
    EXPECT_EQ(bare.ExitCode, 0);
    // 255 blocks at 200 each make parts of 200 and 55. t.bas is still listed because both runs
    // share the folder.
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"t.bas", "prog-1", "prog-2"}));
}

// Each message is compared with the whole of standard error, so a changed word in the program
// needs a change here. Rows with "@" name a real output path, which would show up in the folder if
// the option were refused too late.
const TRefusedOptions OptionCases[] = {
    {"MaxBlocksWithoutOutput",
     {"--max-blocks", "100"},
     "comparison-gen: --max-blocks needs -o FILE: a run split into parts is written as NAME-1.bas, "
     "NAME-2.bas ... "
     "for -o NAME.bas\n"},
    {"MaxBlocksToStandardOutput",
     {"--max-blocks", "100", "-o", "-"},
     "comparison-gen: --max-blocks needs -o FILE: a run split into parts is written as NAME-1.bas, "
     "NAME-2.bas ... "
     "for -o NAME.bas\n"},
    {"MaxBlocksZero",
     {"--max-blocks", "0", "-o", "@"},
     "comparison-gen: --max-blocks takes a number of blocks above 0, not '0'\n"},
    {"MaxBlocksNotANumber",
     {"--max-blocks", "ten", "-o", "@"},
     "comparison-gen: --max-blocks takes a number of blocks above 0, not 'ten'\n"},
    {"UnknownValues",
     {"--values", "edges"},
     "comparison-gen: --values takes ranges or boundaries, not 'edges'\n"},
    {"UnknownPairs", {"--pairs", "all"}, "comparison-gen: --pairs takes lockstep or every, not 'all'\n"},
    {"BoundariesInLockstep",
     {"--values", "boundaries", "--pairs", "lockstep"},
     "comparison-gen: --values boundaries pairs every value with every other; --pairs lockstep cannot be "
     "used "
     "with it\n"},
    {"EveryPairWithAZeroStep",
     {"--pairs", "every", "--set", "Var2Inc=0"},
     "comparison-gen: Var2Inc: every pair needs a step above 0, not '0'\n"},
};

// Adds nothing to the fixture; it ties the table's row type to the tests, and its name must be the
// same in TEST_P and in the instantiation.
class PlanOptionTest : public ::testing::TestWithParam<TRefusedOptions> {};

TEST_P(PlanOptionTest, IsRefusedBeforeAnythingIsWritten) {
    ExpectRefusedBeforeAnythingIsWritten(GetParam(), "t.bas");
}

// The row's Name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, PlanOptionTest, ::testing::ValuesIn(OptionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Checks the two ways of pairing values beyond lockstep: boundary sets, then every pair of two
// small ranges.
TEST(Plans, BoundariesAndEveryPairOnOneProgram) {
    const TProcessResult boundaries =
        Gen({"--values", "Boundaries", "--set", "Var2Type=byte", "--set", "ComparisonType=<"});
    EXPECT_EQ(boundaries.ExitCode, 0);
    // Both kinds have 8 boundary values, and each value meets each other one: 8 * 8 = 64 blocks.
    // The capital in "Boundaries" shows that the option's value is accepted in that spelling too.
    EXPECT_EQ(boundaries.Err, "sbyte < byte\n64 comparisons written to standard output\n");
    // -1 and 255 have the same bit pattern in 8 bits, so this pair tells a signed-aware comparison
    // from one that looks at the raw bytes. By value -1 < 255 holds, hence _Yes in the Then
    // branch.
    EXPECT_NE(
        boundaries.Out.find("    sBytein1 = -1\r\n    Bytein2 = 255\r\n    If sBytein1 < Bytein2 Then \r\n"
                            "      HRSOut \"-1 < 255\" : Gosub _Yes\r\n"),
        std::string::npos);

    // Var1 takes 2 values and Var2 takes 3, which gives 6 blocks.
    const TProcessResult every = Gen({"--pairs=every", "--set", "Var1Start=0", "--set", "Var1End=1", "--set",
                                      "Var2Type=constant", "--set", "Var2Start=7", "--set", "Var2End=9"});
    EXPECT_EQ(every.ExitCode, 0);
    EXPECT_EQ(every.Err, "sbyte >= constant\n6 comparisons written to standard output\n");
    std::string ifs;
    // Collects the If lines in program order, each cut at its CR and closed with "|", so that one
    // comparison covers both their text and their order.
    for (size_t at = every.Out.find("    If "); at != std::string::npos;
         at = every.Out.find("    If ", at + 1)) {
        ifs += every.Out.substr(at, every.Out.find('\r', at) - at) + "|";
    }
    // Var2 is the inner loop and runs downwards: 9 8 7 for the first Var1 value, then again for
    // the second. With the loops swapped the constants would read 9 9 8 8 7 7.
    EXPECT_EQ(ifs, "    If sBytein1 >= 9 Then |    If sBytein1 >= 8 Then |    If sBytein1 >= 7 Then |"
                   "    If sBytein1 >= 9 Then |    If sBytein1 >= 8 Then |    If sBytein1 >= 7 Then |");
}

TEST(Warnings, GoToStandardErrorAfterTheCount) {
    const TProcessResult unheld = Gen({"--set", "Var1Type=byte", "-o", "-"});
    EXPECT_EQ(unheld.ExitCode, 0);
    // Var1 runs from 127 down to -127, and a byte cannot hold -1 to -127, which are the 127
    // comparisons counted. It is a warning, so the status stays 0 and the program is still
    // written.
    EXPECT_EQ(unheld.Err,
              "byte >= sbyte\n255 comparisons written to standard output\n"
              "127 comparisons assign Var1 values that a byte cannot hold: their expected results may "
              "not be what the device computes\n");
    EXPECT_EQ(unheld.Out, Gen({"--set", "Var1Type=byte", "--set", "ComparisonType=>="}).Out)
        << "the program is the window's";

    const TProcessResult name = Gen({"--set", "ComparisonType=lt"});
    EXPECT_EQ(name.ExitCode, 0);
    EXPECT_EQ(name.Err,
              "sbyte lt sbyte\n255 comparisons written to standard output\n"
              "'lt' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing "
              "on the device; did you mean '<'?\n");
    // Reports start with the left value and the window starts at 127, so a reporting block would
    // give a match. The _Yes and _No texts start with a blank and cannot match.
    EXPECT_EQ(name.Out.find("HRSOut \"1"), std::string::npos) << "no block reports";
}

// The campaign for a standard 14-bit core device: every pair of kinds and every operator at the boundaries,
// in programs of at most 100 blocks, none refused.
TEST(Campaign, BoundariesSplitForAStandardCoreDevice) {
    TTempFolder folder;
    const std::string dir = folder / "c";
    const TProcessResult result = Gen({"--matrix", dir, "--values", "boundaries", "--max-blocks", "100",
                                       "--set", "Vesmar=1", "--set", "Core14=1"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "384 programs: 384 written in 1572 files, 0 refused (" +
                              (std::filesystem::path(dir) / "manifest.tsv").string() + ")\n");

    std::istringstream manifest(ReadFileBytes((std::filesystem::path(dir) / "manifest.tsv").string()));
    std::string line;
    // Drops the heading row, whose columns are names and would break std::stol below.
    std::getline(manifest, line);
    std::set<std::string> files;
    std::set<std::string> programs;
    long comparisons = 0;
    while (std::getline(manifest, line)) {
        std::vector<std::string> columns;
        std::istringstream row(line);
        // std::getline yields no field after a final tab, so a row whose last column is empty
        // gives 21 entries although it has 22 columns.
        for (std::string column; std::getline(row, column, '\t');) {
            columns.push_back(column);
        }
        // Must be an ASSERT: the fixed indexes up to 19 below would read past the vector on a
        // short row.
        ASSERT_GE(columns.size(), 21u) << line;
        EXPECT_EQ(columns[5], "written") << line;
        EXPECT_EQ(columns[19], "boundaries") << line;
        const long blocks = std::stol(columns[4]);
        EXPECT_LE(blocks, 100) << line;
        const std::string program = ReadFileBytes((std::filesystem::path(dir) / columns[0]).string());
        EXPECT_EQ(static_cast<long>(CountOf(BlocksOf(program), "    If ")), blocks) << columns[0];
        EXPECT_NE(program.find("    Device = 16F877\r\n"), std::string::npos) << columns[0];
        files.insert(columns[0]);
        // Parts of one program share kinds and operator, so the set keeps one entry for them,
        // while the file names stay distinct.
        programs.insert(columns[1] + " " + columns[2] + " " + columns[3]);
        comparisons += blocks;
    }
    EXPECT_EQ(programs.size(), 8u * 8u * 6u) << "every ordered pair of kinds, every operator";
    EXPECT_EQ(files.size(), 1572u);
    // Per operator: the seven kinds' boundary sets (8 + 14 + 17 + 29 + 8 + 20 + 32 = 128 values) against
    // each other, a constant against each kind both ways (the squares: 2878, twice) and two constants (32^2).
    EXPECT_EQ(comparisons, 6 * (128 * 128 + 2 * 2878 + 32 * 32));
    // The 1572 program files plus manifest.tsv. A default-made directory_iterator is the end of
    // the listing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              1573);
}

#ifndef _WIN32
// The project's device simulator runs every file of a boundary campaign split into parts; check pairs each
// capture with its part by name and passes them all, and a flipped result fails.
TEST(Campaign, SimulatedDevicePassesEveryPartOfABoundaryCampaign) {
    TTempFolder folder;
    const std::filesystem::path dir = folder.Path() / "c";
    const TProcessResult campaign =
        Gen({"--matrix", dir.string(), "--values", "boundaries", "--max-blocks", "100", "--kinds",
             "sbyte,sdword", "--ops", "lt,ne", "--set", "Vesmar=1", "--set", "Core14=1"});
    ASSERT_EQ(campaign.ExitCode, 0) << campaign.Err;
    TArgs check = {"check", "--campaign", dir.string()};
    // The listing has no fixed order, which does no harm because captures are matched by name. The
    // extension test leaves out manifest.tsv.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".bas") {
            const TProcessResult device =
                RunProcess(AWK_PROGRAM, {"-f", SIMULATE_DEVICE, entry.path().string()});
            ASSERT_EQ(device.ExitCode, 0) << device.Err;
            // Captures go beside the campaign folder and not into it, so the loop does not change
            // the folder it is listing.
            const std::string capture = (folder.Path() / (entry.path().stem().string() + ".log")).string();
            WriteFileBytes(capture, device.Out);
            check.push_back(capture);
        }
    }
    // Three leading arguments plus one capture per file. Per operator the pairs number 64, 256,
    // 256 and 1024, which at 100 a file take 1 + 3 + 3 + 11 = 18 files, and two operators make 36.
    ASSERT_EQ(check.size(), 3u + 36u) << "8 programs in 36 files";
    const TProcessResult passed = Gen(check);
    EXPECT_EQ(passed.ExitCode, 0) << passed.Out << passed.Err;
    EXPECT_NE(passed.Out.find("36 programs: 36 passed, 0 failed"), std::string::npos) << passed.Out;
    // sbyte has 8 boundary values and sdword 32, so each operator has (8 + 32)^2 = 1600 pairs, and
    // two operators have 3200.
    EXPECT_NE(passed.Out.find("3200 comparisons: 3200 passed, 0 failed"), std::string::npos) << passed.Out;

    // The last part holds 2147483647 against -257 and up. 2147483647 < -257 is false: a device whose
    // compiled comparison says it holds is wrong.
    const std::string part = (folder.Path() / "sdword_lt_sdword-11.log").string();
    std::string capture = ReadFileBytes(part);
    const std::string right = "2147483647 >= -257 Yes";
    // Stops the test when the line is absent, since replace would throw on the npos position.
    ASSERT_NE(capture.find(right), std::string::npos);
    capture.replace(capture.find(right), right.size(), "2147483647 < -257 No ********");
    WriteFileBytes(part, capture);
    // The same arguments again, now reading the changed capture. One result of 3200 differs, so
    // exactly one must fail.
    const TProcessResult failed = Gen(check);
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_NE(failed.Out.find("3200 comparisons: 3199 passed, 1 failed"), std::string::npos) << failed.Out;
}
#endif

TEST(Campaign, PartsAreListedAndStaleOnesRemoved) {
    TTempFolder folder;
    const std::string dir = folder.Path().string();
    const auto path = [&](const std::string& name) { return (folder.Path() / name).string(); };
    // Left by an earlier campaign: the whole program, and more parts than this one writes.
    WriteFileBytes(path("word_lt_word.bas"), "old\r\n");
    // Only parts 1 to 3 are written below, so part 4 would survive if files were merely
    // overwritten.
    WriteFileBytes(path("word_lt_word-4.bas"), "old\r\n");
    const TArgs args = {"--matrix", dir,           "--kinds", "word",        "--ops", "lt",
                        "--pairs",  "every",       "--set",   "Var1Start=0", "--set", "Var1End=2",
                        "--set",    "Var2Start=0", "--set",   "Var2End=2",   "--set", "Var2Up=1"};
    // Three values against three give 9 blocks, split as 4 + 4 + 1.
    const TProcessResult split = Gen(With(args, {"--max-blocks", "4"}));
    EXPECT_EQ(split.ExitCode, 0);
    const std::string tail = "Halvern\tCore14e\t0\t0\t2\t1\tdown\t0\t2\t1\tup\tranges\tevery\t\n";
    // Takes the heading row from the manifest itself, so the test fixes the rows but not the
    // column names.
    const std::string header =
        ReadFileBytes(path("manifest.tsv")).substr(0, ReadFileBytes(path("manifest.tsv")).find('\n') + 1);
    // After "written" come the part's number and the number of parts; the column before it counts
    // that part's own blocks, not the program's.
    EXPECT_EQ(ReadFileBytes(path("manifest.tsv")),
              header + "word_lt_word-1.bas\tword\t<\tword\t4\twritten\t1\t3\t" + tail +
                  "word_lt_word-2.bas\tword\t<\tword\t4\twritten\t2\t3\t" + tail +
                  "word_lt_word-3.bas\tword\t<\tword\t1\twritten\t3\t3\t" + tail);
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"manifest.tsv", "word_lt_word-1.bas",
                                                       "word_lt_word-2.bas", "word_lt_word-3.bas"}));
    // 2 1 0 against 0 1 2: the last part holds 0 < 2.
    EXPECT_EQ(BlocksOf(ReadFileBytes(path("word_lt_word-3.bas"))),
              "    Wordin1 = 0\r\n    Wordin2 = 2\r\n    If Wordin1 < Wordin2 Then \r\n"
              "      HRSOut \"0 < 2\" : Gosub _Yes\r\n    Else\r\n      HRSOut \"0 >= 2\" : Gosub _No\r\n"
              "    Endif\r\n'-----------------\r\n");
    EXPECT_EQ(split.Err, "1 program: 1 written in 3 files, 0 refused (" + path("manifest.tsv") + ")\n");

    // Written whole again, the parts go.
    const TProcessResult whole = Gen(With(args, {"--max-blocks", "9"}));
    EXPECT_EQ(whole.ExitCode, 0);
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"manifest.tsv", "word_lt_word.bas"}));
    EXPECT_EQ(ReadFileBytes(path("manifest.tsv")),
              header + "word_lt_word.bas\tword\t<\tword\t9\twritten\t1\t1\t" + tail);
}

} // namespace
