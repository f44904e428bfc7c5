#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "process.h"
#include "temp_folder.h"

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

const TArgs ExampleArgs = {"--set", "Vesmar=1",         "--set", "Var1Start=-1",      "--set", "Var1End=1",
                           "--set", "Var1Up=1",         "--set", "Var2Type=constant", "--set", "Var2Start=0",
                           "--set", "Var2End=0",        "--set", "ComparisonType=<"};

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
    {"UnknownKey", {"--set", "Colour=red"}, 2, "comparison-gen: unknown setting 'Colour' (see --help for the keys)\n"},
    {"FlagNotAnInteger", {"--set", "Boolean=yes"}, 2, "comparison-gen: 'yes' is not a valid integer value for Boolean\n"},
    {"SetWithoutEquals", {"--set", "Vesmar"}, 2, "comparison-gen: --set needs KEY=VALUE, not 'Vesmar'\n"},
    {"MissingValue", {"--set"}, 2, "comparison-gen: option --set needs a value\n"},
    {"UnknownOption", {"--colour"}, 2, "comparison-gen: unknown option '--colour' (see --help)\n"},
    {"Refused", {"--set", "Core14=1"}, 1, "sbyte >= sbyte\n255 Comparisons is too many for a standard 14-bit core device\n"},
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
    {
        std::ofstream(folder / "old.bas", std::ios::binary) << "old\r\n";
    }
    const TProcessResult toOldFile = Gen(With(c.Args, {"-o", folder / "old.bas"}));
    EXPECT_EQ(toOldFile.ExitCode, c.ExitCode);
    EXPECT_EQ(FileBytes(folder / "old.bas"), "old\r\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"old.bas"});
}

INSTANTIATE_TEST_SUITE_P(Table, FailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ComparisonGen, RefusalLimitIsHundredBlocks) {
    const TArgs standardCore = {"--set", "Core14=1", "--set", "Var1Start=0", "--set", "Var1Up=1",
                                "--set", "Var2Start=0", "--set", "Var2End=1"};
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

TEST(ComparisonGen, WritesIntoADeviceAsItIs) {
    const TProcessResult result = Gen({"-o", "/dev/null"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(ComparisonGen, HelpListsEveryKey) {
    const TProcessResult result = Gen({"--help"});
    EXPECT_EQ(result.ExitCode, 0);
    for (const char* key : {"Var1Type", "Var2Type", "ComparisonType", "Boolean", "Var1Start", "Var2Start", "Var1End",
                            "Var2End", "Var1Inc", "Var2Inc", "Var1Up", "Var2Up", "Halvern", "Vesmar", "Core14",
                            "Core14e", "Core16"}) {
        EXPECT_NE(result.Out.find("  " + std::string(key) + " "), std::string::npos) << key;
    }
}

} // namespace
