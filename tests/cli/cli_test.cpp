#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>

#include <csignal>
#endif

#include "comparison_gen.h"
#include "golden.h"
#include "temp_folder.h"
#ifndef _WIN32
#include "unprivileged.h"
#endif
#include "utf16.h"

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const TArgs ExampleArgs = {"--set", "Vesmar=1",  "--set", "Var1Start=-1",      "--set", "Var1End=1",
                           "--set", "Var1Up=1",  "--set", "Var2Type=constant", "--set", "Var2Start=0",
                           "--set", "Var2End=0", "--set", "ComparisonType=<"};

#ifdef _WIN32
// The system's words for a path in a folder that does not exist.
const std::string MissingFolderReason = "Path not found";
#else
const std::string MissingFolderReason = "No such file or directory";
#endif

TEST(ComparisonGen, WritesTheClipboardBytesToStandardOutput) {
    const TProcessResult result = Gen(ExampleArgs);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, ReadGolden("example_vesmar_core14e_sbyte_lt_constant.bas"));
    EXPECT_EQ(result.Err, "sbyte < constant\n2 comparisons written to standard output\n");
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

// A temporary file that an ended run (killed, or cut off by a power failure) left beside the target goes when
// the target is written again; one of a process still running (this test's own number) stays.
TEST(ComparisonGen, WritingAFileClearsAwayTemporaryFilesOfEndedRuns) {
    TTempFolder folder;
    const std::string path = folder / "out.bas";
#ifdef _WIN32
    const std::string running = std::to_string(GetCurrentProcessId());
#else
    const std::string running = std::to_string(getpid());
#endif
    WriteFileBytes(path + ".tmp999999999-0", "half a program");
    WriteFileBytes(path + ".tmp" + running + "-0", "another run's");
    const TProcessResult result = Gen(With(ExampleArgs, {"-o", path}));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(FileBytes(path), ReadGolden("example_vesmar_core14e_sbyte_lt_constant.bas"));
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"out.bas", "out.bas.tmp" + running + "-0"}));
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
    std::string FirstMessage;
    const char* Count; // "<count> comparisons", followed on standard error by " written to <output>"
};

const TGoldenRunCase GoldenRunCases[] = {
    {"SbyteLessThanConstantOnEnhancedCore", "example_vesmar_core14e_sbyte_lt_constant.bas", ExampleArgs,
     "sbyte < constant", "2 comparisons"},
    {"FirstStartSettings", "halvern_sbyte_ge_sbyte_first_start.bas", {}, "sbyte >= sbyte", "255 comparisons"},
    {"BooleanByteWordOn18F",
     "vesmar_18f_byte_ne_word_boolean.bas",
     {"--set", "Vesmar=1",      "--set", "Core16=1",          "--set", "Var1Type=byte",
      "--set", "Var2Type=word", "--set", "ComparisonType=<>", "--set", "Boolean=1",
      "--set", "Var1Start=0",   "--set", "Var1End=2",         "--set", "Var1Up=1",
      "--set", "Var2Start=0",   "--set", "Var2End=2"},
     "byte <> word",
     "2 comparisons"},
    {"TwoConstantsOnStandardCore",
     "vesmar_core14_constant_le_constant.bas",
     {"--set", "Vesmar=1", "--set", "Core14=1", "--set", "Var1Type=constant", "--set", "Var2Type=constant",
      "--set", "ComparisonType=<=", "--set", "Var1Start=-2", "--set", "Var1End=1", "--set", "Var2Start=-1",
      "--set", "Var2End=0"},
     "constant <= constant",
     "3 comparisons"},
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
     "float > sdword",
     "2 comparisons"},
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
    EXPECT_EQ(toStdout.Err, c.FirstMessage + "\n" + c.Count + " written to standard output\n");

    TTempFolder folder;
    const TProcessResult toFile = Gen(With(c.Args, {"-o", folder / "program.bas"}));
    EXPECT_EQ(toFile.ExitCode, 0);
    EXPECT_EQ(toFile.Out, "");
    EXPECT_EQ(toFile.Err, c.FirstMessage + "\n" + c.Count + " written to " + folder / "program.bas" + "\n");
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
    {"BadNumber",
     {"--set", "Var1Start=12ab"},
     2,
     "comparison-gen: Var1Start: '12ab' is not a valid integer value\n"},
    {"BadKind",
     {"--set", "Var2Type=Byte"},
     2,
     "comparison-gen: Var2Type: 'Byte' is not a valid operand type (valid: byte word dword float sbyte sword "
     "sdword constant)\n"},
    // The window's run writes a block and then fails with "Division by zero"; the command line names the step
    // of the operand whose span sets the block limit (operand 2 on a tie), before anything is written.
    {"ZeroStepOfOperand2",
     {"--set", "Var2Inc=0"},
     2,
     "comparison-gen: Var2Inc: a step of 0 divides the span by zero\n"},
    {"ZeroStepOfOperand1WithTheLargerSpan",
     {"--set", "Var1Inc=$0", "--set", "Var1Start=-1000"},
     2,
     "comparison-gen: Var1Inc: a step of 0 divides the span by zero\n"},
    {"KindBeforeZeroStep",
     {"--set", "Var2Inc=0", "--set", "Var1Type=bytes"},
     2,
     "comparison-gen: Var1Type: 'bytes' is not a valid operand type (valid: byte word dword float sbyte "
     "sword "
     "sdword constant)\n"},
    {"UnknownKey",
     {"--set", "Colour=red"},
     2,
     "comparison-gen: unknown setting 'Colour' (see --help for the keys)\n"},
    {"FlagNotAnInteger",
     {"--set", "Boolean=yes"},
     2,
     "comparison-gen: Boolean: 'yes' is not a valid integer value\n"},
    {"SetWithoutEquals", {"--set", "Vesmar"}, 2, "comparison-gen: --set needs KEY=VALUE, not 'Vesmar'\n"},
    {"MissingValue", {"--set"}, 2, "comparison-gen: option --set needs a value\n"},
    {"UnknownOption", {"--colour"}, 2, "comparison-gen: unknown option '--colour' (see --help)\n"},
    {"Refused",
     {"--set", "Core14=1"},
     1,
     "sbyte >= sbyte\n255 comparisons are too many for a standard 14-bit core device (at most 100): nothing "
     "written; --max-blocks 100 (with -o FILE) writes it as programs of 100 at most\n"},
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

// The refusal names the way to write the run all the same, also to a run split in parts still too long for
// the device; that way writes it.
TEST(ComparisonGen, ARefusalNamesMaxBlocks) {
    TTempFolder folder;
    const TProcessResult split = Gen({"--set", "Core14=1", "--max-blocks", "200", "-o", folder / "x.bas"});
    EXPECT_EQ(split.ExitCode, 1);
    EXPECT_EQ(split.Err,
              "sbyte >= sbyte\n200 comparisons are too many for a standard 14-bit core device (at most "
              "100): nothing written; --max-blocks 100 (with -o FILE) writes it as programs of 100 at "
              "most\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{});
    const TProcessResult suggested =
        Gen({"--set", "Core14=1", "--max-blocks", "100", "-o", folder / "x.bas"});
    EXPECT_EQ(suggested.ExitCode, 0) << suggested.Err;
}

TEST(ComparisonGen, RefusalLimitIsHundredBlocks) {
    const TArgs standardCore = {"--set",    "Core14=1", "--set",       "Var1Start=0", "--set",
                                "Var1Up=1", "--set",    "Var2Start=0", "--set",       "Var2End=1"};
    const TProcessResult hundred = Gen(With(standardCore, {"--set", "Var1End=100"}));
    EXPECT_EQ(hundred.ExitCode, 0);
    EXPECT_EQ(hundred.Err, "sbyte >= sbyte\n100 comparisons written to standard output\n");
    EXPECT_NE(hundred.Out.find("    Stop\r\n"), std::string::npos);
    const TProcessResult hundredAndOne = Gen(With(standardCore, {"--set", "Var1End=101"}));
    EXPECT_EQ(hundredAndOne.ExitCode, 1);
    EXPECT_EQ(hundredAndOne.Out, "");
}

// Refused before the run starts: no first message, nothing written.
TEST(ComparisonGen, UnwritableOutputIsAnErrorWithTheSystemsReason) {
    const TProcessResult result = Gen({"-o", "/nonexistent-folder/out.bas"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Unable to write to /nonexistent-folder/out.bas: " +
                              MissingFolderReason + "\n");
}

TEST(ComparisonGen, WritesIntoTheNullDeviceAsItIs) {
    const std::string nullDevice = NullDevice;
    const TProcessResult result = Gen({"-o", nullDevice});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "sbyte >= sbyte\n255 comparisons written to " + nullDevice + "\n");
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

// "--save-settings -" writes to standard output the bytes a new settings file takes (not a file named "-"),
// and they load back as the settings they came from.
TEST(ComparisonGen, SavesSettingsToStandardOutput) {
    TTempFolder folder;
    const TArgs settings = {"--set", "Vesmar=1",      "--set", "Core16=1",
                            "--set", "Var1Type=word", "--set", "Var2Inc=2"};
    const TProcessResult toFile =
        Gen(With(settings, {"--save-settings", folder / "a.ini", "-o", NullDevice}));
    ASSERT_EQ(toFile.ExitCode, 0) << toFile.Err;
    const TProcessResult toOutput = Gen(With(settings, {"--save-settings", "-", "-o", folder / "x.bas"}));
    EXPECT_EQ(toOutput.ExitCode, 0) << toOutput.Err;
    EXPECT_EQ(toOutput.Out, FileBytes(folder / "a.ini"));
    EXPECT_TRUE(toOutput.Out.starts_with("[Options]\r\nVar1Type=word\r\n")) << toOutput.Out;
    EXPECT_EQ(toOutput.Err, "word >= sbyte\n127 comparisons written to " + (folder / "x.bas") + "\n");
    EXPECT_EQ(FileBytes(folder / "x.bas"), Gen(settings).Out);
}

// --strict writes the program first: only the status tells the warning.
TEST(ComparisonGen, StrictWritesTheProgramThenFails) {
    TTempFolder folder;
    const TArgs unheld = {"--set", "Var2Type=byte", "-o", folder / "t.bas"};
    const TProcessResult strict = Gen(With(unheld, {"--strict"}));
    EXPECT_EQ(strict.ExitCode, 1);
    const std::string program = FileBytes(folder / "t.bas");
    EXPECT_TRUE(program.ends_with("    Stop\r\n"));
    const TProcessResult lenient = Gen(unheld);
    EXPECT_EQ(lenient.ExitCode, 0);
    EXPECT_EQ(lenient.Err, strict.Err);
    EXPECT_EQ(FileBytes(folder / "t.bas"), program);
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
    EXPECT_EQ(result.Err, "comparison-gen: Unable to read /nonexistent-folder/Comparison_Gen.ini: " +
                              MissingFolderReason + "\n");
}

TEST(ComparisonGen, UnwritableSettingsFileIsAnError) {
    const TProcessResult result = Gen({"--save-settings", "/nonexistent-folder/Comparison_Gen.ini"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Unable to write to /nonexistent-folder/Comparison_Gen.ini: " +
                              MissingFolderReason + "\n");
}

// The command line's conventions, one row each: the arguments, then the exit status, standard output (a
// golden program, or the exact text) and standard error, compared whole.
struct TConventionCase {
    const char* Name;
    TArgs Args;
    int ExitCode;
    const char* Golden; // the expected standard output is this golden program; null: `Out`
    std::string Out;
    std::string Err;
};

const std::string ExampleErr = "sbyte < constant\n2 comparisons written to standard output\n";
const std::string VersionLine = "comparison-gen (Comparison_Generator) " CG_VERSION "\n";
const char* const Example = "example_vesmar_core14e_sbyte_lt_constant.bas";
const char* const FirstStart = "halvern_sbyte_ge_sbyte_first_start.bas";

// ExampleArgs with every "--set KEY=VALUE" written as "--set=KEY=VALUE".
TArgs ExampleArgsWithEquals() {
    TArgs args;
    for (size_t i = 0; i + 1 < ExampleArgs.size(); i += 2) {
        args.push_back(ExampleArgs[i] + "=" + ExampleArgs[i + 1]);
    }
    return args;
}

const TConventionCase ConventionCases[] = {
    {"VersionLong", {"--version"}, 0, nullptr, VersionLine, ""},
    {"VersionShort", {"-V"}, 0, nullptr, VersionLine, ""},
    {"OptionEqualsValue", ExampleArgsWithEquals(), 0, Example, "", ExampleErr},
    {"DashOIsStandardOutput", With(ExampleArgs, {"-o", "-"}), 0, Example, "", ExampleErr},
    {"OutputEqualsDash", With(ExampleArgs, {"--output=-"}), 0, Example, "", ExampleErr},
    {"DoubleDashEndsTheOptions",
     {"--", "--version"},
     2,
     nullptr,
     "",
     "comparison-gen: unexpected argument '--version' (see --help)\n"},
    {"QuietShort", With(ExampleArgs, {"-q"}), 0, Example, "", ""},
    {"QuietLong", {"--quiet"}, 0, FirstStart, "", ""},
    {"QuietStillTellsARefusal",
     {"-q", "--set", "Core14=1"},
     1,
     nullptr,
     "",
     "255 comparisons are too many for a standard 14-bit core device (at most 100): nothing written; "
     "--max-blocks 100 (with -o FILE) writes it as programs of 100 at most\n"},
    {"QuietStillTellsAnError",
     {"-q", "--set", "Var1End=x"},
     2,
     nullptr,
     "",
     "comparison-gen: Var1End: 'x' is not a valid integer value\n"},
    {"OneComparisonIsSingular",
     {"--set", "Var1End=-127", "--set", "Var2End=-127", "-o", NullDevice},
     0,
     nullptr,
     "",
     "sbyte >= sbyte\n1 comparison written to " + NullDevice + "\n"},
    {"WarningAfterTheCountReachesStandardError",
     {"--set", "ComparisonType=lt", "--set", "Var1End=-127", "--set", "Var2End=-127", "-o", NullDevice},
     0,
     nullptr,
     "",
     "sbyte lt sbyte\n1 comparison written to " + NullDevice +
         "\n'lt' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
         "device; did you mean '<'?\n"},
    {"QuietLeavesOutWarnings",
     {"-q", "--set", "ComparisonType=lt", "--set", "Var1End=-127", "--set", "Var2End=-127", "-o", NullDevice},
     0,
     nullptr,
     "",
     ""},
    // A zero step divides nothing when the other operand's span sets the limit, and boundary values use no
    // step at all.
    {"ZeroStepOfTheOperandThatDoesNotGovern",
     {"--set", "Var1Inc=0", "--set", "Var1End=-127", "--set", "Var2End=-127", "-o", NullDevice},
     0,
     nullptr,
     "",
     "sbyte >= sbyte\n1 comparison written to " + NullDevice + "\n"},
    {"ZeroStepWithBoundaryValues",
     {"--values", "boundaries", "--set", "Var2Inc=0", "-o", NullDevice},
     0,
     nullptr,
     "",
     "sbyte >= sbyte\n64 comparisons written to " + NullDevice + "\n"},
    // --strict: every warning makes the status 1 once the program is written; -q does not hide the warning
    // then, as it is the reason for the status.
    {"StrictFailsOnValuesAKindCannotHold",
     {"--strict", "--set", "Var1Type=word", "--set", "Var1End=-127", "--set", "Var2End=-127", "-o",
      NullDevice},
     1,
     nullptr,
     "",
     "word >= sbyte\n1 comparison written to " + NullDevice +
         "\n1 comparison assigns Var1 a value that a word cannot hold: its expected result may not be what "
         "the "
         "device computes\n"},
    {"StrictFailsOnAnOperatorNoneOfTheSix",
     {"--strict", "--set", "ComparisonType=lt", "--set", "Var1End=-127", "--set", "Var2End=-127", "-o",
      NullDevice},
     1,
     nullptr,
     "",
     "sbyte lt sbyte\n1 comparison written to " + NullDevice +
         "\n'lt' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
         "device; did you mean '<'?\n"},
    {"StrictQuietStillShowsTheWarning",
     {"-q", "--strict", "--set", "ComparisonType=lt", "--set", "Var1End=-127", "--set", "Var2End=-127", "-o",
      NullDevice},
     1,
     nullptr,
     "",
     "'lt' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the device; "
     "did you mean '<'?\n"},
    {"StrictPassesWithoutAWarning", With(ExampleArgs, {"--strict"}), 0, Example, "", ExampleErr},
    {"StrictKeepsTheRefusal",
     {"--strict", "--set", "Core14=1", "--set", "Var1Type=byte"},
     1,
     nullptr,
     "",
     "byte >= sbyte\n255 comparisons are too many for a standard 14-bit core device (at most 100): nothing "
     "written; --max-blocks 100 (with -o FILE) writes it as programs of 100 at most\n"},
    {"SaveSettingsToStandardOutputNeedsTheProgramElsewhere",
     {"--save-settings", "-"},
     2,
     nullptr,
     "",
     "comparison-gen: --save-settings - writes the settings to standard output; give the program -o FILE\n"},
    {"SaveSettingsAndProgramBothToStandardOutput",
     {"--save-settings=-", "-o", "-"},
     2,
     nullptr,
     "",
     "comparison-gen: --save-settings - writes the settings to standard output; give the program -o FILE\n"},
    {"NumberErrorNamesTheStepKey",
     {"--set", "Var2Inc=one"},
     2,
     nullptr,
     "",
     "comparison-gen: Var2Inc: 'one' is not a valid integer value\n"},
    {"NumbersAreCheckedInTheRunsOrder",
     {"--set", "Var1Start=a", "--set", "Var2Inc=b"},
     2,
     nullptr,
     "",
     "comparison-gen: Var2Inc: 'b' is not a valid integer value\n"},
    {"CarriageReturnIsShownEscaped",
     {"--set", "Var1Start=12\r"},
     2,
     nullptr,
     "",
     "comparison-gen: Var1Start: '12\\r' is not a valid integer value\n"},
    {"EscapeSequenceIsShownEscaped",
     {"--set", "Boolean=\x1B[2J"},
     2,
     nullptr,
     "",
     "comparison-gen: Boolean: '\\x1B[2J' is not a valid integer value\n"},
    {"ControlCharacterInAKindIsShownEscaped",
     {"--set", "Var1Type=byte\n"},
     2,
     nullptr,
     "",
     "comparison-gen: Var1Type: 'byte\\n' is not a valid operand type (valid: byte word dword float sbyte "
     "sword sdword constant)\n"},
    {"OptionWithoutValueRefusesOne",
     {"--quiet=yes"},
     2,
     nullptr,
     "",
     "comparison-gen: option --quiet takes no value\n"},
    {"ShortOptionNeedsItsValue", {"-o"}, 2, nullptr, "", "comparison-gen: option -o needs a value\n"},
    {"UnknownShortOption", {"-x"}, 2, nullptr, "", "comparison-gen: unknown option '-x' (see --help)\n"},
    {"OperandIsRefused",
     {"program.bas"},
     2,
     nullptr,
     "",
     "comparison-gen: unexpected argument 'program.bas' (see --help)\n"},
};

void PrintTo(const TConventionCase& c, std::ostream* os) {
    *os << c.Name;
}

class ConventionTest : public ::testing::TestWithParam<TConventionCase> {};

TEST_P(ConventionTest, GivesItsStatusOutputAndMessages) {
    const auto& c = GetParam();
    const TProcessResult result = Gen(c.Args);
    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_EQ(result.Out, c.Golden != nullptr ? ReadGolden(c.Golden) : c.Out);
    EXPECT_EQ(result.Err, c.Err);
}

INSTANTIATE_TEST_SUITE_P(Table, ConventionTest, ::testing::ValuesIn(ConventionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ComparisonGen, HelpShowsTheKindsTheOperatorsAndThreeExamples) {
    const TProcessResult result = Gen({"--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find("Kinds (Var1Type, Var2Type, --kinds): byte word dword float sbyte sword sdword "
                              "constant\n"),
              std::string::npos);
    EXPECT_NE(
        result.Out.find("Operators (ComparisonType, --ops): = <> < > <= >=, by name eq ne lt gt le ge\n"),
        std::string::npos);
    for (const char* example :
         {"\n  comparison-gen --set ", "\n  comparison-gen --matrix ", "\n  comparison-gen check "}) {
        EXPECT_NE(result.Out.find(std::string("\nExamples:\n")), std::string::npos);
        EXPECT_NE(result.Out.find(example, result.Out.find("\nExamples:\n")), std::string::npos) << example;
    }
    for (const char* option : {"-q, --quiet", "-V, --version", "--output=FILE", "\"--\" ends the options"}) {
        EXPECT_NE(result.Out.find(option), std::string::npos) << option;
    }
}

// Kinds and operator names are taken in any case, as keys are; the files keep the lower-case names.
TEST(ComparisonGen, CampaignKindsAndOperatorNamesTakeAnyCase) {
    TTempFolder folder;
    const std::string dir = folder / "campaign";
    const TProcessResult result = Gen({"--matrix", dir, "--kinds", "BYTE,Constant", "--ops", "Lt,<=", "--set",
                                       "Var1End=-127", "--set", "Var2End=-127"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"byte_lt_byte.bas", "byte_le_byte.bas", "byte_lt_constant.bas",
                                            "byte_le_constant.bas", "constant_lt_byte.bas",
                                            "constant_le_byte.bas", "constant_lt_constant.bas",
                                            "constant_le_constant.bas", "manifest.tsv"}));
}

// A settings file that exists but cannot be read is an error with the system's reason, not a run with the
// file's defaults. A folder given as the file cannot be read by anyone, root included.
TEST(ComparisonGen, UnreadableSettingsFileIsAnErrorWithTheSystemsReason) {
    TTempFolder folder;
    const TProcessResult result = Gen({"--settings", folder.Path().string()});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "comparison-gen: Unable to read " + folder.Path().string() + ": Is a directory\n");
}

#ifndef _WIN32

// Permissions do not hold for root, so when the tests run as root (as in CI) comparison-gen runs as the
// unprivileged user "nobody", for whom they do. The exit status is -1 when the child could not become
// "nobody".
TProcessResult GenAsUnprivilegedUser(const TArgs& args) {
    return RunChild(COMPARISON_GEN, args, true);
}

TEST(ComparisonGen, SettingsFileWithoutReadPermissionIsAnError) {
    TTempFolder folder;
    const std::string path = folder / "Comparison_Gen.ini";
    WriteFileBytes(path, "[Options]\r\nVar1Type=word\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const TProcessResult result = GenAsUnprivilegedUser({"--settings", path});
    if (result.ExitCode == -1) {
        GTEST_SKIP() << "only root is available, and it cannot become the unprivileged user nobody";
    }
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "comparison-gen: Unable to read " + path + ": Permission denied\n");
}

// Opening a FIFO waits for its other end: a FIFO is refused as a settings file to read or to write, at once.
TEST(ComparisonGen, SettingsOntoAFifoOrADeviceAreRefused) {
    TTempFolder folder;
    const std::string fifo = folder / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const TProcessResult save = Gen({"--save-settings", fifo, "-o", NullDevice});
    EXPECT_EQ(save.ExitCode, 2);
    EXPECT_EQ(save.Err, "comparison-gen: Unable to write to " + fifo + ": Not a regular file\n");
    const TProcessResult load = Gen({"--settings", fifo, "-o", NullDevice});
    EXPECT_EQ(load.ExitCode, 2);
    EXPECT_EQ(load.Err, "comparison-gen: Unable to read " + fifo + ": Not a regular file\n");
    const TProcessResult device = Gen({"--save-settings", NullDevice, "-o", NullDevice});
    EXPECT_EQ(device.ExitCode, 2);
    EXPECT_EQ(device.Err, "comparison-gen: Unable to write to " + NullDevice + ": Not a regular file\n");
}

// A child process whose standard output and standard error the test reads as it runs.
class TRunningChild {
public:
    explicit TRunningChild(const TArgs& args) {
        int outPipe[2];
        int errPipe[2];
        if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
                close(fd);
            }
            ExecChild(COMPARISON_GEN, args);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    TRunningChild(const TRunningChild&) = delete;
    TRunningChild& operator=(const TRunningChild&) = delete;
    ~TRunningChild() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        CloseOut();
        if (err_ >= 0) {
            close(err_);
        }
    }

    // Reads standard error until it holds a whole line (or ends), and returns what was read.
    std::string ReadErrorLine() {
        std::string text;
        char c = 0;
        while (read(err_, &c, 1) == 1) {
            text += c;
            if (c == '\n') {
                break;
            }
        }
        return text;
    }

    // Reads `count` bytes of standard output (fewer when it ends).
    std::string ReadOut(size_t count) {
        std::string text(count, '\0');
        size_t have = 0;
        while (have < count) {
            const ssize_t n = read(out_, text.data() + have, count - have);
            if (n <= 0) {
                break;
            }
            have += static_cast<size_t>(n);
        }
        text.resize(have);
        return text;
    }

    void CloseOut() {
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
    }

    // The rest of standard error, once the child has closed it.
    std::string RestOfErrors() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(err_, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    void Signal(int signalNumber) { kill(pid_, signalNumber); }

    // The raw wait status of the finished child.
    int Wait() {
        if (status_ < 0) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = status;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int status_ = -1;
};

// Settings for a run long enough to be interrupted at leisure: about two billion blocks.
const TArgs EndlessArgs = {"--set", "Var1Type=sdword",   "--set", "Var1Start=-1000000000",
                           "--set", "Var1End=1000000000"};

// Waits (up to a minute) until the folder holds something besides `known`, and returns its entries.
std::set<std::string> WaitForNewEntry(const TTempFolder& folder, const std::set<std::string>& known) {
    for (int tries = 0; tries < 6000; ++tries) {
        const auto entries = folder.Entries();
        if (entries != known) {
            return entries;
        }
        usleep(10000);
    }
    return folder.Entries();
}

struct TInterruptCase {
    const char* Name;
    int Signal;
};

class InterruptTest : public ::testing::TestWithParam<TInterruptCase> {};

// Ctrl-C or SIGTERM in the middle of -o FILE: the temporary file goes, the old file stays as it was, and the
// program ends by the signal it received. The first message has reached standard error by then.
TEST_P(InterruptTest, RemovesTheTemporaryFileAndKeepsTheTarget) {
    TTempFolder folder;
    const std::string target = folder / "program.bas";
    WriteFileBytes(target, "old\r\n");
    TRunningChild child(With(EndlessArgs, {"-o", target}));
    EXPECT_EQ(child.ReadErrorLine(), "sdword >= sbyte\n") << "the first message comes as the run starts";
    const auto during = WaitForNewEntry(folder, {"program.bas"});
    EXPECT_EQ(during.size(), 2U) << "a temporary file beside the target while it is written";
    child.Signal(GetParam().Signal);
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().Signal) << status;
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"program.bas"});
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    EXPECT_EQ(child.RestOfErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(TInterruptCase{"Interrupt", SIGINT},
                                           TInterruptCase{"Terminate", SIGTERM},
                                           TInterruptCase{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The same in a campaign: the program being written goes, the ones written before it stay, no manifest.
TEST(ComparisonGen, InterruptedCampaignLeavesNoTemporaryFile) {
    TTempFolder folder;
    const std::string dir = folder / "campaign";
    TRunningChild child(With(EndlessArgs, {"--matrix", dir, "--kinds", "sdword", "--ops", "lt"}));
    std::set<std::string> entries;
    for (int tries = 0; tries < 6000 && entries.empty(); ++tries) {
        std::error_code error;
        if (std::filesystem::is_directory(dir, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                entries.insert(entry.path().filename().string());
            }
        }
        usleep(10000);
    }
    ASSERT_EQ(entries.size(), 1U) << "the temporary file of the first program";
    EXPECT_TRUE(entries.begin()->starts_with("sdword_lt_sdword.bas.tmp")) << *entries.begin();
    child.Signal(SIGINT);
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A reader that goes away (| head) ends the program quietly, as SIGPIPE ends programs that keep its default
// handling: no message, and the shell sees status 141.
TEST(ComparisonGen, ClosedPipeEndsQuietly) {
    TRunningChild child(EndlessArgs);
    EXPECT_EQ(child.ReadOut(25), "' Halvern Comparison test");
    child.CloseOut();
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_EQ(child.RestOfErrors(), "sdword >= sbyte\n");
}

#endif

} // namespace
