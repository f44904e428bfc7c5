// The value plans beyond the window's run (every pair, boundary values), the warnings a run adds after its
// count (values a kind cannot hold, an operator that is none of the six), and runs split into parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "generator.h"
#include "recording_host.h"

namespace {

// Ends a block. BlocksOf compares it with whole lines, so it must equal the generator's text down
// to the last dash.
const std::string Separator = "'-----------------";

// The blocks of a program: the lines after "Main:" up to each separator, without it.
std::vector<std::vector<std::string>> BlocksOf(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> blocks;
    // Set once and not reset, so the input has to be a single program. With several programs in a
    // row, the opening lines of the second would land in its first block; tests that read the
    // blocks of a split run therefore cut the output up with Parts first.
    bool inMain = false;
    std::vector<std::string> block;
    for (const auto& line : lines) {
        if (line == "Main:") {
            inMain = true;
        } else if (!inMain) {
        } else if (line == Separator) {
            // A block is stored when its separator arrives, and clearing the buffer keeps its
            // lines out of the next one.
            blocks.push_back(block);
            block.clear();
        } else if (line != "    Stop") {
            block.push_back(line);
        }
    }
    // Lines after the last separator are dropped, and a program without "Main:" gives an empty
    // list.
    return blocks;
}

// The Then line of each block, the relation it prints and the report it calls.
std::vector<std::string> ThenLines(const std::vector<std::string>& lines) {
    // Holds at most one entry per block, in block order, which lets the tests use a block's index
    // for its Then line. A block without a report line adds nothing and would shift the later
    // indexes, so PlanTest compares the count before it looks at single entries.
    std::vector<std::string> thens;
    for (const auto& block : BlocksOf(lines)) {
        for (const auto& line : block) {
            // rfind with position 0 can match at the start of the line and nowhere else, which
            // makes this a prefix test.
            if (line.rfind("      HRSOut \"", 0) == 0) {
                thens.push_back(line);
                // The Else branch prints with the same prefix. Without the break its line would be
                // collected too, giving two entries for one block.
                break;
            }
        }
    }
    return thens;
}

// Builds the line the generator should write in a Then branch. The flag is the expected truth of
// the relation: Then("0 < 1", true) ends in "Gosub _Yes", Then("0 < 0", false) in "Gosub _No". The
// leading blanks and the blanks around the colon are part of the comparison.
std::string Then(const std::string& relation, bool holds) {
    return "      HRSOut \"" + relation + (holds ? "\" : Gosub _Yes" : "\" : Gosub _No");
}

struct TBoundaryCase {
    const char* Name;
    TOperandKind Kind;
    // Decides the set when Kind is Constant, since a constant borrows the values of the operand it
    // faces.
    TOperandKind Other;
    // Compared element by element, so the ascending order counts as well as the values.
    std::vector<int32_t> Values;
};

// sdword's set: every boundary value of the integer kinds that 32 signed bits hold. Two constants take it
// too.
const std::vector<int32_t> SDwordBoundaries = {-2147483647 - 1,
                                               -2147483647,
                                               -65537,
                                               -65536,
                                               -65535,
                                               -32769,
                                               -32768,
                                               -32767,
                                               -257,
                                               -256,
                                               -255,
                                               -129,
                                               -128,
                                               -127,
                                               -1,
                                               0,
                                               1,
                                               16,
                                               127,
                                               128,
                                               129,
                                               255,
                                               256,
                                               257,
                                               32767,
                                               32768,
                                               32769,
                                               65535,
                                               65536,
                                               65537,
                                               2147483646,
                                               2147483647};

// Around a limit the sets take the value below, the limit and the value above, and drop what the
// kind cannot hold: byte ends with 254 and 255, without 256. The sets have 8 values for byte and
// sbyte, 14 for word, 20 for sword, 17 for dword, 29 for float and 32 for sdword. PlanCases and
// the Parts tests build block counts and indexes from these sizes, so adding or removing a value
// means recomputing them there.
const TBoundaryCase BoundaryCases[] = {
    {"Byte", TOperandKind::Byte, TOperandKind::Word, {0, 1, 16, 127, 128, 129, 254, 255}},
    {"SByte", TOperandKind::SByte, TOperandKind::Byte, {-128, -127, -1, 0, 1, 16, 126, 127}},
    {"Word",
     TOperandKind::Word,
     TOperandKind::Byte,
     {0, 1, 16, 127, 128, 129, 255, 256, 257, 32767, 32768, 32769, 65534, 65535}},
    {"SWord", TOperandKind::SWord, TOperandKind::Byte, {-32768, -32767, -257, -256, -255,  -129, -128,
                                                        -127,   -1,     0,    1,    16,    127,  128,
                                                        129,    255,    256,  257,  32766, 32767}},
    {"Dword",
     TOperandKind::Dword,
     TOperandKind::Byte,
     {0, 1, 16, 127, 128, 129, 255, 256, 257, 32767, 32768, 32769, 65535, 65536, 65537, 2147483646,
      2147483647}},
    {"SDword", TOperandKind::SDword, TOperandKind::Byte, SDwordBoundaries},
    {"Float", TOperandKind::Float, TOperandKind::Byte, {-16777216, -65537, -65536, -65535, -32769,  -32768,
                                                        -32767,    -257,   -256,   -255,   -129,    -128,
                                                        -127,      -1,     0,      1,      127,     128,
                                                        129,       255,    256,    257,    32767,   32768,
                                                        32769,     65535,  65536,  65537,  16777216}},
    {"ConstantTakesTheOtherKindsSet",
     TOperandKind::Constant,
     TOperandKind::SByte,
     {-128, -127, -1, 0, 1, 16, 126, 127}},
    {"TwoConstantsTakeSdwordsSet", TOperandKind::Constant, TOperandKind::Constant, SDwordBoundaries},
};

// GoogleTest finds this function through the type's namespace, so it must stay beside the struct.
// Failure output then shows the row's name in place of a dump of the struct's bytes.
void PrintTo(const TBoundaryCase& c, std::ostream* os) {
    *os << c.Name;
}

class BoundarySetTest : public ::testing::TestWithParam<TBoundaryCase> {};

TEST_P(BoundarySetTest, ListsTheKindsBoundariesAscending) {
    const auto& c = GetParam();
    EXPECT_EQ(BoundaryValues(c.Kind, c.Other), c.Values);
    for (const int32_t value : c.Values) {
        // KindHolds accepts any value for a constant, so asking about the constant itself would
        // prove nothing. The check goes to the kind whose set the constant took.
        EXPECT_TRUE(KindHolds(c.Kind == TOperandKind::Constant ? c.Other : c.Kind, value)) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BoundarySetTest, ::testing::ValuesIn(BoundaryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct THoldsCase {
    const char* Name;
    TOperandKind Kind;
    int32_t Value;
    bool Holds;
};

// The rows sit on both sides of a limit. For float the question is exactness, not range: from 2^24
// = 16777216 on, neighbouring floats are 2 apart, so 16777217 is lost while 16777218 is kept. The
// largest int32_t fails for the same reason, yet the smallest passes because it is a power of two.
const THoldsCase HoldsCases[] = {
    {"ByteZero", TOperandKind::Byte, 0, true},
    {"ByteMinusOne", TOperandKind::Byte, -1, false},
    {"Byte256", TOperandKind::Byte, 256, false},
    {"SByteMinus128", TOperandKind::SByte, -128, true},
    {"SByte128", TOperandKind::SByte, 128, false},
    {"Word65535", TOperandKind::Word, 65535, true},
    {"Word65536", TOperandKind::Word, 65536, false},
    {"SWordMinus32769", TOperandKind::SWord, -32769, false},
    {"DwordLargest", TOperandKind::Dword, 2147483647, true},
    {"DwordMinusOne", TOperandKind::Dword, -1, false},
    {"SDwordSmallest", TOperandKind::SDword, -2147483647 - 1, true},
    {"Float2To24", TOperandKind::Float, 16777216, true},
    {"Float2To24PlusOne", TOperandKind::Float, 16777217, false},
    {"FloatMinus2To24MinusOne", TOperandKind::Float, -16777217, false},
    {"Float2To24PlusTwo", TOperandKind::Float, 16777218, true},
    {"FloatLargestInt", TOperandKind::Float, 2147483647, false},
    {"FloatSmallestInt", TOperandKind::Float, -2147483647 - 1, true},
    {"ConstantAnything", TOperandKind::Constant, -2147483647 - 1, true},
};

void PrintTo(const THoldsCase& c, std::ostream* os) {
    *os << c.Name;
}

class KindHoldsTest : public ::testing::TestWithParam<THoldsCase> {};

TEST_P(KindHoldsTest, TellsWhetherTheKindStoresTheSameNumber) {
    EXPECT_EQ(KindHolds(GetParam().Kind, GetParam().Value), GetParam().Holds);
}

INSTANTIATE_TEST_SUITE_P(Table, KindHoldsTest, ::testing::ValuesIn(HoldsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A run of another plan than the window's: the settings that differ from the designed state, the blocks, and
// chosen blocks' Then lines by their index.
struct TPlanCase {
    const char* Name;
    TValuePlan Plan;
    std::vector<std::pair<const char*, const char*>> Settings;
    // Serves three checks in PlanTest: the count in the result, the number of Then lines and the
    // block limit passed to the host.
    int32_t Blocks;
    // Indexes start at 0. Operand 2 runs fastest, so the pair of value i of operand 1 and value j
    // of operand 2 is block i * (number of operand 2 values) + j.
    std::vector<std::pair<size_t, std::string>> Thens;
};

// Overwrites the named settings and leaves the others as they were, so it has to run on a
// filled-in struct. If a key is listed twice, the later value stays.
void Apply(TGeneratorSettings& s, const std::vector<std::pair<const char*, const char*>>& settings) {
    for (const auto& [key, value] : settings) {
        const std::string k = key;
        // Points at the text member the key names, or at nothing for the two flags and unknown
        // keys. Texts are stored unparsed, which lets the error tables pass "x" or " -2" through
        // to the generator.
        std::string* text = k == "Var1Type"         ? &s.Var1Type
                            : k == "Var2Type"       ? &s.Var2Type
                            : k == "ComparisonType" ? &s.ComparisonType
                            : k == "Var1Start"      ? &s.Var1Start
                            : k == "Var1End"        ? &s.Var1End
                            : k == "Var1Inc"        ? &s.Var1Inc
                            : k == "Var2Start"      ? &s.Var2Start
                            : k == "Var2End"        ? &s.Var2End
                            : k == "Var2Inc"        ? &s.Var2Inc
                                                    : nullptr;
        if (text != nullptr) {
            *text = value;
        } else if (k == "Var1Up") {
            // "1" means ascending; any other text gives false, without a complaint.
            s.Var1Up = std::string(value) == "1";
        } else if (k == "Var2Up") {
            s.Var2Up = std::string(value) == "1";
        } else {
            // A misspelt key would otherwise leave the designed value in place and test something
            // else. The failure does not stop the loop, so the remaining settings are still
            // applied.
            ADD_FAILURE() << "no such setting in the test: " << k;
        }
    }
}

// Rows that leave out a direction use the designed one, which is descending for both operands. In
// the row with steps of 4, operand 1 gives 0, 4, 8 and operand 2 gives 10, 6, 2: 3 x 3 = 9 blocks,
// and block 4 is 1 * 3 + 1, the pair 4 and 6. In the boundary rows the ranges play no part: the
// sbyte row sets operand 1 to 5 through 5 and still makes 8 x 8 = 64 blocks. Indexes there are
// written as products to show the position in both sets.
const TPlanCase PlanCases[] = {
    {"EveryPairOperandOneOuter",
     TValuePlan::EveryPair,
     {{"ComparisonType", "<"},
      {"Var1Start", "0"},
      {"Var1End", "1"},
      {"Var1Up", "1"},
      {"Var2Start", "0"},
      {"Var2End", "2"},
      {"Var2Up", "1"}},
     6,
     {{0, Then("0 < 0", false)},
      {1, Then("0 < 1", true)},
      {2, Then("0 < 2", true)},
      {3, Then("1 < 0", false)},
      {4, Then("1 < 1", false)},
      {5, Then("1 < 2", true)}}},
    // Both bounds are included, walked from the end down when descending.
    {"EveryPairDescendsFromTheEnd",
     TValuePlan::EveryPair,
     {{"Var1Start", "-1"}, {"Var1End", "1"}, {"Var2Type", "constant"}, {"Var2Start", "0"}, {"Var2End", "0"}},
     3,
     {{0, Then("1 >= 0", true)}, {1, Then("0 >= 0", true)}, {2, Then("-1 >= 0", false)}}},
    // Steps that do not land on the far bound stop before it.
    {"EveryPairStepsStopBeforeTheFarBound",
     TValuePlan::EveryPair,
     {{"ComparisonType", "="},
      {"Var1Start", "0"},
      {"Var1End", "10"},
      {"Var1Inc", "4"},
      {"Var1Up", "1"},
      {"Var2Start", "0"},
      {"Var2End", "10"},
      {"Var2Inc", "4"}},
     9,
     {{0, Then("0 = 10", false)},
      {2, Then("0 = 2", false)},
      {4, Then("4 = 6", false)},
      {8, Then("8 = 2", false)}}},
    // A start above the end leaves one value: the start ascending, the end descending.
    {"EveryPairStartAboveEndPins",
     TValuePlan::EveryPair,
     {{"ComparisonType", "<>"},
      {"Var1Start", "10"},
      {"Var1End", "0"},
      {"Var1Up", "1"},
      {"Var2Start", "7"},
      {"Var2End", "3"}},
     1,
     {{0, Then("10 <> 3", true)}}},
    // The boundary sets: sbyte -128 -127 -1 0 1 16 126 127 against byte 0 1 16 127 128 129 254 255; the
    // expectation is signed, so -1 < 255 holds.
    {"BoundariesSByteAgainstByte",
     TValuePlan::Boundaries,
     {{"Var2Type", "byte"}, {"ComparisonType", "<"}, {"Var1Start", "5"}, {"Var1End", "5"}},
     64,
     {{0, Then("-128 < 0", true)},
      {2 * 8 + 7, Then("-1 < 255", true)},
      {3 * 8 + 0, Then("0 < 0", false)},
      {7 * 8 + 3, Then("127 < 127", false)},
      {63, Then("127 < 255", true)}}},
    // Word: 0 1 16 127 128 129 255 256 257 32767 32768 32769 65534 65535.
    {"BoundariesWordAt32767And32768",
     TValuePlan::Boundaries,
     {{"Var1Type", "word"}, {"Var2Type", "word"}, {"ComparisonType", "<="}},
     196,
     {{9 * 14 + 10, Then("32767 <= 32768", true)},
      {10 * 14 + 9, Then("32768 <= 32767", false)},
      {10 * 14 + 10, Then("32768 <= 32768", true)}}},
    // Dword: 0 1 16 127 128 129 255 256 257 32767 32768 32769 65535 65536 65537 2147483646 2147483647.
    {"BoundariesDwordAt65535And65536",
     TValuePlan::Boundaries,
     {{"Var1Type", "dword"}, {"Var2Type", "dword"}, {"ComparisonType", ">"}},
     289,
     {{12 * 17 + 13, Then("65535 > 65536", false)},
      {13 * 17 + 12, Then("65536 > 65535", true)},
      {16 * 17 + 15, Then("2147483647 > 2147483646", true)}}},
    // Float against a constant, which takes float's 29 values; 16777216 is the last of them.
    {"BoundariesFloatAt2To24",
     TValuePlan::Boundaries,
     {{"Var1Type", "float"}, {"Var2Type", "constant"}, {"ComparisonType", "="}},
     841,
     {{0, Then("-16777216 = -16777216", true)},
      {28 * 29 + 27, Then("16777216 = 65537", false)},
      {840, Then("16777216 = 16777216", true)}}},
};

void PrintTo(const TPlanCase& c, std::ostream* os) {
    *os << c.Name;
}

class PlanTest : public ::testing::TestWithParam<TPlanCase> {};

TEST_P(PlanTest, WritesThePairsOfItsPlan) {
    const auto& c = GetParam();
    TGeneratorSettings s = DesignedSettings();
    // The row's settings go on top of the designed ones before the host and the generator receive
    // them.
    Apply(s, c.Settings);
    TRecordingHost host(s);
    // The second value of the plan argument is the largest number of blocks per part; 0 leaves the
    // run in one piece, hence the single part expected below.
    const TRunResult result = TComparisonGenerator().Generate(s, host, {c.Plan, 0});

    EXPECT_EQ(result.End, TRunEnd::Copied);
    EXPECT_EQ(result.BlockCount, c.Blocks);
    EXPECT_EQ(result.Parts, 1);
    const std::vector<std::string> thens = ThenLines(host.ProgramLines);
    // An ASSERT, because the lookups by index below mean nothing if a block is missing or extra.
    ASSERT_EQ(thens.size(), static_cast<size_t>(c.Blocks));
    for (const auto& [index, then] : c.Thens) {
        EXPECT_EQ(thens.at(index), then) << "block " << index;
    }
    // The block limit is the number of pairs, from the first block on.
    EXPECT_EQ(host.Limits, std::vector<int32_t>(static_cast<size_t>(c.Blocks), c.Blocks));
    EXPECT_EQ(host.ProgramLines.back(), "    Stop");
    // The list is compared whole: title, count and clipboard notice. A warning would come as a
    // fourth message, so this also proves that none was given.
    EXPECT_EQ(host.Messages, (std::vector<std::string>{s.Var1Type + " " + s.ComparisonType + " " + s.Var2Type,
                                                       std::to_string(c.Blocks) + " Comparisons",
                                                       "The test program is now in the clipboard"}))
        << "boundary values are always held; these ranges too";
    EXPECT_EQ(host.Clipboard, host.ProgramText());
    // The depth has to be back at 0 when the run is over; PartsTest asks the same of a refused
    // run.
    EXPECT_EQ(host.HoldDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PlanTest, ::testing::ValuesIn(PlanCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Plans, BoundaryBlocksAssignAndCompareTheVariables) {
    TGeneratorSettings s = DesignedSettings();
    s.Var2Type = "byte";
    s.ComparisonType = "<";
    TRecordingHost host(s);
    TComparisonGenerator().Generate(s, host, {TValuePlan::Boundaries, 0});
    const auto blocks = BlocksOf(host.ProgramLines);
    ASSERT_EQ(blocks.size(), 64u);
    // Block 23: -1 has index 2 in sbyte's set and 255 has index 7 in byte's set of 8. The Else
    // branch prints the opposite relation, >= for <, and the opposite verdict, so the report names
    // the relation the device found and tells whether it was the expected one.
    EXPECT_EQ(blocks[2 * 8 + 7],
              (std::vector<std::string>{"    sBytein1 = -1", "    Bytein2 = 255",
                                        "    If sBytein1 < Bytein2 Then ", Then("-1 < 255", true), "    Else",
                                        "      HRSOut \"-1 >= 255\" : Gosub _No", "    Endif"}));
}

TEST(Plans, EveryBoundaryRunAssignsOnlyValuesItsKindsHold) {
    for (const auto& kind1 : OperandKinds) {
        for (const auto& kind2 : OperandKinds) {
            TGeneratorSettings s = DesignedSettings();
            s.Var1Type = kind1.Text;
            s.Var2Type = kind2.Text;
            TRecordingHost host(s);
            const TRunResult result = TComparisonGenerator().Generate(s, host, {TValuePlan::Boundaries, 0});
            // Three messages mean a run without warnings. If there are more, the text shows the
            // last one, which names the operand and its kind.
            EXPECT_EQ(host.Messages.size(), 3u)
                << kind1.Text << " " << kind2.Text << ": " << host.Messages.back();
            // The arguments are swapped for the second operand, so that a constant on either side
            // gets its set from the kind opposite. Sword against sdword, for example, must give 20
            // x 32 = 640 blocks.
            const size_t set1 = BoundaryValues(kind1.Kind, kind2.Kind).size();
            const size_t set2 = BoundaryValues(kind2.Kind, kind1.Kind).size();
            EXPECT_EQ(static_cast<size_t>(result.BlockCount), set1 * set2) << kind1.Text << " " << kind2.Text;
        }
    }
}

struct TPlanErrorCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Settings;
    // The complete error text, compared character by character.
    const char* Message;
};

// A bad step is quoted as typed, including the blank in ' -2'. The range from -2147483648 to
// 2147483647 with both bounds has 4294967296 values, and the designed range of operand 2 has 256,
// so the size must be worked out in more than 32 bits before it can be refused. The last two rows
// hold two mistakes each and fix which one is reported.
const TPlanErrorCase PlanErrorCases[] = {
    {"ZeroStep", {{"Var1Inc", "0"}}, "Var1Inc: every pair needs a step above 0, not '0'"},
    {"NegativeStep", {{"Var2Inc", " -2"}}, "Var2Inc: every pair needs a step above 0, not ' -2'"},
    {"TooManyPairs",
     {{"Var1Start", "-2147483648"}, {"Var1End", "2147483647"}},
     "every pair makes 4294967296 x 256 comparisons, more than the 2147483647 a run can count"},
    // Numbers and kinds are checked first, as in every run.
    {"BadNumberFirst", {{"Var1Inc", "0"}, {"Var2End", "x"}}, "'x' is not a valid integer value"},
    {"BadKindFirst", {{"Var1Inc", "0"}, {"Var2Type", "Byte"}}, "'Byte' is not a valid operand type"},
};

void PrintTo(const TPlanErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

class PlanErrorTest : public ::testing::TestWithParam<TPlanErrorCase> {};

TEST_P(PlanErrorTest, EveryPairStopsBeforeWritingAnything) {
    const auto& c = GetParam();
    TGeneratorSettings s = DesignedSettings();
    Apply(s, c.Settings);
    TRecordingHost host(s);
    try {
        // FAIL in the next line returns from the test, so the checks after the catch run when an
        // error was thrown.
        TComparisonGenerator().Generate(s, host, {TValuePlan::EveryPair, 0});
        FAIL() << "no error";
    } catch (const TUserError& error) {
        EXPECT_STREQ(error.what(), c.Message);
    }
    // The refusal has to come before any output. Even the title message, which opens the other
    // runs, must be absent.
    EXPECT_TRUE(host.ProgramLines.empty());
    EXPECT_TRUE(host.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PlanErrorTest, ::testing::ValuesIn(PlanErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Plans, EveryPairTakesAZeroStepOnASingleValue) {
    TGeneratorSettings s = DesignedSettings();
    // With equal bounds operand 1 has one value and no step is taken, so a step of 0 does no harm.
    // The ZeroStep row above has the same step over a longer range and is refused. One value
    // against 0 and 1 makes the 2 blocks.
    s.Var1Start = s.Var1End = "3";
    s.Var1Inc = "0";
    s.Var2Start = "0";
    s.Var2End = "1";
    s.Var2Up = true;
    TRecordingHost host(s);
    const TRunResult result = TComparisonGenerator().Generate(s, host, {TValuePlan::EveryPair, 0});
    EXPECT_EQ(result.BlockCount, 2);
    EXPECT_EQ(ThenLines(host.ProgramLines),
              (std::vector<std::string>{Then("3 >= 0", true), Then("3 >= 1", true)}));
}

// The warnings after the count, with the window's run.
struct TWarningCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Settings;
    // In the order they are reported, Var1's before Var2's; an empty list means the run must give
    // none.
    std::vector<std::string> Warnings;
};

// These runs leave out the end value. The float row therefore assigns 16777215, 16777216 and
// 16777217, and just the last of them is not exact, which gives "1 comparison". The wording
// changes with the count, the article with the kind, and float adds "exactly". For a wrong
// operator the suggestion ignores capitals and surrounding blanks or control characters: "GE"
// leads to '>=' and "=\r" to '='. Where nothing matches, as for "<<" and "=>", the sentence ends
// without a suggestion.
const TWarningCase WarningCases[] = {
    // Operand 1 governs: (1 - -2) / 1 = 3 blocks, -2, -1 and 0 ascending.
    {"ByteGivenNegatives",
     {{"Var1Type", "byte"},
      {"Var1Start", "-2"},
      {"Var1End", "1"},
      {"Var1Up", "1"},
      {"Var2Start", "0"},
      {"Var2End", "0"}},
     {"2 comparisons assign Var1 values that a byte cannot hold: their expected results may not be what the "
      "device computes"}},
    {"FloatBeyond2To24",
     {{"Var1Type", "float"},
      {"Var2Type", "sdword"},
      {"Var1Start", "16777215"},
      {"Var1End", "16777218"},
      {"Var1Up", "1"},
      {"Var2Start", "0"},
      {"Var2End", "0"}},
     {"1 comparison assigns Var1 a value that a float cannot hold exactly: its expected result may not be "
      "what "
      "the device computes"}},
    // 65534, 65535, 65536 against 32766, 32767, 32768.
    {"BothOperands",
     {{"Var1Type", "word"},
      {"Var2Type", "sword"},
      {"Var1Start", "65534"},
      {"Var1End", "65537"},
      {"Var1Up", "1"},
      {"Var2Start", "32766"},
      {"Var2End", "32769"},
      {"Var2Up", "1"}},
     {"1 comparison assigns Var1 a value that a word cannot hold: its expected result may not be what the "
      "device computes",
      "1 comparison assigns Var2 a value that an sword cannot hold: its expected result may not be what the "
      "device computes"}},
    {"DwordGivenMinusOne",
     {{"Var2Type", "dword"},
      {"Var1Start", "0"},
      {"Var1End", "0"},
      {"Var2Start", "-1"},
      {"Var2End", "1"},
      {"Var2Up", "1"}},
     {"1 comparison assigns Var2 a value that a dword cannot hold: its expected result may not be what the "
      "device computes"}},
    // A constant is not assigned: it is written as the literal it is.
    {"ConstantIsNeverWarnedAbout",
     {{"Var1Type", "constant"},
      {"Var1Start", "-300"},
      {"Var1End", "300"},
      {"Var2Start", "0"},
      {"Var2End", "0"}},
     {}},
    {"SDwordHoldsEverything",
     {{"Var1Type", "sdword"}, {"Var1Start", "-2147483648"}, {"Var1End", "2147483647"}, {"Var1Inc", "65536"}},
     {}},
    {"NameOfAnOperator",
     {{"ComparisonType", "lt"}},
     {"'lt' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
      "device; "
      "did you mean '<'?"}},
    {"NameInCapitals",
     {{"ComparisonType", "GE"}},
     {"'GE' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
      "device; "
      "did you mean '>='?"}},
    {"OperatorWithABlank",
     {{"ComparisonType", " <"}},
     {"' <' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
      "device; "
      "did you mean '<'?"}},
    {"NoOperatorMeant",
     {{"ComparisonType", "<<"}},
     {"'<<' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
      "device"}},
    {"ControlCharacterShownEscaped",
     {{"ComparisonType", "=\r"}},
     {"'=\\r' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
      "device; did you mean '='?"}},
    // With no expectation in the program, only the operator is warned about.
    {"OperatorWarningAlone",
     {{"Var1Type", "byte"}, {"ComparisonType", "=>"}, {"Var1Start", "-5"}},
     {"'=>' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
      "device"}},
};

void PrintTo(const TWarningCase& c, std::ostream* os) {
    *os << c.Name;
}

class WarningTest : public ::testing::TestWithParam<TWarningCase> {};

TEST_P(WarningTest, FollowsTheCountAndLeavesTheProgramAsItIs) {
    const auto& c = GetParam();
    TGeneratorSettings s = DesignedSettings();
    Apply(s, c.Settings);
    TRecordingHost host(s);
    // Without a third argument the generator uses its default plan, the window's run.
    const TRunResult result = TComparisonGenerator().Generate(s, host);
    ASSERT_EQ(result.End, TRunEnd::Copied);
    // Guards the two indexes and the iterator begin() + 3 below, which would be invalid with fewer
    // messages.
    ASSERT_GE(host.Messages.size(), 3u);
    EXPECT_EQ(host.Messages[1], std::to_string(result.BlockCount) + " Comparisons");
    EXPECT_EQ(host.Messages[2], "The test program is now in the clipboard");
    // What follows the first three messages must be the warnings and nothing else.
    EXPECT_EQ(std::vector<std::string>(host.Messages.begin() + 3, host.Messages.end()), c.Warnings);
    // The same list is handed back to the caller, so a caller can read the warnings without
    // looking at the host's messages.
    EXPECT_EQ(result.Warnings, c.Warnings);
}

INSTANTIATE_TEST_SUITE_P(Table, WarningTest, ::testing::ValuesIn(WarningCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Warnings, NoneWhenTheRunIsRefusedOrClosed) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Type = "byte"; // given -127 to 127: a byte cannot hold the negatives
    // A second reason for a warning beside the negatives, so that the short message lists below
    // show that neither was reported.
    s.ComparisonType = "lt";
    // With this flag on and Core14e off, the 255 blocks exceed what the device takes and the run
    // is refused.
    s.Core14 = true;
    s.Core14e = false;
    TRecordingHost refused(s);
    EXPECT_EQ(TComparisonGenerator().Generate(s, refused).End, TRunEnd::Refused);
    EXPECT_EQ(refused.Messages,
              (std::vector<std::string>{"byte lt sbyte",
                                        "255 Comparisons is too many for a standard 14-bit core device"}));

    // Lifts the limit on the block count, so the second run gets as far as writing blocks and can
    // be closed there.
    s.Core14 = false;
    TRecordingHost closed(s);
    // Asks for the close from within the run, when a block is reported. The run then ends without
    // its count, leaving the title as the one message.
    closed.OnBlock = [](TRecordingHost& h, int32_t) { h.Close = true; };
    EXPECT_EQ(TComparisonGenerator().Generate(s, closed).End, TRunEnd::Closed);
    EXPECT_EQ(closed.Messages, std::vector<std::string>{"byte lt sbyte"});
}

// A recording host that also notes where every part starts.
class TPartsRecordingHost : public TRecordingHost {
public:
    using TRecordingHost::TRecordingHost;
    void StartPart(int32_t part, int32_t parts) override {
        Starts.emplace_back(part, parts);
        // The number of lines received so far is the index of the next one, so this marks the
        // part's first line. It holds because the generator starts a part before sending its
        // lines.
        StartLines.push_back(ProgramLines.size());
    }
    // Pairs of part number, counted from 1, and total. Stays empty for a run that is not split.
    std::vector<std::pair<int32_t, int32_t>> Starts;
    // Grows together with Starts; the entries at the same index belong to the same part.
    std::vector<size_t> StartLines;
};

// The lines of each part as the host received them.
std::vector<std::vector<std::string>> Parts(const TPartsRecordingHost& host) {
    std::vector<std::vector<std::string>> parts;
    for (size_t i = 0; i < host.StartLines.size(); ++i) {
        const size_t end = i + 1 < host.StartLines.size() ? host.StartLines[i + 1] : host.ProgramLines.size();
        parts.emplace_back(host.ProgramLines.begin() + static_cast<long>(host.StartLines[i]),
                           host.ProgramLines.begin() + static_cast<long>(end));
    }
    return parts;
}

TEST(Parts, EachPartIsACompleteProgramAndTogetherTheyHoldTheWholeRun) {
    TGeneratorSettings s = DesignedSettings();
    // The same settings unsplit, as the reference for blocks, opening lines and messages.
    TRecordingHost whole(s);
    TComparisonGenerator().Generate(s, whole);
    const auto wholeBlocks = BlocksOf(whole.ProgramLines);
    // Besides the count, this makes sure that "Main:" was found, since BlocksOf gives no blocks
    // without it. The search below relies on that: adding 1 to the end iterator would be invalid.
    ASSERT_EQ(wholeBlocks.size(), 255u);
    // The opening lines up to and including "Main:", which the + 1 adds. Each part has to repeat
    // them to be a program of its own.
    const std::vector<std::string> preamble(
        whole.ProgramLines.begin(),
        std::find(whole.ProgramLines.begin(), whole.ProgramLines.end(), "Main:") + 1);

    TPartsRecordingHost host(s);
    const TRunResult result = TComparisonGenerator().Generate(s, host, {TValuePlan::Lockstep, 100});
    EXPECT_EQ(result.End, TRunEnd::Copied);
    EXPECT_EQ(result.BlockCount, 255);
    EXPECT_EQ(result.Parts, 3);
    EXPECT_EQ(host.Starts, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(host.StartLines.front(), 0u) << "the first part starts with the first line";

    std::vector<std::vector<std::string>> joined;
    // 255 blocks in parts of at most 100: full parts first, the remainder in the last one.
    const size_t sizes[] = {100, 100, 55};
    const auto parts = Parts(host);
    // Must stop the test on a mismatch, because sizes has three entries and the loop indexes it by
    // part.
    ASSERT_EQ(parts.size(), 3u);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i + 1));
        EXPECT_EQ(
            std::vector<std::string>(parts[i].begin(), parts[i].begin() + static_cast<long>(preamble.size())),
            preamble);
        EXPECT_EQ(parts[i].back(), "    Stop");
        // The line before Stop is a separator, so the part ends with a finished block and none is
        // cut in two.
        EXPECT_EQ(parts[i][parts[i].size() - 2], Separator);
        const auto blocks = BlocksOf(parts[i]);
        EXPECT_EQ(blocks.size(), sizes[i]);
        joined.insert(joined.end(), blocks.begin(), blocks.end());
    }
    // Comparing the joined list with the whole run's shows that no block is missing, repeated,
    // changed or out of order at the cuts.
    EXPECT_EQ(joined, wholeBlocks);
    EXPECT_EQ(host.Messages, whole.Messages) << "the count is the whole run's";
    // One copy for the run, not one per part.
    EXPECT_EQ(host.Copies, 1);
}

struct TPartsCase {
    const char* Name;
    const char* End1; // operand 1 from 0 ascending governs: End1 blocks
    // 0 turns splitting off. A run of exactly this length still stays in one piece.
    int32_t MaxBlocks;
    // The test gives Core14e the opposite value, so false selects the other core and not the
    // absence of both.
    bool Core14;
    TRunEnd End;
    std::vector<std::pair<int32_t, int32_t>> Starts;
    // What is expected after the title message. The test compares the first entry.
    std::vector<std::string> Messages;
};

// The device limit applies to the largest part, not to the run: 101 blocks pass as 100 and 1,
// while 255 in parts of 150 are refused because the first part has 150. That refused run still has
// both starts recorded, though no program lines remain.
const TPartsCase PartsCases[] = {
    {"FitsInOneProgramUnsplit", "100", 100, true, TRunEnd::Copied, {}, {"100 Comparisons"}},
    {"OneBlockOverMakesTwoParts", "101", 100, true, TRunEnd::Copied, {{1, 2}, {2, 2}}, {"101 Comparisons"}},
    {"PartsOfOne", "3", 1, false, TRunEnd::Copied, {{1, 3}, {2, 3}, {3, 3}}, {"3 Comparisons"}},
    // Parts larger than a standard 14-bit core device takes are refused, by the largest part.
    {"PartsAboveHundredAreRefused",
     "255",
     150,
     true,
     TRunEnd::Refused,
     {{1, 2}, {2, 2}},
     {"150 Comparisons is too many for a standard 14-bit core device"}},
    {"NoPartsStillRefused",
     "255",
     0,
     true,
     TRunEnd::Refused,
     {},
     {"255 Comparisons is too many for a standard 14-bit core device"}},
};

void PrintTo(const TPartsCase& c, std::ostream* os) {
    *os << c.Name;
}

class PartsTest : public ::testing::TestWithParam<TPartsCase> {};

TEST_P(PartsTest, SplitsOnlyARunLongerThanItsParts) {
    const auto& c = GetParam();
    TGeneratorSettings s = DesignedSettings();
    s.Var1Start = "0";
    s.Var1End = c.End1;
    s.Var1Up = true;
    // Operand 2 stays at 0, which leaves the number of blocks to operand 1: from 0 to End1 without
    // the end, so "101" makes 101 blocks.
    s.Var2Start = s.Var2End = "0";
    s.Halvern = false;
    s.Vesmar = true;
    s.Core14 = c.Core14;
    s.Core14e = !c.Core14;
    TPartsRecordingHost host(s);
    const TRunResult result = TComparisonGenerator().Generate(s, host, {TValuePlan::Lockstep, c.MaxBlocks});
    EXPECT_EQ(result.End, c.End);
    EXPECT_EQ(host.Starts, c.Starts);
    // An unsplit run reports 1 part although StartPart was not called.
    EXPECT_EQ(result.Parts, c.Starts.empty() ? 1 : static_cast<int32_t>(c.Starts.size()));
    ASSERT_GE(host.Messages.size(), 2u);
    EXPECT_EQ(host.Messages[1], c.Messages.front());
    if (c.End == TRunEnd::Refused) {
        EXPECT_TRUE(host.ProgramLines.empty());
        EXPECT_EQ(host.Copies, 0);
    } else {
        // Each part ends with its own Stop, so counting them gives the number of programs written.
        EXPECT_EQ(std::count(host.ProgramLines.begin(), host.ProgramLines.end(), "    Stop"),
                  static_cast<long>(result.Parts));
    }
    EXPECT_EQ(host.HoldDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PartsTest, ::testing::ValuesIn(PartsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The plan used here is Boundaries. It shows that splitting also works when the blocks come from
// pairs of sets and not from the lockstep run.
TEST(Parts, EveryPairIsSplitAsWell) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Type = "sword";
    s.Var2Type = "sdword";
    TPartsRecordingHost host(s);
    const TRunResult result = TComparisonGenerator().Generate(s, host, {TValuePlan::Boundaries, 100});
    EXPECT_EQ(result.BlockCount, 20 * 32);
    // 640 blocks in parts of 100 make six full parts and a seventh with the remaining 40.
    EXPECT_EQ(result.Parts, 7);
    const auto parts = Parts(host);
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(BlocksOf(parts.back()).size(), 40u);
    // The last pair joins the largest values of both sets, 32767 and 2147483647, which shows that
    // the final part ends where the plan ends.
    EXPECT_EQ(ThenLines(parts.back()).back(), Then("32767 >= 2147483647", false));
}

} // namespace
