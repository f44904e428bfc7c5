/*
 * Checks how a captured serial log is judged, alone or against the generated program that printed
 * it. The tests climb through the layers: bytes are split into numbered lines, a line is taken
 * apart into prefix, relation and verdict, and a check run matches those results to the program's
 * blocks and words the report. Tables of captures with their exact reports and error messages
 * cover the whole path, while other tests feed a run line by line to show what is printed at once
 * and what has to wait for its end. The last group plays captures against a program of eight
 * blocks and compares the verdicts read back from text, TAP, JUnit, JSON and the rerun program.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "campaign.h"
#include "check_files.h"
#include "check_report.h"
#include "errors.h"
#include "generator.h"
#include "golden.h"
#include "line_splitter.h"
#include "recording_host.h"
#include "report_record.h"
#include "serial_check.h"
#include "temp_folder.h"

namespace {

// The program every row with a program is checked against: three blocks of "<=" on two constants.
//   block 1: Then "1 <= 0" calls _No,  Else "1 > 0" calls _Yes
//   block 2: Then "0 <= -1" calls _No, Else "0 > -1" calls _Yes
//   block 3: Then "-1 <= 0" calls _Yes, Else "-1 > 0" calls _No
const char* const ProgramGolden = "vesmar_core14_constant_le_constant.bas";
// The name that the expected reports carry in place of the golden file's own, which keeps their
// lines short.
const char* const ProgramName = "le.bas";

// The text is read anew on each call, so callers own what they get and must keep it alive while a
// pointer to it is in use.
TNamedText Program() {
    return {ProgramName, ReadGolden(ProgramGolden)};
}

struct TCheckCase {
    const char* Name;
    // Played in this order as one run; the names come back in the report where a capture line has
    // to be pointed at.
    std::vector<TNamedText> Captures;
    // Without the program, a line is judged by its Yes or No alone, and blocks that never reported
    // cannot be noticed.
    bool WithProgram;
    std::string Report;
    // 1 for a failed comparison, a silent block or a result out of place; repeated lines and a
    // restart after the last block leave it at 0.
    int ExitCode;
};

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
     "le.bas:28: block 1: failed: 1 <= 0\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     1},
    {"AFailureFromTheElseBranchIsShownAsTheBlocksOwnRelation",
     // Block 3 tests -1 <= 0; a faulty compiler took the Else branch, which prints the complement.
     {{"cap.log", "1 > 0 Yes\r\n0 > -1 Yes\r\n-1 > 0 No ********\r\n"}},
     true,
     "le.bas:40: block 3: failed: -1 <= 0\n"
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
     "le.bas:34: block 2: failed: 0 <= -1\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "1 other line skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     1},
    {"LinesAlmostResultsAreSkipped",
     {{"cap.log", "1 > 0 yes\n1 => 0 Yes\n1 > 0 Yes!\n1 >0 Yes\n1 > 0 No ***\n- > 0 Yes\n"
                  "1 > 0  Yes\n1 > 0\n1 >  0 Yes\n1 > 0 Yes x\n2 >= 1 Yes\n"}},
     false,
     "1 comparison: 1 passed, 0 failed\n"
     "10 other lines skipped\n",
     0},
    {"PrefixesOfEveryKindAreCounted",
     {{"cap.log", "[12:00:01] 1 > 0 Yes\r\nCOM3: 0 > -1 Yes\r\n 12:00:03.250\t-1 > 0 No ********\r\n"}},
     true,
     "le.bas:40: block 3: failed: -1 <= 0\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "0 other lines skipped\n"
     "3 result lines carried a prefix (the first: \"[12:00:01] \")\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     1},
    {"APrefixRunsIntoTheFirstValue",
     // The longest run of digits before the operator is the value; a minus sign before it is its sign.
     {{"cap.log", "x1 > 0 Yes\n]0 > -1 Yes\nt=7-1 <= 0 Yes\n"}},
     true,
     "3 comparisons: 3 passed, 0 failed\n"
     "0 other lines skipped\n"
     "3 result lines carried a prefix (the first: \"x\")\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     0},
    {"APrefixWithControlCharactersIsShownEscaped",
     {{"cap.log", "\x1b[32m1 > 0 Yes\n"}},
     false,
     "1 comparison: 1 passed, 0 failed\n"
     "0 other lines skipped\n"
     "1 result line carried a prefix (the first: \"\\x1B[32m\")\n",
     0},
    {"TruncatedRunWithProgram",
     {{"cap.log", "1 > 0 Yes\r\n"}},
     true,
     "le.bas:34: blocks 2-3: did not report: 0 <= -1 and 1 more\n"
     "1 comparison: 1 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 1 reported, 2 did not report, 0 results out of place\n",
     1},
    {"ABlockCutFromTheMiddle",
     {{"cap.log", "1 > 0 Yes\r\n-1 <= 0 Yes\r\n"}},
     true,
     "le.bas:34: block 2: did not report: 0 <= -1\n"
     "2 comparisons: 2 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 2 reported, 1 did not report, 0 results out of place\n",
     1},
    {"ADeviceThatResetIsJudgedByItsFirstPass",
     // Block 1 again after a banner is no repeat of the line before: the program started again, and what
     // follows is not judged.
     {{"cap.log", "1 > 0 Yes\r\nBoot v1.2\r\n1 > 0 Yes\r\n0 > -1 Yes\r\n-1 <= 0 Yes\r\n"}},
     true,
     "cap.log:3: 1 > 0 Yes: the program started again after block 1: the device reset, or the program is "
     "larger than the device's memory\n"
     "le.bas:34: blocks 2-3: did not report: 0 <= -1 and 1 more\n"
     "1 comparison: 1 passed, 0 failed\n"
     "1 other line skipped\n"
     "le.bas: 3 blocks, 1 reported, 2 did not report, 0 results out of place\n",
     1},
    {"ARestartAfterTheLastBlockLeavesTheVerdictsOfTheFirstPass",
     {{"cap.log", "1 > 0 Yes\n0 > -1 Yes\n-1 <= 0 Yes\n1 <= 0 No ********\n0 > -1 Yes\n"}},
     true,
     "cap.log:4: 1 <= 0 No ********: the program started again after block 3: the device reset, or the "
     "program is larger than the device's memory\n"
     "3 comparisons: 3 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     0},
    {"ALineRepeatedIsCountedOnce",
     {{"cap.log", "1 > 0 Yes\n1 > 0 Yes\n0 > -1 Yes\n-1 <= 0 Yes\n"}},
     true,
     "cap.log:2: 1 > 0 Yes: block 1 repeated\n"
     "3 comparisons: 3 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place, 1 result repeated\n",
     0},
    {"OutOfOrder",
     // Two lines swapped: each block has its report, and the late one is named.
     {{"cap.log", "1 > 0 Yes\n-1 <= 0 Yes\n0 > -1 Yes\n"}},
     true,
     "cap.log:3: 0 > -1 Yes: block 2 out of order\n"
     "3 comparisons: 3 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 1 result out of place\n",
     1},
    {"AResultOfAnotherProgram",
     {{"cap.log", "1 > 0 Yes\n0 > -1 Yes\n7 < 8 No ********\n-1 <= 0 Yes\n"}},
     true,
     "cap.log:3: failed: 7 < 8\n"
     "cap.log:3: 7 < 8 No ********: not a report of le.bas\n"
     "4 comparisons: 3 passed, 1 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 1 result out of place\n",
     1},
    {"ValuesBeyondThirtyTwoBitsAreNoReport",
     {{"cap.log", "1 > 0 Yes\n0 > -1 Yes\n-1 <= 0 Yes\n4294967297 > 0 Yes\n"}},
     true,
     "cap.log:4: 4294967297 > 0 Yes: not a report of le.bas\n"
     "4 comparisons: 4 passed, 0 failed\n"
     "0 other lines skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 1 result out of place\n",
     1},
    {"CapturesAreOneRunInOrder",
     {{"a.log", "banner\r\n1 > 0 Yes\r\n"}, {"b.log", "0 > -1 Yes\r\n-1 <= 0 No ********\r\n"}},
     true,
     "le.bas:40: block 3: failed: -1 <= 0\n"
     "3 comparisons: 2 passed, 1 failed\n"
     "1 other line skipped\n"
     "le.bas: 3 blocks, 3 reported, 0 did not report, 0 results out of place\n",
     1},
};

class CheckTest : public ::testing::TestWithParam<TCheckCase> {};

// The whole report is compared as one string, so the order of its parts is fixed too: findings
// first, then the totals, the skipped lines, the prefixes and last the program's own line.
TEST_P(CheckTest, Reports) {
    const TCheckCase& c = GetParam();
    const TNamedText program = Program();
    // The check takes a pointer, and null means that there is no program; the local above keeps
    // the program alive during the call.
    const TCheckOutcome outcome = CheckCaptures(c.Captures, c.WithProgram ? &program : nullptr);
    EXPECT_EQ(outcome.Report, c.Report);
    EXPECT_EQ(outcome.ExitCode, c.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckTest, ::testing::ValuesIn(CheckCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TErrorCase {
    const char* Name;
    std::vector<TNamedText> Captures;
    // Empty means that the check runs without a program, which is how the two rows about captures
    // without results are set up.
    std::optional<TNamedText> Program;
    std::string Message;
};

void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

// The first two rows fail for lack of a result line and name all the captures. The others have a
// good capture and a bad program, so the error must come from reading the program. The line named
// is the one that prints the relation and calls _Yes, not the If above it. The last row pairs 1 >
// 0 with 1 < 0, which is not its complement, and so shows that the two branches are compared with
// each other.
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
    {"ProgramEndsAfterTheThenLine",
     {{"cap.log", "1 > 0 Yes\n"}},
     TNamedText{"p.bas", "    If 1 > 0 Then \r\n      HRSOut \"1 > 0\" : Gosub _Yes\r\n"},
     "p.bas is not a generated program: line 2 is not the Then branch of a comparison block"},
    {"ProgramEndsAfterTheElseLine",
     {{"cap.log", "1 > 0 Yes\n"}},
     TNamedText{"p.bas", "    If 1 > 0 Then \r\n      HRSOut \"1 > 0\" : Gosub _Yes\r\n    Else\r\n"},
     "p.bas is not a generated program: line 2 is not the Then branch of a comparison block"},
    {"ElseBranchPrintsAnotherRelation",
     {{"cap.log", "1 > 0 Yes\n"}},
     TNamedText{"p.bas",
                "      HRSOut \"1 > 0\" : Gosub _Yes\n    Else\n      HRSOut \"1 < 0\" : Gosub _No\n"},
     "p.bas is not a generated program: line 1 is not the Then branch of a comparison block"},
};

class CheckErrorTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(CheckErrorTest, IsRaised) {
    const TErrorCase& c = GetParam();
    try {
        // &* turns the optional's content into a plain pointer without copying it; an empty
        // optional must not be dereferenced, hence the test before it.
        CheckCaptures(c.Captures, c.Program ? &*c.Program : nullptr);
        // Only an exception may end the call, so getting here is itself the failure. An exception
        // of another type passes the handler below and fails the test as well.
        ADD_FAILURE() << "no error raised";
    } catch (const TUserError& error) {
        EXPECT_EQ(std::string(error.what()), c.Message);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CheckErrorTest, ::testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReadCheckProgram, TakesEveryBlockOfAGeneratedProgram) {
    const TCheckProgram program = ReadCheckProgram(Program());
    const std::vector<TProgramBlock>& blocks = program.Blocks();
    // The indexing below needs all three blocks, so a wrong count has to end the test.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].Number, 1u);
    // Line numbers count from 1 and name the If, the same line that the report points to.
    EXPECT_EQ(blocks[0].IfLine, 28u);
    EXPECT_EQ(ThenRelation(blocks[0]), "1 <= 0");
    EXPECT_EQ(ElseRelation(blocks[0]), "1 > 0");
    // 1 <= 0 does not hold, so a correct device takes the Else branch; the flag tells which branch
    // is right, not what the If says.
    EXPECT_FALSE(blocks[0].ThenExpected);
    EXPECT_FALSE(blocks[0].Boolean);
    EXPECT_EQ(blocks[2].Number, 3u);
    // Six lines lie between one If and the next in this program: 28 + 2 * 6 = 40.
    EXPECT_EQ(blocks[2].IfLine, 40u);
    EXPECT_EQ(ThenRelation(blocks[2]), "-1 <= 0");
    EXPECT_TRUE(blocks[2].ThenExpected);

    // The window's first start: 255 blocks from 127 >= 127 down to -127 >= -127, each expected to hold.
    const TCheckProgram firstStart =
        ReadCheckProgram({"first.bas", ReadGolden("halvern_sbyte_ge_sbyte_first_start.bas")});
    // 127 down to -127 in steps of one makes 127 + 1 + 127 = 255 values.
    ASSERT_EQ(firstStart.Blocks().size(), 255u);
    EXPECT_EQ(ThenRelation(firstStart.Blocks().front()), "127 >= 127");
    EXPECT_EQ(ThenRelation(firstStart.Blocks().back()), "-127 >= -127");
    // The complement is formed from the operator alone, so it is written out even where, as with
    // two equal values, it can never hold.
    EXPECT_EQ(ElseRelation(firstStart.Blocks().back()), "-127 < -127");
    for (const auto& block : firstStart.Blocks()) {
        EXPECT_TRUE(block.ThenExpected) << block.Number;
        EXPECT_EQ(block.IfLine, 23 + 8 * (block.Number - 1)) << block.Number;
    }
}

// The checker reads a program by the same words the generator writes it with: every block the generator
// writes comes back with its values, operator, expectation and Boolean form.
TEST(ReadCheckProgram, ReadsBackWhatTheGeneratorWrites) {
    struct TCase {
        const char* Name;
        // What stands on the right of the comparison: a variable type, or the word constant for a
        // literal in the program text.
        const char* Kind2;
        const char* Operator;
        bool Boolean;
    };
    const TCase cases[] = {
        {"variables", "sbyte", "<", false},
        {"a constant, Boolean", "constant", "<>", true},
        {"variables, Boolean", "word", ">=", true},
    };
    for (const TCase& row : cases) {
        // All rows share one test, so the trace is what tells which of them a failure belongs to.
        SCOPED_TRACE(row.Name);
        // Starts from a complete set of settings, so only what matters to the row is set below.
        // The fresh copy on each turn keeps one row's changes out of the next.
        TGeneratorSettings settings = DesignedSettings();
        settings.Var2Type = row.Kind2;
        settings.ComparisonType = row.Operator;
        settings.Boolean = row.Boolean;
        settings.Var1Start = "-3";
        settings.Var1End = "3";
        settings.Var2Start = "-1";
        settings.Var2End = "1";
        settings.Var1Up = true;
        TRecordingHost host(settings);
        const TRunResult run = TComparisonGenerator().Generate(settings, host);
        // The text that the host holds is worth reading only after a run that ended this way, so
        // any other end stops the test.
        ASSERT_EQ(run.End, TRunEnd::Copied);

        const TCheckProgram program = ReadCheckProgram({"g.bas", host.ProgramText()});
        // The generator's own count of blocks must agree with what the reader finds, or one of
        // them has skipped or invented a block.
        ASSERT_EQ(program.Blocks().size(), static_cast<size_t>(run.BlockCount));
        // The first value climbs from -3 and stops before its end of 3, which makes six pairs. The
        // second goes round through 1, 0, -1 and starts again after the third pair.
        const std::vector<std::pair<int32_t, int32_t>> pairs = {{-3, 1}, {-2, 0}, {-1, -1},
                                                                {0, 1},  {1, 0},  {2, -1}};
        ASSERT_EQ(program.Blocks().size(), pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            const TProgramBlock& block = program.Blocks()[i];
            EXPECT_EQ(std::make_pair(block.Value1, block.Value2), pairs[i]) << i;
            // A block holds the operator as an index into ComparisonOperators, so it is turned
            // back into text before it is compared with the row.
            EXPECT_EQ(std::string(ComparisonOperators[block.Operator].Text), row.Operator) << i;
            EXPECT_EQ(block.Boolean, row.Boolean) << i;
            const TComparisonOperator& op = ComparisonOperators[block.Operator];
            // Worked out again from the two values: with <, the pair -3 and 1 holds and expects
            // the Then branch, while 1 and 0 does not and expects the Else branch.
            EXPECT_EQ(block.ThenExpected, ComparisonHolds(op.Relation, block.Value1, block.Value2)) << i;
        }
    }
}

// A Boolean program writes its comparison twice in the If; its Then and Else branches print the comparison
// once and its complement. The report shows what the If tests.
//   block 1 (If on line 35): 0 <> 2, expected to hold; block 2 (line 43): 1 <> 1, expected not to.
TEST(BooleanProgram, AFailureShowsTheIfsRelationWrittenTwice) {
    const TNamedText program{"bool.bas", ReadGolden("vesmar_18f_byte_ne_word_boolean.bas")};
    const TCheckProgram blocks = ReadCheckProgram(program);
    ASSERT_EQ(blocks.Blocks().size(), 2u);
    EXPECT_TRUE(blocks.Blocks()[0].Boolean);
    // The doubled form is what the If tests, and it differs from the single relation that either
    // branch sends over the serial line.
    EXPECT_EQ(ProgramRelation(blocks.Blocks()[0]), "0 <> 2 And 0 <> 2");

    // Both blocks take the wrong branch. Block 1 should hold but prints the complement 0 = 2 from
    // its Else branch; block 2 should not hold but prints 1 <> 1 from its Then branch. The report
    // must lead both back to the If.
    const TCheckOutcome outcome =
        CheckCaptures({{"cap.log", "0 = 2 No ********\r1 <> 1 No ********\r"}}, &program);
    EXPECT_EQ(outcome.Report, "bool.bas:35: block 1: failed: 0 <> 2 And 0 <> 2\n"
                              "bool.bas:43: block 2: failed: 1 <> 1 And 1 <> 1\n"
                              "2 comparisons: 0 passed, 2 failed\n"
                              "0 other lines skipped\n"
                              "bool.bas: 2 blocks, 2 reported, 0 did not report, 0 results out of place\n");
    EXPECT_EQ(outcome.ExitCode, 1);
}

struct TResultLineCase {
    const char* Name;
    std::string Line;
    // When false, the three fields below are placeholders that the test does not read.
    bool IsResult;
    // Everything before the first value, kept exactly, with the blank at its end if there is one.
    std::string Prefix;
    std::string Relation;
    bool Passed;
};

void PrintTo(const TResultLineCase& c, std::ostream* os) {
    *os << c.Name;
}

// A minus sign directly before the digits belongs to the value even when a prefix runs into it:
// [12:00:01]-128 gives the prefix [12:00:01] and the value -128. Blanks after the verdict are
// dropped, but the blank before it must be a single one, the verdict's case must match, and a No
// needs its full row of asterisks. Values are not checked for range here.
const TResultLineCase ResultLineCases[] = {
    {"Plain", "-1 < 0 Yes", true, "", "-1 < 0", true},
    {"Failed", "-1 >= 0 No ********", true, "", "-1 >= 0", false},
    {"Timestamp", "[12:00:01] -1 < 0 Yes", true, "[12:00:01] ", "-1 < 0", true},
    {"PortName", "ttyUSB0: 65535 <> -1 No ********", true, "ttyUSB0: ", "65535 <> -1", false},
    {"NoBlankBeforeTheValue", "[12:00:01]-128 = -128 Yes", true, "[12:00:01]", "-128 = -128", true},
    {"TrailingBlanks", "5 <= 6 Yes \t ", true, "", "5 <= 6", true},
    {"LowerCaseVerdict", "5 <= 6 yes", false, "", "", false},
    {"TwoBlanksBeforeVerdict", "5 <= 6  Yes", false, "", "", false},
    {"NoOperator", "5 6 Yes", false, "", "", false},
    {"UnknownOperator", "5 =< 6 Yes", false, "", "", false},
    {"NoFirstValue", "x < 6 Yes", false, "", "", false},
    {"SomethingAfterTheVerdict", "5 < 6 Yes ok", false, "", "", false},
    {"ShortNo", "5 < 6 No ***", false, "", "", false},
};

class ResultLineTest : public ::testing::TestWithParam<TResultLineCase> {};

TEST_P(ResultLineTest, IsTakenApart) {
    const TResultLineCase& c = GetParam();
    const std::optional<TResultText> result = ParseResultLine(c.Line);
    // An assertion, because a row that is wrongly taken or refused leaves nothing sensible to
    // compare below.
    ASSERT_EQ(result.has_value(), c.IsResult);
    if (result) {
        EXPECT_EQ(result->Prefix, c.Prefix);
        EXPECT_EQ(result->Relation, c.Relation);
        EXPECT_EQ(result->Passed, c.Passed);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ResultLineTest, ::testing::ValuesIn(ResultLineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Feeds `bytes` in pieces of `piece` bytes and collects "<number>:<line>" for every line.
std::vector<std::string> SplitInPieces(const std::string& bytes, size_t piece) {
    std::vector<std::string> lines;
    TLineSplitter splitter;
    // The line arrives as a view, so it is copied into a string of its own before it is kept
    // beyond the call.
    const auto visit = [&](std::string_view line, size_t number) {
        lines.push_back(std::to_string(number) + ":" + std::string(line));
    };
    // The piece must not be zero, or the loop would never move on.
    for (size_t at = 0; at < bytes.size(); at += piece) {
        splitter.Feed(std::string_view(bytes).substr(at, piece), visit);
    }
    // Hands over a last line that has no line end. Without this call, the 2 = 2 Yes of the test
    // below would never be seen.
    splitter.Finish(visit);
    return lines;
}

TEST(LineSplitter, CountsLinesAcrossEveryKindOfLineEndWhateverThePieces) {
    const std::string bytes = "noise\r\r\n1 = 1 Yes\n\n\r2 = 2 Yes";
    const std::vector<std::string> expected = {"1:noise", "2:", "3:1 = 1 Yes", "4:", "5:", "6:2 = 2 Yes"};
    // Pieces of one byte cut every CR LF apart, and 100 is more than the whole text, so both
    // extremes are covered.
    for (const size_t piece : {1u, 2u, 3u, 7u, 100u}) {
        EXPECT_EQ(SplitInPieces(bytes, piece), expected) << "pieces of " << piece;
    }
    // A CR LF split between two pieces ends one line, not two.
    EXPECT_EQ(SplitInPieces("a\r\nb\r\n", 2), (std::vector<std::string>{"1:a", "2:b"}));
}

TEST(LineSplitter, ALongLineKeepsItsEndWhereTheResultStands) {
    // More than three times the limit, and no multiple of it, so the line passes the limit several
    // times and ends partway through.
    const std::string noise(3 * TLineSplitter::MaxLineLength + 17, 'z');
    const std::vector<std::string> lines = SplitInPieces(noise + "-1 < 0 Yes\nnext\n", 4096);
    ASSERT_EQ(lines.size(), 2u);
    // The line is cut to exactly the limit; the other two characters are the "1:" that the helper
    // puts in front.
    EXPECT_EQ(lines[0].size(), std::string("1:").size() + TLineSplitter::MaxLineLength);
    // The front is what gets dropped. The result stands at the end of a line, behind the noise, so
    // keeping the front instead would lose the verdict.
    EXPECT_TRUE(lines[0].ends_with("zz-1 < 0 Yes"));
    // However much of the line was dropped, it counts as one, so the numbers of later lines stay
    // right.
    EXPECT_EQ(lines[1], "2:next");

    // The same noise through the whole check: the result still counts, and the report shows only
    // 40 characters of the long prefix.
    const TCheckOutcome outcome = CheckCaptures({{"cap.log", noise + "-1 < 0 Yes\n"}}, nullptr);
    EXPECT_EQ(outcome.Report, "1 comparison: 1 passed, 0 failed\n"
                              "0 other lines skipped\n"
                              "1 result line carried a prefix (the first: \"" +
                                  std::string(40, 'z') + "\")\n");
}

TEST(CheckRun, PrintsEachFailureAsItsLineArrives) {
    // The run is given a pointer to this program, so it is declared first and outlives the run.
    const TCheckProgram program = ReadCheckProgram(Program());
    std::vector<std::string> printed;
    // Called with finished report lines, line end included; collecting them shows what had been
    // printed after each step.
    TCheckRun run(&program, [&](const std::string& line) { printed.push_back(line); });
    run.BeginCapture("cap.log");
    run.Line("1 <= 0 No ********", 1);
    // The line is there before the next one is fed, so a failure does not wait for the end of the
    // capture.
    EXPECT_EQ(printed, std::vector<std::string>{"le.bas:28: block 1: failed: 1 <= 0\n"});
    // Jumps from block 1 to block 3 and leaves block 2 open.
    run.Line("-1 <= 0 Yes", 2);
    EXPECT_EQ(printed.size(), 1u) << "block 2 may yet report, late";
    // True although block 2 is still silent: by now the last block has reported. A caller must not
    // read it as a verdict for each block; those are settled by End.
    EXPECT_TRUE(run.AllReported());
    // Only now can no late line follow, so the silent block gets its verdict and its report line
    // here.
    run.End();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], "le.bas:34: block 2: did not report: 0 <= -1\n");
    EXPECT_EQ(run.Outcomes()[0].Status, TBlockStatus::Failed);
    EXPECT_EQ(run.Outcomes()[1].Status, TBlockStatus::NotReported);
    EXPECT_EQ(run.Outcomes()[2].Status, TBlockStatus::Passed);
    // The number passed to Line is kept with the outcome, which lets a result be traced to its
    // place in the capture.
    EXPECT_EQ(run.Outcomes()[2].CaptureLine, 2u);
}

// --- One verdict a block, the same in every format --------------------------------------------------------

// A generated program of eight blocks (sbyte values -4 to 3 compared with < to 0 and 1 in turn).
std::string EightBlocks() {
    // The settings are chosen so that the first value differs in each block. No two relations are
    // then equal, which the rerun check below needs when it finds blocks by their relation.
    TGeneratorSettings settings = DesignedSettings();
    settings.Var1Type = "sbyte";
    settings.Var2Type = "constant";
    settings.ComparisonType = "<";
    settings.Var1Start = "-4";
    // The end is not reached itself: -4 up to but not including 4 gives the eight values.
    settings.Var1End = "4";
    settings.Var2Start = "0";
    settings.Var2End = "1";
    settings.Var1Up = true;
    TRecordingHost host(settings);
    // The outcome of the run is not looked at here; the test that uses the text checks for eight
    // blocks instead.
    TComparisonGenerator().Generate(settings, host);
    return host.ProgramText();
}

// What a correct device prints for a block, and what a faulty compiler's build prints.
std::string RightLine(const TProgramBlock& block) {
    // The same choice of branch that ExpectedLine makes, but without the CR, because TCheckRun
    // takes lines that are already split.
    return (block.ThenExpected ? ThenRelation(block) : ElseRelation(block)) + " Yes";
}
std::string WrongLine(const TProgramBlock& block) {
    // The other branch with the other verdict: for -1 <= 0, which holds, the right line is "-1 <=
    // 0 Yes" and the wrong one "-1 > 0 No ********".
    return (block.ThenExpected ? ElseRelation(block) : ThenRelation(block)) + " No ********";
}

// A capture played from the blocks' numbers: n is block n's right line, -n its wrong line.
struct TVerdictCase {
    const char* Name;
    // Numbers count from 1, so 0 must not be used: it names no block and would index before the
    // first.
    std::vector<int> Lines;
    std::vector<std::string> Verdicts; // block by block
    // Not derivable from the verdicts alone: swapped lines leave every block passed and still give
    // 1, while a repeated line gives 0.
    int ExitCode;
};

void PrintTo(const TVerdictCase& c, std::ostream* os) {
    *os << c.Name;
}

// The capture with all four troubles has block 2 wrong, block 3 twice, block 4 missing and block 6
// after 7; only the first and the third change a verdict. In the last row, block 7 reports after
// the final block, and the run has to take that as a late report and not as the program starting
// again.
const TVerdictCase VerdictCases[] = {
    {"TwoLinesSwapped",
     {1, 2, 3, 4, 6, 5, 7, 8},
     {"passed", "passed", "passed", "passed", "passed", "passed", "passed", "passed"},
     1},
    {"ALineRepeated",
     {1, 2, 3, 3, 4, 5, 6, 7, 8},
     {"passed", "passed", "passed", "passed", "passed", "passed", "passed", "passed"},
     0},
    {"ALineMissing",
     {1, 2, 3, 5, 6, 7, 8},
     {"passed", "passed", "passed", "did not report", "passed", "passed", "passed", "passed"},
     1},
    {"ALineWrong",
     {1, -2, 3, 4, 5, 6, 7, 8},
     {"passed", "failed", "passed", "passed", "passed", "passed", "passed", "passed"},
     1},
    {"AllFourInOneCapture",
     {1, -2, 3, 3, 5, 7, 6, 8},
     {"passed", "failed", "passed", "did not report", "passed", "passed", "passed", "passed"},
     1},
    {"TheLastTwoSwapped",
     {1, 2, 3, 4, 5, 6, 8, 7},
     {"passed", "passed", "passed", "passed", "passed", "passed", "passed", "passed"},
     1},
};

// The verdict of every block as each format says it.
std::vector<std::string> TextVerdicts(const std::string& text, size_t blocks) {
    // The text names only blocks with something to tell, so a block that is never mentioned has
    // passed.
    std::vector<std::string> verdicts(blocks, "passed");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        size_t first = 0;
        size_t last = 0;
        char dash = 0;
        // A range such as ": blocks 2-3: did not report" is read as 2, the dash and 3. The offsets
        // 9 and 8 are the lengths of the two phrases searched for, so they have to change along
        // with the wording.
        if (const size_t at = line.find(": blocks "); at != std::string::npos) {
            std::istringstream(line.substr(at + 9)) >> first >> dash >> last;
        } else if (const size_t one = line.find(": block "); one != std::string::npos) {
            std::istringstream(line.substr(one + 8)) >> first;
            last = first;
        }
        // Lines that name no block leave first and last at 0, and the test for n >= 1 then ends
        // the loop at once.
        for (size_t n = first; n >= 1 && n <= last && n <= blocks; ++n) {
            // A line about a repeated block or one out of order is no verdict, so what was found
            // before is kept.
            verdicts[n - 1] = line.find(": did not report: ") != std::string::npos ? "did not report"
                              : line.find(": failed: ") != std::string::npos       ? "failed"
                                                                                   : verdicts[n - 1];
        }
    }
    return verdicts;
}

size_t BlockOfTestName(const std::string& text, size_t at) {
    // Six is the length of "block ", and stoul stops by itself at the first character that is not
    // a digit. It throws when no number follows, so callers make sure first that the name is that
    // of a block.
    return static_cast<size_t>(std::stoul(text.substr(text.find("block ", at) + 6)));
}

std::vector<std::string> TapVerdicts(const std::string& tap, size_t blocks) {
    // Unlike the text, TAP lists passed blocks too, so the verdicts start out empty and a block
    // that is left out shows up as a difference.
    std::vector<std::string> verdicts(blocks);
    std::istringstream lines(tap);
    // The block whose details are being read, or 0 while the lines belong to none.
    size_t current = 0;
    for (std::string line; std::getline(lines, line);) {
        const bool ok = line.starts_with("ok ");
        if (ok || line.starts_with("not ok ")) {
            // Set back to 0 for a test point that is no block, so that a status below it is not
            // credited to the block before.
            current = line.find(": block ") == std::string::npos
                          ? 0
                          : BlockOfTestName(line, line.find(": block ") + 1);
        }
        if (current > 0 && (ok || line.starts_with("not ok "))) {
            // A failed point does not say how it failed; the question mark stands until the status
            // line replaces it, and matches no verdict if none comes. at() throws on a block
            // number beyond the program.
            verdicts.at(current - 1) = ok ? "passed" : "?";
        } else if (line.starts_with("  status: \"") && current > 0) {
            // The text before the value, up to and including its opening quote, is 11 characters
            // long; taking 12 off the length drops the closing quote as well.
            verdicts.at(current - 1) = line.substr(11, line.size() - 12);
        }
    }
    return verdicts;
}

std::vector<std::string> JunitVerdicts(const std::string& xml, size_t blocks) {
    std::vector<std::string> verdicts(blocks);
    // Searching on from at + 1 moves past the tag just handled and keeps the loop from finding it
    // again.
    for (size_t at = xml.find("<testcase "); at != std::string::npos; at = xml.find("<testcase ", at + 1)) {
        // The blank in front keeps the search from stopping at the end of classname=; 7 is the
        // length of the text searched for.
        const size_t name = xml.find(" name=\"", at) + 7;
        // Test cases that are not about a block are passed over and get no slot in the result.
        if (xml.compare(name, 6, "block ") != 0) {
            continue;
        }
        const size_t block = BlockOfTestName(xml, name);
        // The first > is taken as the end of the tag, so attribute values must not hold a bare
        // one.
        const size_t end = xml.find('>', at);
        std::string verdict = "passed";
        // A slash before the > closes the element on the spot: it has no child, and that is how a
        // passed block is written.
        if (xml[end - 1] != '/') {
            const std::string body = xml.substr(end, xml.find("</testcase>", end) - end);
            // For a failed or silent block, the verdict is the text between the quotes of the type
            // attribute. No row expects "error" or "not started", so either of them would show up
            // as a difference.
            verdict = body.find("<error") != std::string::npos ? "error"
                      : body.find("<skipped") != std::string::npos
                          ? "not started"
                          : body.substr(body.find("type=\"") + 6,
                                        body.find('"', body.find("type=\"") + 6) - body.find("type=\"") - 6);
        }
        verdicts.at(block - 1) = verdict;
    }
    return verdicts;
}

class OneVerdictTest : public testing::TestWithParam<TVerdictCase> {};

// Every block has one verdict, the same in the text, TAP, JUnit, JSON and the rerun program, and a
// program's counts add up to its blocks.
TEST_P(OneVerdictTest, TheFormatsAndTheRerunProgramAgreeBlockByBlock) {
    const TVerdictCase& c = GetParam();
    const TTempFolder folder;
    const std::string path = folder / "p.bas";
    const std::string programText = EightBlocks();
    // The rerun writer at the end is given a path and not the text, so the program has to be on
    // disk as well as in memory.
    WriteFileBytes(path, programText);
    const TCheckProgram program = ReadCheckProgram({path, programText});
    // Everything below counts on eight blocks: the indexes taken from the row, the fixed sizes and
    // the sums.
    ASSERT_EQ(program.Blocks().size(), 8u);

    std::string text;
    // Each finding is appended as it is printed, so the text builds up in the order a user would
    // see.
    TCheckRun run(&program, [&](const std::string& line) { text += line; });
    run.BeginCapture("cap.log");
    for (size_t i = 0; i < c.Lines.size(); ++i) {
        // The sign only chooses between right and wrong line; its absolute value less one is the
        // index of the block.
        const TProgramBlock& block = program.Blocks()[static_cast<size_t>(std::abs(c.Lines[i]) - 1)];
        run.Line(c.Lines[i] > 0 ? RightLine(block) : WrongLine(block), i + 1);
    }
    run.End();
    // Has to come after End, since blocks without a report get their verdict there and the line
    // counts them.
    const std::string line = ProgramLine(path, run);
    text += line + "\n";
    EXPECT_EQ(run.ExitCode(), c.ExitCode) << text;

    // Each format writes its report through a callback in pieces of any size; they are joined
    // before anything is read back.
    const auto collect = [&](TReportFormat format) {
        std::string out;
        WriteReport(format, {&run}, [&](std::string_view bytes) { out += bytes; });
        return out;
    };
    EXPECT_EQ(TextVerdicts(text, 8), c.Verdicts) << "text:\n" << text;
    const std::string tap = collect(TReportFormat::Tap);
    EXPECT_EQ(TapVerdicts(tap, 8), c.Verdicts) << "TAP:\n" << tap;
    const std::string junit = collect(TReportFormat::Junit);
    EXPECT_EQ(JunitVerdicts(junit, 8), c.Verdicts) << "JUnit:\n" << junit;
    const TReportRecord record = ParseJsonRecord(collect(TReportFormat::Json), "r.json");
    // Indexing the first program is safe only when the record holds one.
    ASSERT_EQ(record.Programs.size(), 1u);
    std::vector<std::string> json;
    for (const TBlockRecord& block : record.Programs[0].Blocks) {
        json.emplace_back(VerdictName(block.Verdict));
    }
    EXPECT_EQ(json, c.Verdicts) << "JSON";

    // The rerun program holds exactly the blocks that did not pass.
    const std::string rerun = folder / "rerun.bas";
    // The number of blocks written. When every block passed, as in the rows with only swapped or
    // repeated lines, there is no program to read back.
    const size_t written = WriteRerunProgram(path, run, rerun);
    // Starts as all passed, so a failed or silent block that is missing from the rerun program
    // keeps "passed" here and differs from the row.
    std::vector<std::string> rerunVerdicts(8, "passed");
    if (written > 0) {
        // Read with the same reader as any generated program, so the rerun file must be a complete
        // program that could itself be checked.
        const TCheckProgram again = ReadCheckProgram({rerun, ReadFileBytes(rerun)});
        EXPECT_EQ(again.Blocks().size(), written);
        for (const TProgramBlock& block : again.Blocks()) {
            for (size_t i = 0; i < 8; ++i) {
                // Blocks are matched by the relation in their If, because a block's place in the
                // rerun program says nothing about its number in the first.
                if (ProgramRelation(program.Blocks()[i]) == ProgramRelation(block)) {
                    rerunVerdicts[i] = c.Verdicts[i];
                }
            }
        }
    }
    EXPECT_EQ(rerunVerdicts, c.Verdicts) << "the rerun program";

    // The counts of the program's line, and of the JSON, add up to its blocks.
    size_t passed = 0;
    size_t failed = 0;
    size_t missing = 0;
    // Each count stands directly after a fixed phrase, and the number added is the length of that
    // phrase. For the capture with all four troubles the counts are 6 passed, 1 failed and 1
    // silent, which make 8.
    std::istringstream(line.substr(line.find("8 blocks: ") + 10)) >> passed;
    std::istringstream(line.substr(line.find(" passed, ") + 9)) >> failed;
    std::istringstream(line.substr(line.find(" failed, ") + 9)) >> missing;
    EXPECT_EQ(passed + failed + missing, 8u) << line;
    const TProgramRecord& counted = record.Programs[0];
    // Results covers passed and failed blocks together. In the same capture it is 7, with 1 silent
    // block; counting the repeated line twice would give 9.
    EXPECT_EQ(counted.Counts.Results + counted.DidNotReport, 8u);
    // Ties the two formats to each other: 7 results less 1 failure are the 6 that the program's
    // line calls passed.
    EXPECT_EQ(counted.Counts.Results - counted.Counts.Failed, passed);
}

INSTANTIATE_TEST_SUITE_P(Table, OneVerdictTest, testing::ValuesIn(VerdictCases),
                         [](const auto& info) { return info.param.Name; });

} // namespace
