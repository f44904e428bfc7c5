/*
 * Checks the text the generator writes, at three depths: how two operand kinds resolve to names
 * and types, how a preamble or a single comparison block reads line by line, and how a whole run
 * reads on the clipboard. Each test starts from DesignedSettings, changes a few fields and gives
 * the settings to a recording host, whose ProgramLines, Messages and Clipboard are then compared.
 * Where a test calls the steps itself, the operator text is set first, then the operands are
 * resolved, and only then are lines written. The golden cases go through Generate instead and
 * compare its clipboard text with stored files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "generator.h"
#include "golden.h"
#include "recording_host.h"

namespace {

using TLines = std::vector<std::string>;

// Expected with Vesmar even when no device flag is set, and absent for Halvern and for no
// compiler. The closing "'" line belongs to this group, so the Dim lines follow it directly.
const TLines SerialDeclarations = {"    Declare Hserial_Baud = 9600", "    Declare Hserial_RCSTA = %10010000",
                                   "    Declare Hserial_TXSTA = %00100100", "    Declare Hserial_Clear = On", "'"};

// These 16 lines follow the Dim lines in every case. "Goto Main" jumps over the two report
// routines, so they run only through Gosub. "\\r" is a backslash and an r in the written program,
// not a carriage return. With the two Halvern header lines and two Dim lines the preamble is 20
// lines long, which puts "Main:" at index 19.
const TLines ReportTail = {"'",
                          "'-----------------",
                          "    Goto Main",
                          "'",
                          "'-----------------",
                          "_Yes:",
                          "    HRSOut \" Yes\\r\"",
                          "    Return",
                          "'",
                          "'-----------------",
                          "_No:",
                          "    HRSOut \" No ********\\r\"",
                          "    Return",
                          "'",
                          "'-----------------",
                          "Main:"};

// Appends the parts in order; an empty part adds nothing, which the case without a compiler relies
// on. PreambleCases calls this during static initialization, so SerialDeclarations must stay
// defined above that table.
TLines Join(std::initializer_list<TLines> parts) {
    TLines all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Sets the flags independently, so a case can select no compiler or no device at all. The operand
// kinds are fixed at byte and sword to give each case the same two Dim lines.
TGeneratorSettings Flags(bool halvern, bool vesmar, bool core14, bool core14e, bool core16) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Type = "byte";
    s.Var2Type = "sword";
    s.Halvern = halvern;
    s.Vesmar = vesmar;
    s.Core14 = core14;
    s.Core14e = core14e;
    s.Core16 = core16;
    return s;
}

struct TPreambleCase {
    const char* Name;
    TGeneratorSettings Settings;
    TLines Header;
};

// Tied to the kinds set in Flags: a change to one needs the matching change here.
const TLines Declarations = {"    Dim Bytein1 As Byte", "    Dim sWordin2 As SWord"};

// Header holds only what comes before the Dim lines. With Vesmar the device flag picks the title
// and the Device line, and the enhanced core and 18F add two optimiser declarations. Without a
// device that whole part drops out and just the serial declarations remain.
const TPreambleCase PreambleCases[] = {
    {"Halvern", Flags(true, false, false, true, false), {"' Halvern Comparison test", "'"}},
    // Halvern ignores the device flags, whichever is set.
    {"HalvernWithStandardCore", Flags(true, false, true, false, false), {"' Halvern Comparison test", "'"}},
    {"VesmarStandardCore",
     Flags(false, true, true, false, false),
     Join({{"' Vesmar Comparison test for standard 14-bit core devices", "'", "    Declare Reminders = Off",
            "    Device = 16F877", "    Declare Xtal = 4", "'"},
           SerialDeclarations})},
    {"VesmarEnhancedCore",
     Flags(false, true, false, true, false),
     Join({{"' Vesmar Comparison test for enhanced 14-bit core devices", "'", "    Declare Reminders = Off",
            "    Device = 16F1939", "    Declare Xtal = 4", "'", "    Declare Optimiser_Level = 1",
            "    Declare Dead_Code_Remove = On", "'"},
           SerialDeclarations})},
    {"Vesmar18F",
     Flags(false, true, false, false, true),
     Join({{"' Vesmar Comparison test for 18F devices", "'", "    Declare Reminders = Off", "    Device = 18F452",
            "    Declare Xtal = 4", "'", "    Declare Optimiser_Level = 1", "    Declare Dead_Code_Remove = On",
            "'"},
           SerialDeclarations})},
    {"VesmarWithoutDevice", Flags(false, true, false, false, false), SerialDeclarations},
    {"NoCompiler", Flags(false, false, false, true, false), {}},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const TPreambleCase& c, std::ostream* os) {
    *os << c.Name;
}

class PreambleTest : public ::testing::TestWithParam<TPreambleCase> {};

// The comparison covers the whole of ProgramLines, so it also shows that resolving the operands
// adds no program line of its own.
TEST_P(PreambleTest, WritesHeaderDeclarationsAndReports) {
    const auto& c = GetParam();
    TRecordingHost host(c.Settings);
    TComparisonGenerator generator;
    generator.SetOperatorText(c.Settings.ComparisonType);
    generator.ResolveOperands(c.Settings, host);
    generator.WritePreamble(host);
    EXPECT_EQ(host.ProgramLines, Join({c.Header, Declarations, ReportTail}));
}

// The lambda turns Name into the last part of the test name. GoogleTest needs these to be unique
// within the table and made of letters and digits, so a new case must not use blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, PreambleTest, ::testing::ValuesIn(PreambleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Resolves the operands of `settings` and writes one block of value1 against value2.
TLines Block(TGeneratorSettings settings, int32_t value1, int32_t value2) {
    TRecordingHost host(settings);
    TComparisonGenerator generator;
    generator.SetOperatorText(settings.ComparisonType);
    generator.ResolveOperands(settings, host);
    // No preamble is written here, so index 0 of the result is the first assignment and, with two
    // variables, index 2 is the If line.
    generator.WriteComparisonBlock(value1, value2, host);
    return host.ProgramLines;
}

// Both operands keep the designed kind, sbyte, unless the caller changes it; hence sBytein1 and
// sBytein2 in the expected lines.
TGeneratorSettings Operator(const char* text) {
    TGeneratorSettings s = DesignedSettings();
    s.ComparisonType = text;
    return s;
}

// ThenLine is what the device prints when it finds the comparison true, ElseLine when it finds it
// false. Exactly one of them calls _Yes, the one a correct device reaches. For 5 = 6 that is the
// Else line: "5 = 6" goes to _No and "5 <> 6" to _Yes.
struct TBranchCase {
    const char* Name;
    const char* Operator;
    int32_t Value1;
    int32_t Value2;
    const char* ThenLine;
    const char* ElseLine;
};

// The complements pair up as = with <>, < with >=, and > with <=. Equal values separate the strict
// operators from the inclusive ones. The last case guards against comparing by subtraction:
// -2147483648 - 2147483647 wraps to 1 in 32 bits, which would make the smaller value look greater.
const TBranchCase BranchCases[] = {
    {"EqualHolds", "=", 5, 5, "      HRSOut \"5 = 5\" : Gosub _Yes", "      HRSOut \"5 <> 5\" : Gosub _No"},
    {"EqualFails", "=", 5, 6, "      HRSOut \"5 = 6\" : Gosub _No", "      HRSOut \"5 <> 6\" : Gosub _Yes"},
    {"NotEqualHolds", "<>", 1, 2, "      HRSOut \"1 <> 2\" : Gosub _Yes", "      HRSOut \"1 = 2\" : Gosub _No"},
    {"NotEqualFails", "<>", 2, 2, "      HRSOut \"2 <> 2\" : Gosub _No", "      HRSOut \"2 = 2\" : Gosub _Yes"},
    // The expectation is signed whatever the declared kinds.
    {"LessIsSigned", "<", -1, 0, "      HRSOut \"-1 < 0\" : Gosub _Yes", "      HRSOut \"-1 >= 0\" : Gosub _No"},
    {"LessFailsOnEqual", "<", 0, 0, "      HRSOut \"0 < 0\" : Gosub _No", "      HRSOut \"0 >= 0\" : Gosub _Yes"},
    {"GreaterHolds", ">", 3, -3, "      HRSOut \"3 > -3\" : Gosub _Yes", "      HRSOut \"3 <= -3\" : Gosub _No"},
    {"GreaterFailsOnEqual", ">", 3, 3, "      HRSOut \"3 > 3\" : Gosub _No", "      HRSOut \"3 <= 3\" : Gosub _Yes"},
    {"LessOrEqualHoldsOnEqual", "<=", 9, 9, "      HRSOut \"9 <= 9\" : Gosub _Yes",
     "      HRSOut \"9 > 9\" : Gosub _No"},
    {"LessOrEqualFails", "<=", 10, 9, "      HRSOut \"10 <= 9\" : Gosub _No", "      HRSOut \"10 > 9\" : Gosub _Yes"},
    {"GreaterOrEqualExtremes", ">=", INT32_MIN, INT32_MAX,
     "      HRSOut \"-2147483648 >= 2147483647\" : Gosub _No",
     "      HRSOut \"-2147483648 < 2147483647\" : Gosub _Yes"},
};

void PrintTo(const TBranchCase& c, std::ostream* os) {
    *os << c.Name;
}

class BranchTest : public ::testing::TestWithParam<TBranchCase> {};

TEST_P(BranchTest, ThenPrintsTheComparisonAndElseItsComplement) {
    const auto& c = GetParam();
    TGeneratorSettings s = Operator(c.Operator);
    s.Var1Type = "byte"; // a byte operand still gets the signed expectation
    // The value is written as given even when the declared kind cannot hold it: LessIsSigned
    // assigns -1 to Bytein1.
    const TLines expected = {"    Bytein1 = " + std::to_string(c.Value1),
                             "    sBytein2 = " + std::to_string(c.Value2),
                             "    If Bytein1 " + std::string(c.Operator) + " sBytein2 Then ",
                             c.ThenLine,
                             "    Else",
                             c.ElseLine,
                             "    Endif",
                             "'-----------------"};
    EXPECT_EQ(Block(s, c.Value1, c.Value2), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BranchTest, ::testing::ValuesIn(BranchCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Joining a comparison to itself with And leaves its truth value unchanged, so the expected branch
// is the same as without the Boolean setting.
TEST(WriteComparisonBlock, BooleanWritesTheComparisonTwiceJoinedByAnd) {
    TGeneratorSettings s = Operator("<>");
    s.Var1Type = "word";
    s.Var2Type = "word";
    s.Boolean = true;
    const TLines lines = Block(s, 1, 2);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "    If Wordin1 <> Wordin2 And Wordin1 <> Wordin2 Then ");
}

// The operator text is copied into the If line without a check, but the branches need a known
// complement. For an unknown operator the Then line, the Else and the Else line are all left out,
// while the assignments and the Endif stay.
TEST(WriteComparisonBlock, OperatorOutsideTheTableWritesNoBranches) {
    TGeneratorSettings s = Operator("=<");
    s.Var2Type = "float";
    const TLines expected = {"    sBytein1 = 4", "    Floatin2 = -4", "    If sBytein1 =< Floatin2 Then ",
                             "    Endif", "'-----------------"};
    EXPECT_EQ(Block(s, 4, -4), expected);
}

TEST(WriteComparisonBlock, OperatorMatchesCaseAndBlanksExactly) {
    // " =" is not "=": the block has no branch lines.
    EXPECT_EQ(Block(Operator(" ="), 1, 1).size(), 5u);
    // Eight lines is the full block; the three that go missing above are the two HRSOut lines and
    // the Else between them.
    EXPECT_EQ(Block(Operator("="), 1, 1).size(), 8u);
}

// The digit comes from the operand's position. The message is built while the operands are
// resolved, from the kind texts in the settings rather than the resolved names, so the operator
// text has to be set beforehand.
TEST(ResolveOperands, SameKindsDifferByTheirDigitAndTheMessageKeepsTheTexts) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Type = "sbyte";
    s.Var2Type = "word";
    TRecordingHost host(s);
    TComparisonGenerator generator;
    generator.SetOperatorText(">=");
    generator.ResolveOperands(s, host);
    EXPECT_EQ(generator.Operand1().Name, "sBytein1");
    EXPECT_EQ(generator.Operand1().DeclaredType, "SByte");
    EXPECT_EQ(generator.Operand2().Name, "Wordin2");
    EXPECT_EQ(host.Messages, TLines{"sbyte >= word"});
}

// One Type serves both positions, because the digit enters the name but not the declared type.
struct TKindCase {
    const char* Text;
    const char* Name1;
    const char* Name2;
    const char* Type;
};

// No operator is set, since names and types do not depend on it. Capitals differ between name and
// type, as in sBytein1 against SByte, so neither can be derived from the other by adding a digit.
// The kind "constant" is not in this table; it is written as a literal without a Dim line.
TEST(ResolveOperands, EveryKindHasItsNamesAndType) {
    const TKindCase kinds[] = {{"byte", "Bytein1", "Bytein2", "Byte"},       {"word", "Wordin1", "Wordin2", "Word"},
                               {"dword", "Dwordin1", "Dwordin2", "Dword"},   {"float", "Floatin1", "Floatin2", "Float"},
                               {"sbyte", "sBytein1", "sBytein2", "SByte"},   {"sword", "sWordin1", "sWordin2", "SWord"},
                               {"sdword", "sDwordin1", "sDwordin2", "SDword"}};
    for (const auto& kind : kinds) {
        TGeneratorSettings s = DesignedSettings();
        s.Var1Type = kind.Text;
        s.Var2Type = kind.Text;
        TRecordingHost host(s);
        TComparisonGenerator generator;
        generator.ResolveOperands(s, host);
        EXPECT_EQ(generator.Operand1().Name, kind.Name1) << kind.Text;
        EXPECT_EQ(generator.Operand2().Name, kind.Name2) << kind.Text;
        EXPECT_EQ(generator.Operand1().DeclaredType, kind.Type) << kind.Text;
        EXPECT_EQ(generator.Operand2().DeclaredType, kind.Type) << kind.Text;
    }
}

// Only operand 2 is bad, so a message posted as soon as operand 1 resolved would be caught here.
TEST(ResolveOperands, KindTextsMatchCaseSensitivelyAndAreRefusedBeforeAnyMessage) {
    for (const char* text : {"Byte", "SBYTE", " byte", "int", ""}) {
        TGeneratorSettings s = DesignedSettings();
        s.Var2Type = text;
        TRecordingHost host(s);
        TComparisonGenerator generator;
        try {
            generator.ResolveOperands(s, host);
            // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would return from
            // the test.
            ADD_FAILURE() << "'" << text << "' was taken as a kind";
        } catch (const TUserError& error) {
            // The right side is a std::string, so this compares the characters and not two
            // pointers.
            EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid operand type");
        }
        EXPECT_TRUE(host.Messages.empty()) << text;
    }
}

// Runs the generator and returns what reached the clipboard.
std::string RunToClipboard(const TGeneratorSettings& settings) {
    TRecordingHost host(settings);
    TComparisonGenerator generator;
    generator.Generate(settings, host);
    // An ASSERT_ macro would not compile here, because it returns without a value and this
    // function returns a string.
    EXPECT_EQ(host.Copies, 1);
    return host.Clipboard;
}

// Changes are field and value pairs laid over the designed settings; an empty list runs those
// settings as they are.
struct TGoldenCase {
    const char* Name;
    const char* File;
    std::vector<std::pair<std::string, std::string>> Changes;
};

// Fields that are not named keep their designed value. "Compiler" and "Device" each set their
// whole group of flags, so at most one in the group ends up true, and a value such as "none"
// clears them all. An unknown field name fails the test instead of being ignored.
TGeneratorSettings Apply(const std::vector<std::pair<std::string, std::string>>& changes) {
    TGeneratorSettings s = DesignedSettings();
    for (const auto& [field, value] : changes) {
        // Only "1" means true; "true" or "yes" would switch a flag off.
        const bool flag = value == "1";
        if (field == "Var1Type") s.Var1Type = value;
        else if (field == "Var2Type") s.Var2Type = value;
        else if (field == "ComparisonType") s.ComparisonType = value;
        else if (field == "Var1Start") s.Var1Start = value;
        else if (field == "Var1End") s.Var1End = value;
        else if (field == "Var1Inc") s.Var1Inc = value;
        else if (field == "Var2Start") s.Var2Start = value;
        else if (field == "Var2End") s.Var2End = value;
        else if (field == "Var2Inc") s.Var2Inc = value;
        else if (field == "Var1Up") s.Var1Up = flag;
        else if (field == "Var2Up") s.Var2Up = flag;
        else if (field == "Boolean") s.Boolean = flag;
        else if (field == "Compiler") { s.Halvern = value == "Halvern"; s.Vesmar = value == "Vesmar"; }
        else if (field == "Device") { s.Core14 = value == "14"; s.Core14e = value == "14e"; s.Core16 = value == "16"; }
        else ADD_FAILURE() << "unknown field " << field;
    }
    return s;
}

// The ranges are short to keep the files small. For the two constants, operand 1 governs with (1 -
// -2) / 1 = 3 blocks, and both descend: 1 against 0, 0 against -1, then -1 against 0 after operand
// 2 wraps. In the last case span 1 wraps to -1, so operand 2 governs with 2 blocks: -2147483648
// against 1 and -1073741824 against 0.
const TGoldenCase GoldenCases[] = {
    {"SbyteLessThanConstantOnEnhancedCore", "example_vesmar_core14e_sbyte_lt_constant.bas",
     {{"Compiler", "Vesmar"}, {"Var1Start", "-1"}, {"Var1End", "1"}, {"Var1Up", "1"}, {"Var2Type", "constant"},
      {"Var2Start", "0"}, {"Var2End", "0"}, {"ComparisonType", "<"}}},
    {"FirstStartSettings", "halvern_sbyte_ge_sbyte_first_start.bas", {}},
    {"BooleanByteWordOn18F", "vesmar_18f_byte_ne_word_boolean.bas",
     {{"Compiler", "Vesmar"}, {"Device", "16"}, {"Var1Type", "byte"}, {"Var2Type", "word"}, {"ComparisonType", "<>"},
      {"Boolean", "1"}, {"Var1Start", "0"}, {"Var1End", "2"}, {"Var1Up", "1"}, {"Var2Start", "0"},
      {"Var2End", "2"}}},
    {"TwoConstantsOnStandardCore", "vesmar_core14_constant_le_constant.bas",
     {{"Compiler", "Vesmar"}, {"Device", "14"}, {"Var1Type", "constant"}, {"Var2Type", "constant"},
      {"ComparisonType", "<="}, {"Var1Start", "-2"}, {"Var1End", "1"}, {"Var2Start", "-1"}, {"Var2End", "0"}}},
    {"NoCompilerFloatAgainstSdword", "no_compiler_float_gt_sdword.bas",
     {{"Compiler", "none"}, {"Var1Type", "float"}, {"Var2Type", "sdword"}, {"ComparisonType", ">"},
      {"Var1Start", "-2147483648"}, {"Var1End", "2147483647"}, {"Var1Inc", "1073741824"}, {"Var1Up", "1"},
      {"Var2Start", "-1"}, {"Var2End", "1"}}},
};

void PrintTo(const TGoldenCase& c, std::ostream* os) {
    *os << c.Name;
}

class GoldenTest : public ::testing::TestWithParam<TGoldenCase> {};

// An empty result from ReadGolden counts as a missing file and stops the test before the generator
// runs. The comparison is of whole strings, so a difference in line ends or trailing blanks fails
// too.
TEST_P(GoldenTest, ClipboardMatchesByteForByte) {
    const auto& c = GetParam();
    const std::string expected = ReadGolden(c.File);
    ASSERT_FALSE(expected.empty()) << "missing golden " << c.File;
    EXPECT_EQ(RunToClipboard(Apply(c.Changes)), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenTest, ::testing::ValuesIn(GoldenCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
