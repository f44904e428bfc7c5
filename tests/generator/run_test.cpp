#include <gtest/gtest.h>

#include <climits>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "generator.h"
#include "recording_host.h"

namespace {

using TPairs = std::vector<std::pair<int32_t, int32_t>>;

// The value pairs of the blocks in a program, read back from their Then lines
// ("      HRSOut \"<value1> <operator> <value2>\" : Gosub ...").
TPairs PairsOf(const std::vector<std::string>& lines) {
    const std::string prefix = "      HRSOut \"";
    TPairs pairs;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i - 1].rfind("    If ", 0) != 0 || lines[i].rfind(prefix, 0) != 0) {
            continue;
        }
        const std::string relation = lines[i].substr(prefix.size(), lines[i].find('"', prefix.size()) - prefix.size());
        const size_t firstBlank = relation.find(' ');
        const size_t lastBlank = relation.rfind(' ');
        pairs.emplace_back(std::stoi(relation.substr(0, firstBlank)), std::stoi(relation.substr(lastBlank + 1)));
    }
    return pairs;
}

TPairs Sequence(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    return TPairs(pairs);
}

struct TRunCase {
    const char* Name;
    const char* Start1;
    const char* End1;
    const char* Inc1;
    bool Up1;
    const char* Start2;
    const char* End2;
    const char* Inc2;
    bool Up2;
    int32_t Blocks;
    TPairs FirstPairs;                 // the first pairs written, as many as given
    std::vector<std::string> Warnings; // after the clipboard message: values an sbyte cannot hold
};

std::string Unheld(const char* count, const char* operand) {
    return std::string(count) + " comparisons assign " + operand +
           " values that an sbyte cannot hold: their expected results may not be what the device computes";
}

const TRunCase RunCases[] = {
    // As the window shows at first start: equal values from 127 down to -127.
    {"DesignedStateDescends", "-128", "127", "1", false, "-128", "127", "1", false, 255,
     Sequence({{127, 127}, {126, 126}, {125, 125}}), {}},
    // The limit counts steps between the bounds, not values.
    {"AscendingStopsBeforeTheEnd", "-128", "127", "1", true, "-128", "127", "1", true, 255,
     Sequence({{-128, -128}, {-127, -127}}), {}},
    // Spans tie (10 and 10): operand 2 governs, (0 - -10) / 5 = 2.
    {"TieGoesToOperandTwo", "0", "10", "1", true, "-10", "0", "5", true, 2, Sequence({{0, -10}, {1, -5}}), {}},
    // Operand 1 has the larger span and governs; operand 2 cycles through its short range.
    {"ShortRangeCyclesAgainstLongOne", "0", "5", "1", true, "0", "1", "1", true, 5,
     Sequence({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), {}},
    // The wrap resets to the opposite bound exactly, without carrying the overshoot.
    {"WrapDoesNotCarryOvershoot", "-128", "127", "8", true, "-1000", "1000", "1", true, 2000,
     Sequence({{-128, -1000}, {-120, -999}}), {Unheld("1744", "Var2")}},
    {"DescendingWrapResetsToEnd", "0", "10", "4", false, "0", "100", "1", true, 100,
     Sequence({{10, 0}, {6, 1}, {2, 2}, {10, 3}, {6, 4}}), {}},
    // Span 1 wraps to -1, so operand 2 governs.
    {"FullRangeSpanWrapsNegative", "-2147483648", "2147483647", "1", true, "-128", "127", "1", true, 255,
     Sequence({{-2147483648, -128}, {-2147483647, -127}}), {Unheld("255", "Var1")}},
    // Both spans are -1; operand 2's end minus start wraps to -1: one block.
    {"BothFullRangesWriteOneBlock", "-2147483648", "2147483647", "1", true, "-2147483648", "2147483647", "1", true, 1,
     Sequence({{-2147483648, -2147483648}}),
     {"1 comparison assigns Var1 a value that an sbyte cannot hold: its expected result may not be what the "
      "device computes",
      "1 comparison assigns Var2 a value that an sbyte cannot hold: its expected result may not be what the "
      "device computes"}},
    // Past 2147483647 the value overflows to negative numbers instead of wrapping to the start.
    {"AscendingPastLargestIntOverflows", "2147483646", "2147483647", "1", true, "0", "4", "1", true, 4,
     Sequence({{2147483646, 0}, {2147483647, 1}, {-2147483648, 2}, {-2147483647, 3}}), {Unheld("4", "Var1")}},
    // A negative increment on the governing operand makes the limit negative: one block.
    {"NegativeIncrementWritesOneBlock", "0", "10", "-1", true, "0", "1", "1", true, 1, Sequence({{0, 0}}), {}},
    // A negative increment on the other operand reverses its travel and defeats the wrap test.
    {"NegativeIncrementReversesTravel", "0", "1", "-1", true, "0", "3", "1", true, 3,
     Sequence({{0, 0}, {-1, 1}, {-2, 2}}), {}},
    // An increment of 0 on the operand that does not govern keeps its first value.
    {"ZeroIncrementOnOtherOperand", "0", "1", "0", false, "0", "3", "1", true, 3,
     Sequence({{1, 0}, {1, 1}, {1, 2}}), {}},
    // A start above the end pins an ascending operand at its start and a descending one at its end.
    {"StartAboveEndPinsAscendingAtStart", "10", "0", "1", true, "0", "20", "1", true, 20,
     Sequence({{10, 0}, {10, 1}, {10, 2}}), {}},
    {"StartAboveEndPinsDescendingAtEnd", "10", "0", "1", false, "0", "20", "1", true, 20,
     Sequence({{0, 0}, {0, 1}, {0, 2}}), {}},
    // The stop test follows the block: a limit of zero still gives one block.
    {"ZeroLimitStillWritesOneBlock", "3", "3", "1", true, "3", "3", "1", true, 1, Sequence({{3, 3}}), {}},
    {"HexadecimalBounds", "$0", "0x3", "1", true, "0", "0", "1", true, 3, Sequence({{0, 0}, {1, 0}, {2, 0}}), {}},
};

void PrintTo(const TRunCase& c, std::ostream* os) {
    *os << c.Name;
}

class RunTest : public ::testing::TestWithParam<TRunCase> {};

TEST_P(RunTest, StepsAndCountsBlocks) {
    const auto& c = GetParam();
    TGeneratorSettings s = DesignedSettings();
    s.Var1Start = c.Start1;
    s.Var1End = c.End1;
    s.Var1Inc = c.Inc1;
    s.Var1Up = c.Up1;
    s.Var2Start = c.Start2;
    s.Var2End = c.End2;
    s.Var2Inc = c.Inc2;
    s.Var2Up = c.Up2;
    TRecordingHost host(s);
    TComparisonGenerator generator;
    const TRunResult result = generator.Generate(s, host);

    EXPECT_EQ(result.End, TRunEnd::Copied);
    EXPECT_EQ(result.BlockCount, c.Blocks);
    // The count a front end works out before the run (the window's memory refusal) is the count the run writes.
    EXPECT_EQ(LockstepBlocks(ParseRunNumbers(s)), c.Blocks);
    const TPairs pairs = PairsOf(host.ProgramLines);
    ASSERT_EQ(pairs.size(), static_cast<size_t>(c.Blocks));
    ASSERT_GE(pairs.size(), c.FirstPairs.size());
    EXPECT_EQ(TPairs(pairs.begin(), pairs.begin() + static_cast<long>(c.FirstPairs.size())), c.FirstPairs);
    EXPECT_EQ(host.ProgramLines.back(), "    Stop");
    std::vector<std::string> messages = {"sbyte >= sbyte", std::to_string(c.Blocks) + " Comparisons",
                                         "The test program is now in the clipboard"};
    messages.insert(messages.end(), c.Warnings.begin(), c.Warnings.end());
    EXPECT_EQ(host.Messages, messages);
    EXPECT_EQ(host.Clipboard, host.ProgramText());
    EXPECT_EQ(host.HoldDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RunTest, ::testing::ValuesIn(RunCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Generate, DesignedStateComparesEqualValuesDownTo127Below) {
    TGeneratorSettings s = DesignedSettings();
    TRecordingHost host(s);
    TComparisonGenerator().Generate(s, host);
    const TPairs pairs = PairsOf(host.ProgramLines);
    ASSERT_EQ(pairs.size(), 255u);
    EXPECT_EQ(pairs.back(), std::make_pair(-127, -127));
    for (size_t i = 0; i < host.ProgramLines.size(); ++i) {
        EXPECT_EQ(host.ProgramLines[i].find("Gosub _No") != std::string::npos,
                  host.ProgramLines[i].find(" < ") != std::string::npos)
            << "every comparison holds: only the Else lines call _No; line " << i;
    }
}

struct TRefusalCase {
    const char* Name;
    const char* End1;
    bool Halvern;
    bool Core14;
    TRunEnd End;
};

const TRefusalCase RefusalCases[] = {
    {"HundredBlocksAreCopied", "100", false, true, TRunEnd::Copied},
    {"HundredAndOneAreRefused", "101", false, true, TRunEnd::Refused},
    {"RefusedWithHalvernToo", "101", true, true, TRunEnd::Refused},
    {"OtherDevicesTakeAnyCount", "101", false, false, TRunEnd::Copied},
};

void PrintTo(const TRefusalCase& c, std::ostream* os) {
    *os << c.Name;
}

class RefusalTest : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusalTest, StandardCoreTakesAtMostHundredComparisons) {
    const auto& c = GetParam();
    TGeneratorSettings s = DesignedSettings();
    s.Var1Start = "0";
    s.Var1End = c.End1;
    s.Var1Up = true;
    s.Var2Start = "0";
    s.Var2End = "1";
    s.Halvern = c.Halvern;
    s.Vesmar = !c.Halvern;
    s.Core14 = c.Core14;
    s.Core14e = !c.Core14;
    TRecordingHost host(s);
    const TRunResult result = TComparisonGenerator().Generate(s, host);
    EXPECT_EQ(result.End, c.End);
    const std::string count = c.End1;
    if (c.End == TRunEnd::Refused) {
        EXPECT_TRUE(host.ProgramLines.empty());
        EXPECT_EQ(host.Copies, 0);
        EXPECT_EQ(host.Messages,
                  (std::vector<std::string>{"sbyte >= sbyte",
                                            count + " Comparisons is too many for a standard 14-bit core device"}));
    } else {
        EXPECT_EQ(host.Copies, 1);
        EXPECT_EQ(host.Messages.at(1), count + " Comparisons");
    }
    EXPECT_EQ(host.HoldDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Generate, OneBlockIsReportedWithoutSingular) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Start = s.Var1End = s.Var2Start = s.Var2End = "7";
    TRecordingHost host(s);
    TComparisonGenerator().Generate(s, host);
    EXPECT_EQ(host.Messages.at(1), "1 Comparisons");
}

TEST(Generate, CancelEndsAfterTheBlockInProgressAndStillCopies) {
    TGeneratorSettings s = DesignedSettings();
    TRecordingHost host(s);
    host.Cancel = true; // left over from before the run: the run clears it
    long linesAtCancel = 0;
    host.OnProgramLine = [&](TRecordingHost& h) {
        // Cancel pressed while the third block's If line is being written.
        if (PairsOf(h.ProgramLines).size() == 3 && h.ProgramLines.back().rfind("    If ", 0) == 0) {
            h.Cancel = true;
            linesAtCancel = h.ProgramLinesSeen;
        }
    };
    const TRunResult result = TComparisonGenerator().Generate(s, host);
    EXPECT_GT(linesAtCancel, 0);
    EXPECT_EQ(result.BlockCount, 4) << "the cancelled block and nothing after it";
    EXPECT_EQ(host.ProgramLines.back(), "    Stop");
    EXPECT_EQ(host.ProgramLines[host.ProgramLines.size() - 2], "'-----------------");
    EXPECT_EQ(host.Copies, 1);
    EXPECT_EQ(host.Messages.at(1), "4 Comparisons");
    EXPECT_EQ(host.HoldDepth, 0);
}

TEST(Generate, CloseEndsAfterTheBlockWithoutCopyingOrCounting) {
    TGeneratorSettings s = DesignedSettings();
    TRecordingHost host(s);
    host.OnBlock = [](TRecordingHost& h, int32_t count) {
        if (count == 2) {
            h.Close = true;
        }
    };
    const TRunResult result = TComparisonGenerator().Generate(s, host);
    EXPECT_EQ(result.End, TRunEnd::Closed);
    EXPECT_EQ(result.BlockCount, 2);
    EXPECT_EQ(host.ProgramLines.back(), "    Stop");
    EXPECT_EQ(host.Copies, 0);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"sbyte >= sbyte"});
    EXPECT_EQ(host.HoldDepth, 0);
}

TEST(Generate, CloseStillShowsTheRefusal) {
    TGeneratorSettings s = DesignedSettings();
    s.Core14 = true;
    s.Core14e = false;
    TRecordingHost host(s);
    host.OnBlock = [](TRecordingHost& h, int32_t count) {
        if (count == 150) {
            h.Close = true;
        }
    };
    const TRunResult result = TComparisonGenerator().Generate(s, host);
    EXPECT_EQ(result.End, TRunEnd::Refused);
    EXPECT_EQ(host.Messages.back(), "150 Comparisons is too many for a standard 14-bit core device");
    EXPECT_TRUE(host.ProgramLines.empty());
}

TEST(Generate, LiveReadsApplyFromTheNextRead) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Start = "0";
    s.Var1End = "10";
    s.Var1Up = true;
    s.Var2Start = s.Var2End = "0";
    TRecordingHost host(s);
    // Called once the second block is written and both operands have stepped.
    host.OnBlock = [](TRecordingHost& h, int32_t count) {
        if (count == 2) {
            h.Live.Boolean = true; // from the third block on
            h.Live.Var1Up = false; // the step after the third block descends
        }
    };
    TComparisonGenerator().Generate(s, host);
    EXPECT_EQ(PairsOf(host.ProgramLines),
              Sequence({{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}, {10, 0}, {9, 0}, {8, 0}, {7, 0}, {6, 0}}));
    std::vector<std::string> ifLines;
    for (const auto& line : host.ProgramLines) {
        if (line.rfind("    If ", 0) == 0) {
            ifLines.push_back(line);
        }
    }
    ASSERT_EQ(ifLines.size(), 10u);
    EXPECT_EQ(ifLines[1], "    If sBytein1 >= sBytein2 Then ");
    EXPECT_EQ(ifLines[2], "    If sBytein1 >= sBytein2 And sBytein1 >= sBytein2 Then ");
}

TEST(Generate, ConstantOperandsAreWrittenAsLiterals) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Type = "constant";
    s.Var2Type = "constant";
    s.Var1Start = "-1";
    s.Var1End = "1";
    s.Var1Up = true;
    s.Var2Start = s.Var2End = "0";
    TRecordingHost host(s);
    TComparisonGenerator().Generate(s, host);
    for (const auto& line : host.ProgramLines) {
        EXPECT_EQ(line.find("Dim "), std::string::npos) << line;
        EXPECT_EQ(line.find(" = "), std::string::npos) << "no assignment: " << line;
    }
    EXPECT_NE(std::find(host.ProgramLines.begin(), host.ProgramLines.end(), "    If -1 >= 0 Then "),
              host.ProgramLines.end());
    EXPECT_NE(std::find(host.ProgramLines.begin(), host.ProgramLines.end(), "    If 0 >= 0 Then "),
              host.ProgramLines.end());
}

struct TErrorCase {
    const char* Name;
    const char* Var1Inc;
    const char* Var2Inc;
    const char* Var1Start;
    const char* Var2End;
    const char* Var1Type;
    const char* Message;
};

const TErrorCase BeforeWritingCases[] = {
    {"LettersAfterDigitsNameTheWholeText", "1", "1", "12ab", "127", "sbyte", "'12ab' is not a valid integer value"},
    // The increments are parsed before the bounds.
    {"IncrementsAreParsedFirst", "1", "x", "12ab", "127", "sbyte", "'x' is not a valid integer value"},
    {"EmptyBound", "1", "1", "-128", "", "sbyte", "'' is not a valid integer value"},
    // Numbers are checked before the kinds.
    {"BadNumberBeforeBadKind", "1", "1", "-128", "1e3", "Byte", "'1e3' is not a valid integer value"},
    {"UnknownKind", "1", "1", "-128", "127", "Byte", "'Byte' is not a valid operand type"},
};

void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

class BeforeWritingTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(BeforeWritingTest, StopsWithBothPanesEmpty) {
    const auto& c = GetParam();
    TGeneratorSettings s = DesignedSettings();
    s.Var1Inc = c.Var1Inc;
    s.Var2Inc = c.Var2Inc;
    s.Var1Start = c.Var1Start;
    s.Var2End = c.Var2End;
    s.Var1Type = c.Var1Type;
    TRecordingHost host(s);
    host.ProgramLines = {"left from an earlier run"};
    host.Messages = {"left from an earlier run"};
    try {
        TComparisonGenerator().Generate(s, host);
        FAIL() << "no error";
    } catch (const TUserError& error) {
        EXPECT_STREQ(error.what(), c.Message);
    }
    EXPECT_TRUE(host.ProgramLines.empty());
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(host.Holds, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BeforeWritingTest, ::testing::ValuesIn(BeforeWritingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Generate, ZeroIncrementOnGoverningOperandFailsAfterTheFirstBlock) {
    TGeneratorSettings s = DesignedSettings();
    s.Var2Inc = "0"; // spans tie: operand 2 governs
    TRecordingHost host(s);
    try {
        TComparisonGenerator().Generate(s, host);
        FAIL() << "no error";
    } catch (const TUserError& error) {
        EXPECT_STREQ(error.what(), "Division by zero");
    }
    EXPECT_EQ(PairsOf(host.ProgramLines), Sequence({{127, 127}}));
    EXPECT_EQ(host.ProgramLines.back(), "'-----------------") << "no Stop line";
    EXPECT_EQ(host.ProgramLines.front(), "' Halvern Comparison test") << "the preamble stays";
    EXPECT_EQ(host.HoldDepth, 0) << "the hold is released on the way out";
    EXPECT_EQ(host.Copies, 0);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"sbyte >= sbyte"});
    // Before the run the count is not known: the run fails after its first block.
    EXPECT_EQ(LockstepBlocks(ParseRunNumbers(s)), std::nullopt);
}

// The message of the TUserError that `action` raises; "no error" when it raises none.
template <typename TAction> std::string UserErrorOf(TAction action) {
    try {
        action();
    } catch (const TUserError& error) {
        return error.what();
    }
    return "no error";
}

// The numbers of a run that are all integers, or nothing when any one of the six is not.
TEST(Generate, TryParseRunNumbersTakesAllSixOrNothing) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Start = "-5";
    s.Var1End = "$10";
    s.Var1Inc = "2";
    s.Var2Start = "0";
    s.Var2End = "7";
    s.Var2Inc = "0x3";
    const std::optional<TRunNumbers> numbers = TryParseRunNumbers(s);
    ASSERT_TRUE(numbers);
    EXPECT_EQ(std::vector<int32_t>({numbers->Start1, numbers->End1, numbers->Increment1, numbers->Start2,
                                    numbers->End2, numbers->Increment2}),
              std::vector<int32_t>({-5, 16, 2, 0, 7, 3}));

    const std::pair<const char*, std::string TGeneratorSettings::*> fields[] = {
        {"Var1Start", &TGeneratorSettings::Var1Start}, {"Var1End", &TGeneratorSettings::Var1End},
        {"Var1Inc", &TGeneratorSettings::Var1Inc},     {"Var2Start", &TGeneratorSettings::Var2Start},
        {"Var2End", &TGeneratorSettings::Var2End},     {"Var2Inc", &TGeneratorSettings::Var2Inc},
    };
    for (const auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        TGeneratorSettings bad = s;
        bad.*field = "1x";
        EXPECT_EQ(TryParseRunNumbers(bad), std::nullopt);
        EXPECT_EQ(UserErrorOf([&] { ParseRunNumbers(bad); }), "'1x' is not a valid integer value");
    }
}

// The lockstep block limit before the "at least one block" rule, and the zero step that it divides by.
TEST(Generate, LockstepBlockLimitIsTheGoverningSpanOverItsStep) {
    TRunNumbers numbers{0, 10, 3, 0, 4, 1}; // operand 1 has the larger span and governs: 10 / 3
    EXPECT_EQ(LockstepBlockLimit(numbers), 3);
    EXPECT_EQ(LockstepBlocks(numbers), 3);
    numbers.End2 = -10; // the spans tie: operand 2 governs, (-10 - 0) / 1
    EXPECT_EQ(LockstepBlockLimit(numbers), -10);
    EXPECT_EQ(LockstepBlocks(numbers), 1) << "a limit below 1 still writes one block";
    numbers.Increment1 = 0; // the step of the operand that does not govern divides nothing
    EXPECT_EQ(LockstepBlocks(numbers), 1);
    numbers.Increment2 = 0;
    EXPECT_EQ(LockstepBlocks(numbers), std::nullopt);
    EXPECT_EQ(UserErrorOf([&] { LockstepBlockLimit(numbers); }), "Division by zero");
}

TEST(Generate, PreambleIsWrittenBeforeTheHoldAndBlocksUnderIt) {
    TGeneratorSettings s = DesignedSettings();
    TRecordingHost host(s);
    std::vector<int> depthAtLine;
    host.OnProgramLine = [&](TRecordingHost& h) { depthAtLine.push_back(h.HoldDepth); };
    TComparisonGenerator().Generate(s, host);
    ASSERT_GT(depthAtLine.size(), 20u);
    EXPECT_EQ(depthAtLine[0], 0) << "header";
    EXPECT_EQ(depthAtLine[19], 0) << "Main:";
    EXPECT_EQ(depthAtLine[20], 1) << "first block";
    EXPECT_EQ(depthAtLine.back(), 1) << "Stop";
    EXPECT_EQ(host.Holds, 1);
    EXPECT_EQ(host.HoldDepth, 0);
}

TEST(Generate, ReportsEveryLimitItComputes) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Start = "0";
    s.Var1End = "3";
    s.Var2Start = "0";
    s.Var2End = "1";
    TRecordingHost host(s);
    TComparisonGenerator().Generate(s, host);
    EXPECT_EQ(host.Limits, (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(host.LastCount, 3);
}

} // namespace
