/*
 * Feeds serial captures, given as text, to CheckCaptures and compares the whole report and exit
 * code with a table. A golden program supplies the blocks that the captured results are matched
 * against; rows without it only have their results counted. A second table holds input that must
 * raise TUserError with an exact message. The last tests call ReadProgramBlocks and ScanCapture
 * directly, to pin down details that the reports show only in part, such as block numbers,
 * expected branches and line counting.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "errors.h"
#include "golden.h"
#include "serial_check.h"

namespace {

// The program every row with a program is checked against: three blocks of "<=" on two constants.
//   block 1: Then "1 <= 0" calls _No,  Else "1 > 0" calls _Yes
//   block 2: Then "0 <= -1" calls _No, Else "0 > -1" calls _Yes
//   block 3: Then "-1 <= 0" calls _Yes, Else "-1 > 0" calls _No
const char* const ProgramGolden = "vesmar_core14_constant_le_constant.bas";
// Reports cite this name and not the golden file's, so the expected texts below depend on it.
const char* const ProgramName = "le.bas";

// Reads the golden file anew on each call and returns its own copy, so a test must keep the result
// alive while it passes a pointer to it.
TNamedText Program() {
    return {ProgramName, ReadGolden(ProgramGolden)};
}

// One run of CheckCaptures. Captures are read in the order given as a single run, so a block may
// report in the second file. Without a program the report has no line about blocks and no check of
// their order.
struct TCheckCase {
    const char* Name;
    std::vector<TNamedText> Captures;
    bool WithProgram;
    std::string Report;
    int ExitCode;
};

// GoogleTest finds this by argument type and prints the row's name in messages instead of the
// bytes of the struct.
void PrintTo(const TCheckCase& c, std::ostream* os) {
    *os << c.Name;
}

const TCheckCase CheckCases[] = {
    {"AllPassedWithProgram",
     {{"cap.log", "1 > 0 Yes\r\n0 > -1 Yes\r\n-1 <= 0 Yes\r\n"}},
     true,
     "3 comparisons: 3 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     0},
    {"AllPassedWithoutProgram",
     {{"cap.log", "5 = 5 Yes\n-128 <> 127 Yes\n"}},
     false,
     "2 comparisons: 2 passed, 0 failed\n"
     "0 other lines skipped\n",
     0},
    {"AFailure",
     {{"cap.log", "1 > 0 Yes\r\n0 <= -1 No ********\r\n-1 <= 0 Yes\r\n"}},
     false,
     "cap.log:2: failed: 0 <= -1\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "0 other lines skipped\n",
     1},
    {"AFailureIsStillTheBlocksReport",
     // A faulty compiler took the Then branch of block 1: the block reported, and failed.
     {{"cap.log", "1 <= 0 No ********\r\n0 > -1 Yes\r\n-1 <= 0 Yes\r\n"}},
     true,
     "cap.log:1: failed: 1 <= 0\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     1},
    {"CrOnlyLineEnds",
     {{"cap.log", "1 > 0 Yes\r0 > -1 Yes\r-1 <= 0 No ********\r"}},
     false,
     "cap.log:3: failed: -1 <= 0\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "0 other lines skipped\n",
     1},
    {"MixedLineEndsTrailingBlanksAndNoLastLineEnd",
     {{"cap.log", "1 > 0 Yes \n0 > -1 Yes\r\n\r\n-1 <= 0 No ********\t"}},
     false,
     "cap.log:4: failed: -1 <= 0\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "0 other lines skipped\n",
     1},
    {"ABannerLineIsSkippedAndCounted",
     {{"cap.log", "Boot v1.2 Yes\r\n\r\n1 > 0 Yes\r\n0 > -1 No ********\r\n-1 <= 0 Yes\r\n"}},
     true,
     "cap.log:4: failed: 0 > -1\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "1 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     1},
    {"LinesAlmostResultsAreSkipped",
     {{"cap.log", "1 > 0 yes\n1 => 0 Yes\nx1 > 0 Yes\n1 > 0 Yes!\n1 >0 Yes\n1 > 0 No ***\n- > 0 Yes\n"
                  " 1 > 0 Yes\n1 > 0  Yes\n1 > 0\n2 >= 1 Yes\n"}},
     false,
     "1 comparisons: 1 passed, 0 failed\n"
     "10 other lines skipped\n",
     0},
    {"TruncatedRunWithProgram",
     {{"cap.log", "1 > 0 Yes\r\n"}},
     true,
     "le.bas: block 2 (0 <= -1) did not report, the first of 2\n"
     "1 comparisons: 1 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 1 reported, 2 did not report, 0 results out of place\n",
     1},
    {"ABlockCutFromTheMiddle",
     {{"cap.log", "1 > 0 Yes\r\n-1 <= 0 Yes\r\n"}},
     true,
     "le.bas: block 2 (0 <= -1) did not report\n"
     "2 comparisons: 2 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 2 reported, 1 did not report, 0 results out of place\n",
     1},
    {"ADeviceThatResetReportsAgain",
     {{"cap.log", "1 > 0 Yes\r\nBoot v1.2\r\n1 > 0 Yes\r\n0 > -1 Yes\r\n-1 <= 0 Yes\r\n"}},
     true,
     "cap.log:3: 1 > 0 Yes: block 1 reported again\n"
     "4 comparisons: 4 passed, 0 failed\n"
     "1 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 1 results out of place\n",
     1},
    {"OutOfOrder",
     {{"cap.log", "1 > 0 Yes\n-1 <= 0 Yes\n0 > -1 Yes\n"}},
     true,
     "cap.log:3: 0 > -1 Yes: block 2 out of order\n"
     "le.bas: block 2 (0 <= -1) did not report\n"
     "3 comparisons: 3 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 2 reported, 1 did not report, 1 results out of place\n",
     1},
    {"AResultOfAnotherProgram",
     {{"cap.log", "1 > 0 Yes\n0 > -1 Yes\n7 < 8 No ********\n-1 <= 0 Yes\n"}},
     true,
     "cap.log:3: failed: 7 < 8\n"
     "cap.log:3: 7 < 8 No ********: not a report of le.bas\n"
     "4 comparisons: 3 passed, 1 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 1 results out of place\n",
     1},
    {"CapturesAreOneRunInOrder",
     {{"a.log", "banner\r\n1 > 0 Yes\r\n"}, {"b.log", "0 > -1 Yes\r\n-1 <= 0 No ********\r\n"}},
     true,
     "b.log:2: failed: -1 <= 0\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "1 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     1},
};

class CheckTest : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(CheckTest, Reports) {
    const TCheckCase& c = GetParam();
    const TNamedText program = Program();
    // A null pointer selects the check without a program. The local copy above outlives the call,
    // so the pointer stays valid.
    const TCheckOutcome outcome = CheckCaptures(c.Captures, c.WithProgram ? &program : nullptr);
    EXPECT_EQ(outcome.Report, c.Report);
    // The status is 1 not only for a failed comparison: TruncatedRunWithProgram passes 1 of 1 and
    // still gives 1, because two blocks did not report.
    EXPECT_EQ(outcome.ExitCode, c.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckTest, ::testing::ValuesIn(CheckCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Carries its own optional program instead of a flag, because these rows need malformed programs
// and not the golden one.
struct TErrorCase {
    const char* Name;
    std::vector<TNamedText> Captures;
    std::optional<TNamedText> Program;
    std::string Message;
};

void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

const TErrorCase ErrorCases[] = {
    {"NoResults", {{"cap.log", "Boot v1.2\r\n\r\n"}}, std::nullopt, "no result line in cap.log"},
    {"EmptyCaptures", {{"a.log", ""}, {"b.log", "\n"}}, std::nullopt, "no result line in a.log, b.log"},
    {"ProgramWithoutBlocks",
     {{"cap.log", "1 > 0 Yes\n"}},
     TNamedText{"p.bas", "    Goto Main\r\n    HRSOut \" Yes\\r\"\r\n    Stop\r\n"},
     "p.bas holds no comparison block"},
    {"ThenBranchWithoutElse",
     {{"cap.log", "1 > 0 Yes\n"}},
     TNamedText{"p.bas", "    If 1 > 0 Then \r\n      HRSOut \"1 > 0\" : Gosub _Yes\r\n    Endif\r\n"},
     "p.bas is not a generated program: line 2 is not the Then branch of a comparison block"},
    {"BothBranchesCallYes",
     {{"cap.log", "1 > 0 Yes\n"}},
     TNamedText{"p.bas",
                "      HRSOut \"1 > 0\" : Gosub _Yes\n    Else\n      HRSOut \"1 <= 0\" : Gosub _Yes\n"},
     "p.bas is not a generated program: line 1 is not the Then branch of a comparison block"},
};

class CheckErrorTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(CheckErrorTest, IsRaised) {
    const TErrorCase& c = GetParam();
    try {
        // Turns the optional into the pointer that CheckCaptures takes, null when the row has no
        // program.
        CheckCaptures(c.Captures, c.Program ? &*c.Program : nullptr);
        // Reached only when nothing was thrown; without it a missing error would let the test
        // pass. Exceptions of other types are not caught here, and GoogleTest reports them as
        // failures.
        ADD_FAILURE() << "no error raised";
    } catch (const TUserError& error) {
        EXPECT_EQ(std::string(error.what()), c.Message);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CheckErrorTest, ::testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReadProgramBlocks, TakesEveryBlockOfAGeneratedProgram) {
    const std::vector<TProgramBlock> blocks = ReadProgramBlocks(Program());
    // Must stop the test on a wrong count, as the indexes below would otherwise read past the
    // vector.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].Number, 1u);
    EXPECT_EQ(blocks[0].ThenRelation, "1 <= 0");
    EXPECT_EQ(blocks[0].ElseRelation, "1 > 0");
    // ThenExpected tells which branch should run: 1 <= 0 is false, so a correct device reports
    // through Else. For block 3, -1 <= 0 is true and Then is expected.
    EXPECT_FALSE(blocks[0].ThenExpected);
    EXPECT_EQ(blocks[2].Number, 3u);
    EXPECT_EQ(blocks[2].ThenRelation, "-1 <= 0");
    EXPECT_TRUE(blocks[2].ThenExpected);

    // The window's first start: 255 blocks from 127 >= 127 down to -127 >= -127, each expected to hold.
    const std::vector<TProgramBlock> firstStart =
        ReadProgramBlocks({"first.bas", ReadGolden("halvern_sbyte_ge_sbyte_first_start.bas")});
    ASSERT_EQ(firstStart.size(), 255u);
    EXPECT_EQ(firstStart.front().ThenRelation, "127 >= 127");
    EXPECT_EQ(firstStart.back().ThenRelation, "-127 >= -127");
    // The Else relation is the opposite of the Then one, so >= turns into < with the operands
    // unchanged.
    EXPECT_EQ(firstStart.back().ElseRelation, "-127 < -127");
    for (const auto& block : firstStart) {
        EXPECT_TRUE(block.ThenExpected) << block.Number;
    }
}

TEST(ScanCapture, CountsLinesAcrossEveryKindOfLineEnd) {
    TCaptureScan scan;
    ScanCapture("noise\r\r\n1 = 1 Yes\n\n\r2 = 2 Yes", 4, scan);
    ASSERT_EQ(scan.Results.size(), 2u);
    // The 4 passed in comes back with each result, which lets a caller tell which capture a line
    // came from.
    EXPECT_EQ(scan.Results[0].Capture, 4u);
    EXPECT_EQ(scan.Results[0].LineNumber, 3u);
    EXPECT_EQ(scan.Results[0].Relation, "1 = 1");
    EXPECT_TRUE(scan.Results[0].Passed);
    EXPECT_EQ(scan.Results[1].LineNumber, 6u);
    // Only "noise" counts; the three blank lines do not.
    EXPECT_EQ(scan.SkippedLines, 1u);
}

} // namespace
