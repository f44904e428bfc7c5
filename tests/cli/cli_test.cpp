#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "golden.h"
#include "temp_folder.h"
#include "utf16.h"

namespace {

using TArgs = std::vector<std::string>;

TProcessResult Gen(const TArgs& args) {
    return RunProcess(COMPARISON_GEN, args);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const TArgs ExampleArgs = {"--set", "Vesmar=1",  "--set", "Var1Start=-1",      "--set", "Var1End=1",
                           "--set", "Var1Up=1",  "--set", "Var2Type=constant", "--set", "Var2Start=0",
                           "--set", "Var2End=0", "--set", "ComparisonType=<"};

TArgs With(TArgs args, const TArgs& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(ComparisonGen, WritesTheClipboardBytesToStandardOutput) {
    const TProcessResult result = Gen(ExampleArgs);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, ReadGolden("example_vesmar_core14e_sbyte_lt_constant.bas"));
    EXPECT_EQ(result.Err, "sbyte < constant\n2 Comparisons\nThe test program is now in the clipboard\n");
}

TEST(ComparisonGen, StartsFromTheDesignedState) {
    const TProcessResult result = Gen({});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, ReadGolden("halvern_sbyte_ge_sbyte_first_start.bas"));
}

TEST(ComparisonGen, WritesToAFileWhenAsked) {
    TTempFolder folder;
    const std::string path = folder / "out.bas";
    const TProcessResult result = Gen(With(ExampleArgs, {"-o", path}));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(FileBytes(path), ReadGolden("example_vesmar_core14e_sbyte_lt_constant.bas"));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bas"}) << "no temporary file is left";
}

TEST(ComparisonGen, KeysMatchWithoutRegardToCaseAndRadioFlagsClearTheirGroup) {
    // Vesmar and the standard core, then the device cleared: Vesmar without any device.
    const TProcessResult result =
        Gen({"--set", "VESMAR=1", "--set", "core14=1", "--set", "Core14=0", "--set", "var1end=-127"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out.substr(0, result.Out.find("    Dim")),
              "    Declare Hserial_Baud = 9600\r\n    Declare Hserial_RCSTA = %10010000\r\n"
              "    Declare Hserial_TXSTA = %00100100\r\n    Declare Hserial_Clear = On\r\n'\r\n");
}

TEST(ComparisonGen, FlagsTakeTheIntegerConversion) {
    // 0x10 is set, so operand 1 ascends from -128.
    const TProcessResult result = Gen({"--set", "Var1Up=0x10", "--set", "Var1End=-127"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find("    sBytein1 = -128\r\n"), std::string::npos);
}

// Every golden program, as standard output and as a file, with its messages and exit status. The same table
// runs on Linux and, under Wine, on Windows: both builds must give these very bytes.
struct TGoldenRunCase {
    const char* Name;
    const char* Golden;
    TArgs Args;
    std::string Err;
};

const TGoldenRunCase GoldenRunCases[] = {
    {"SbyteLessThanConstantOnEnhancedCore", "example_vesmar_core14e_sbyte_lt_constant.bas", ExampleArgs,
     "sbyte < constant\n2 Comparisons\nThe test program is now in the clipboard\n"},
    {"FirstStartSettings",
     "halvern_sbyte_ge_sbyte_first_start.bas",
     {},
     "sbyte >= sbyte\n255 Comparisons\nThe test program is now in the clipboard\n"},
    {"BooleanByteWordOn18F",
     "vesmar_18f_byte_ne_word_boolean.bas",
     {"--set", "Vesmar=1",      "--set", "Core16=1",          "--set", "Var1Type=byte",
      "--set", "Var2Type=word", "--set", "ComparisonType=<>", "--set", "Boolean=1",
      "--set", "Var1Start=0",   "--set", "Var1End=2",         "--set", "Var1Up=1",
      "--set", "Var2Start=0",   "--set", "Var2End=2"},
     "byte <> word\n2 Comparisons\nThe test program is now in the clipboard\n"},
    {"TwoConstantsOnStandardCore",
     "vesmar_core14_constant_le_constant.bas",
     {"--set", "Vesmar=1", "--set", "Core14=1", "--set", "Var1Type=constant", "--set", "Var2Type=constant",
      "--set", "ComparisonType=<=", "--set", "Var1Start=-2", "--set", "Var1End=1", "--set", "Var2Start=-1",
      "--set", "Var2End=0"},
     "constant <= constant\n3 Comparisons\nThe test program is now in the clipboard\n"},
    {"NoCompilerFloatAgainstSdword",
     "no_compiler_float_gt_sdword.bas",
     {"--set", "Halvern=0",
      "--set", "Var1Type=float",
      "--set", "Var2Type=sdword",
      "--set", "ComparisonType=>",
      "--set", "Var1Start=-2147483648",
      "--set", "Var1End=2147483647",
      "--set", "Var1Inc=1073741824",
      "--set", "Var1Up=1",
      "--set", "Var2Start=-1",
      "--set", "Var2End=1"},
     "float > sdword\n2 Comparisons\nThe test program is now in the clipboard\n"},
};

void PrintTo(const TGoldenRunCase& c, std::ostream* os) {
    *os << c.Name;
}

class GoldenRunTest : public ::testing::TestWithParam<TGoldenRunCase> {};

TEST_P(GoldenRunTest, WritesTheGoldenBytesAndMessages) {
    const auto& c = GetParam();
    const std::string golden = ReadGolden(c.Golden);
    ASSERT_FALSE(golden.empty()) << c.Golden;

    const TProcessResult toStdout = Gen(c.Args);
    EXPECT_EQ(toStdout.ExitCode, 0);
    EXPECT_EQ(toStdout.Out, golden);
    EXPECT_EQ(toStdout.Err, c.Err);

    TTempFolder folder;
    const TProcessResult toFile = Gen(With(c.Args, {"-o", folder / "program.bas"}));
    EXPECT_EQ(toFile.ExitCode, 0);
    EXPECT_EQ(toFile.Out, "");
    EXPECT_EQ(toFile.Err, c.Err);
    EXPECT_EQ(FileBytes(folder / "program.bas"), golden);
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenRunTest, ::testing::ValuesIn(GoldenRunCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TFailureCase {
    const char* Name;
    TArgs Args;
    int ExitCode;
    std::string Err;
};

const TFailureCase FailureCases[] = {
    {"BadNumber", {"--set", "Var1Start=12ab"}, 2, "comparison-gen: '12ab' is not a valid integer value\n"},
    {"BadKind", {"--set", "Var2Type=Byte"}, 2, "comparison-gen: 'Byte' is not a valid operand type\n"},
    {"DivisionByZero", {"--set", "Var2Inc=0"}, 2, "comparison-gen: Division by zero\n"},
    {"UnknownKey",
     {"--set", "Colour=red"},
     2,
     "comparison-gen: unknown setting 'Colour' (see --help for the keys)\n"},
    {"FlagNotAnInteger",
     {"--set", "Boolean=yes"},
     2,
     "comparison-gen: 'yes' is not a valid integer value for Boolean\n"},
    {"SetWithoutEquals", {"--set", "Vesmar"}, 2, "comparison-gen: --set needs KEY=VALUE, not 'Vesmar'\n"},
    {"MissingValue", {"--set"}, 2, "comparison-gen: option --set needs a value\n"},
    {"UnknownOption", {"--colour"}, 2, "comparison-gen: unknown option '--colour' (see --help)\n"},
    {"Refused",
     {"--set", "Core14=1"},
     1,
     "sbyte >= sbyte\n255 Comparisons is too many for a standard 14-bit core device\n"},
};

void PrintTo(const TFailureCase& c, std::ostream* os) {
    *os << c.Name;
}

class FailureTest : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(FailureTest, WritesNothingOfTheProgram) {
    const auto& c = GetParam();
    const TProcessResult toStdout = Gen(c.Args);
    EXPECT_EQ(toStdout.ExitCode, c.ExitCode);
    EXPECT_EQ(toStdout.Out, "");
    EXPECT_EQ(toStdout.Err, c.Err);

    // With -o, neither a new file nor a change to an existing one.
    TTempFolder folder;
    const TProcessResult toNewFile = Gen(With(c.Args, {"-o", folder / "new.bas"}));
    EXPECT_EQ(toNewFile.ExitCode, c.ExitCode);
    { std::ofstream(folder / "old.bas", std::ios::binary) << "old\r\n"; }
    const TProcessResult toOldFile = Gen(With(c.Args, {"-o", folder / "old.bas"}));
    EXPECT_EQ(toOldFile.ExitCode, c.ExitCode);
    EXPECT_EQ(FileBytes(folder / "old.bas"), "old\r\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"old.bas"});
}

INSTANTIATE_TEST_SUITE_P(Table, FailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ComparisonGen, RefusalLimitIsHundredBlocks) {
    const TArgs standardCore = {"--set",    "Core14=1", "--set",       "Var1Start=0", "--set",
                                "Var1Up=1", "--set",    "Var2Start=0", "--set",       "Var2End=1"};
    const TProcessResult hundred = Gen(With(standardCore, {"--set", "Var1End=100"}));
    EXPECT_EQ(hundred.ExitCode, 0);
    EXPECT_EQ(hundred.Err, "sbyte >= sbyte\n100 Comparisons\nThe test program is now in the clipboard\n");
    EXPECT_NE(hundred.Out.find("    Stop\r\n"), std::string::npos);
    const TProcessResult hundredAndOne = Gen(With(standardCore, {"--set", "Var1End=101"}));
    EXPECT_EQ(hundredAndOne.ExitCode, 1);
    EXPECT_EQ(hundredAndOne.Out, "");
}

TEST(ComparisonGen, UnwritableOutputIsAnError) {
    const TProcessResult result = Gen({"-o", "/nonexistent-folder/out.bas"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Unable to write to /nonexistent-folder/out.bas\n");
}

TEST(ComparisonGen, WritesIntoTheNullDeviceAsItIs) {
#ifdef _WIN32
    const std::string nullDevice = "NUL";
#else
    const std::string nullDevice = "/dev/null";
#endif
    const TProcessResult result = Gen({"-o", nullDevice});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "sbyte >= sbyte\n255 Comparisons\nThe test program is now in the clipboard\n");
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_character_file(nullDevice));
#endif
}

TEST(ComparisonGen, HelpListsEveryKey) {
    const TProcessResult result = Gen({"--help"});
    EXPECT_EQ(result.ExitCode, 0);
    for (const char* key :
         {"Var1Type", "Var2Type", "ComparisonType", "Boolean", "Var1Start", "Var2Start", "Var1End", "Var2End",
          "Var1Inc", "Var2Inc", "Var1Up", "Var2Up", "Halvern", "Vesmar", "Core14", "Core14e", "Core16"}) {
        EXPECT_NE(result.Out.find("  " + std::string(key) + " "), std::string::npos) << key;
    }
}

// A settings file in UTF-16 (as Windows editors save "Unicode") is saved back in UTF-16 with every line the
// program does not own kept as it was; the keys it lacked are added after its last key.
TEST(ComparisonGen, SaveSettingsKeepsAUtf16FileInUtf16) {
    TTempFolder folder;
    const std::string path = folder / "Comparison_Gen.ini";
    WriteFileBytes(path, Utf16(u"; mine \u03A9\r\n[Options]\r\nVar1Type=word\r\n[Other]\r\nX=\u65E5\r\n"));
    const TProcessResult result = Gen({"--settings", path, "--save-settings", path, "--set", "Var2Type=byte",
                                       "--set", "Core14e=1", "-o", folder / "x.bas"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(
        ReadFileBytes(path),
        Utf16(u"; mine \u03A9\r\n[Options]\r\nVar1Type=word\r\nVar2Type=byte\r\nComparisonType==\r\n"
              u"Boolean=0\r\nVar1Start=-128\r\nVar2Start=-128\r\nVar1End=127\r\nVar2End=127\r\nVar1Inc=1\r\n"
              u"Var2Inc=1\r\nVar1Up=0\r\nVar2Up=0\r\nHalvern=1\r\nVesmar=0\r\nCore14=0\r\nCore14e=1\r\n"
              u"Core16=0\r\n[Other]\r\nX=\u65E5\r\n"));
}

// Standard output and standard error are binary streams: the program's CR LF goes out as it is (no CR added
// before its LF), and text lines end in LF alone, on Windows as on Linux.
TEST(ComparisonGen, StandardStreamsAreBinary) {
    const TProcessResult help = Gen({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out.find('\r'), std::string::npos);
    const TProcessResult program = Gen({});
    EXPECT_EQ(program.Out.find("\r\r"), std::string::npos);
    EXPECT_TRUE(program.Out.ends_with("Stop\r\n"));
    EXPECT_EQ(program.Err.find('\r'), std::string::npos);
}

const std::string CrLf = "\r\n";

TEST(ComparisonGen, SavesTheSeventeenKeysInTableOrder) {
    TTempFolder folder;
    const std::string path = folder / "Comparison_Gen.ini";
    const TProcessResult result =
        Gen({"--set", "Vesmar=1", "--set", "Core16=1", "--set", "Var1Type=word", "--set", "Var2Inc=2",
             "--save-settings", path, "-o", folder / "x.bas"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(FileBytes(path), "[Options]" + CrLf + "Var1Type=word" + CrLf + "Var2Type=sbyte" + CrLf +
                                   "ComparisonType=>=" + CrLf + "Boolean=0" + CrLf + "Var1Start=-128" + CrLf +
                                   "Var2Start=-128" + CrLf + "Var1End=127" + CrLf + "Var2End=127" + CrLf +
                                   "Var1Inc=1" + CrLf + "Var2Inc=2" + CrLf + "Var1Up=0" + CrLf + "Var2Up=0" +
                                   CrLf + "Halvern=0" + CrLf + "Vesmar=1" + CrLf + "Core14=0" + CrLf +
                                   "Core14e=0" + CrLf + "Core16=1" + CrLf);
}

TEST(ComparisonGen, SettingsRoundTripThroughAFile) {
    TTempFolder folder;
    const std::string path = folder / "settings.ini";
    const TProcessResult saved = Gen(With(ExampleArgs, {"--save-settings", path}));
    ASSERT_EQ(saved.ExitCode, 0);
    const TProcessResult loaded = Gen({"--settings", path});
    EXPECT_EQ(loaded.ExitCode, 0);
    EXPECT_EQ(loaded.Out, ReadGolden("example_vesmar_core14e_sbyte_lt_constant.bas"));
    // --set applies after the file.
    const TProcessResult changed = Gen({"--settings", path, "--set", "ComparisonType=>"});
    EXPECT_EQ(changed.Err.substr(0, changed.Err.find('\n')), "sbyte > constant");
}

struct TSettingsFileCase {
    const char* Name;
    std::string File;
    std::string FirstMessage;
    std::string Header; // the program's text before "    Dim"
};

const std::string SerialLines =
    "    Declare Hserial_Baud = 9600\r\n    Declare Hserial_RCSTA = %10010000\r\n"
    "    Declare Hserial_TXSTA = %00100100\r\n    Declare Hserial_Clear = On\r\n'\r\n";

const TSettingsFileCase SettingsFileCases[] = {
    // A missing key reads as the file's default, not the window's designed state.
    {"MissingOperatorReadsAsEquals", "[Options]\r\nVar1End=-127\r\nVar2End=-127\r\n", "sbyte = sbyte",
     "' Halvern Comparison test\r\n'\r\n"},
    // Halvern is checked first, then Vesmar takes its place.
    {"BothCompilersEndWithVesmar",
     "[options]\r\nHalvern=1\r\nVESMAR=2\r\nCore14=0\r\nCore14e=1\r\nVar1End=-127\r\nVar2End=-127\r\n",
     "sbyte = sbyte",
     "' Vesmar Comparison test for enhanced 14-bit core devices\r\n'\r\n    Declare Reminders = Off\r\n"
     "    Device = 16F1939\r\n    Declare Xtal = 4\r\n'\r\n    Declare Optimiser_Level = 1\r\n"
     "    Declare Dead_Code_Remove = On\r\n'\r\n" +
         SerialLines},
    {"NoDeviceFlagLeavesNoDevice",
     "[Options]\nVesmar=0x1\nCore14=0\nCore14e=0\nCore16=0\nVar1End=-127\nVar2End=-127\n", "sbyte = sbyte",
     SerialLines},
    {"NoCompilerFlagLeavesNoHeader",
     "[Options]\r\nHalvern=0\r\nVesmar=0\r\nComparisonType=\"<>\"\r\nVar1End=-127\r\nVar2End=-127\r\n",
     "sbyte <> sbyte", ""},
    // A flag that is no number reads as its default (Halvern set).
    {"UnreadableFlagReadsAsDefault", "[Options]\r\nHalvern=yes\r\nVar1End=-127\r\nVar2End=-127\r\n",
     "sbyte = sbyte", "' Halvern Comparison test\r\n'\r\n"},
};

void PrintTo(const TSettingsFileCase& c, std::ostream* os) {
    *os << c.Name;
}

class SettingsFileTest : public ::testing::TestWithParam<TSettingsFileCase> {};

TEST_P(SettingsFileTest, LoadsAsTheWindowWould) {
    const auto& c = GetParam();
    TTempFolder folder;
    const std::string path = folder / "Comparison_Gen.ini";
    { std::ofstream(path, std::ios::binary) << c.File; }
    const TProcessResult result = Gen({"--settings", path});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err.substr(0, result.Err.find('\n')), c.FirstMessage);
    EXPECT_EQ(result.Out.substr(0, result.Out.find("    Dim")), c.Header);
    EXPECT_EQ(FileBytes(path), c.File) << "loading changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsFileTest, ::testing::ValuesIn(SettingsFileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ComparisonGen, MissingSettingsFileIsAnErrorNamingIt) {
    const TProcessResult result = Gen({"--settings", "/nonexistent-folder/Comparison_Gen.ini"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(
        result.Err,
        "comparison-gen: '/nonexistent-folder/Comparison_Gen.ini' is not a settings file that exists\n");
}

TEST(ComparisonGen, UnwritableSettingsFileIsAnError) {
    const TProcessResult result = Gen({"--save-settings", "/nonexistent-folder/Comparison_Gen.ini"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Unable to write to /nonexistent-folder/Comparison_Gen.ini\n");
}

} // namespace
