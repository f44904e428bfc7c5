#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "golden.h"
#include "temp_folder.h"

namespace {

using TArgs = std::vector<std::string>;

TProcessResult Gen(const TArgs& args) {
    return RunProcess(COMPARISON_GEN, args);
}

// The lines of a capture that ends every line with CR alone, as the device prints them.
std::vector<std::string> SplitAtCr(const std::string& capture) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr = capture.find('\r'); cr != std::string::npos; cr = capture.find('\r', start)) {
        lines.push_back(capture.substr(start, cr - start));
        start = cr + 1;
    }
    EXPECT_EQ(start, capture.size()) << "every line ends in CR";
    return lines;
}

std::string JoinWithCr(const std::vector<std::string>& lines) {
    std::string capture;
    for (const auto& line : lines) {
        capture += line + "\r";
    }
    return capture;
}

// What a device with a correct compiler prints for the program of the window's first start, as
// tests/cli/simulate_device.awk gives it (the Linux test below keeps the two in step).
const std::string FirstStartCapture = "halvern_sbyte_ge_sbyte_first_start.capture";

#ifndef _WIN32
TEST(SimulatedDevicePosixOnly, PrintsTheStoredCaptureForTheFirstStartProgram) {
    const TProcessResult device =
        RunProcess(AWK_PROGRAM, {"-f", SIMULATE_DEVICE,
                                 std::string(CG_TEST_DATA_DIR) + "/halvern_sbyte_ge_sbyte_first_start.bas"});
    ASSERT_EQ(device.ExitCode, 0) << device.Err;
    EXPECT_EQ(device.Out, ReadGolden(FirstStartCapture));
}
#endif

// A program of the window's first start (255 blocks: 127 >= 127 down to -127 >= -127, each expected to hold)
// and the capture of a device with a correct compiler running it, behind a boot banner.
class CheckCommand : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = folder_ / "first.bas";
        ASSERT_EQ(Gen({"-o", program_}).ExitCode, 0);
        lines_ = SplitAtCr(ReadGolden(FirstStartCapture));
        ASSERT_EQ(lines_.size(), 255u);
        ASSERT_EQ(lines_[0], "127 >= 127 Yes");
        lines_.insert(lines_.begin(), "Device ready");
    }

    TProcessResult Check(const std::vector<std::string>& lines) {
        const std::string capture = folder_ / "capture.log";
        WriteFileBytes(capture, JoinWithCr(lines));
        return Gen({"check", capture, "--program", program_});
    }

    TTempFolder folder_;
    std::string program_;
    std::vector<std::string> lines_; // the banner, then one line per block
};

TEST_F(CheckCommand, ACorrectCompilersCapturePasses) {
    const TProcessResult result = Check(lines_);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "255 comparisons: 255 passed, 0 failed\n"
                          "1 other lines skipped\n" +
                              program_ +
                              ": 255 blocks, 255 reported, 0 did not report, 0 results out of place\n");
    EXPECT_EQ(result.Err, "");
}

TEST_F(CheckCommand, AFlippedResultIsReportedWithItsLine) {
    // Block 100 compares 28 >= 28; a faulty compiler takes the Else branch, which prints its complement.
    ASSERT_EQ(lines_[100], "28 >= 28 Yes");
    lines_[100] = "28 < 28 No ********";
    const TProcessResult result = Check(lines_);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, folder_ / "capture.log" + ":101: failed: 28 < 28\n" +
                              "255 comparisons: 254 passed, 1 failed\n"
                              "1 other lines skipped\n" +
                              program_ +
                              ": 255 blocks, 255 reported, 0 did not report, 0 results out of place\n");
}

TEST_F(CheckCommand, ACutBlockIsNamed) {
    ASSERT_EQ(lines_[200], "-72 >= -72 Yes");
    lines_.erase(lines_.begin() + 200);
    const TProcessResult result = Check(lines_);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, program_ + ": block 200 (-72 >= -72) did not report\n" +
                              "254 comparisons: 254 passed, 0 failed\n"
                              "1 other lines skipped\n" +
                              program_ +
                              ": 255 blocks, 254 reported, 1 did not report, 0 results out of place\n");
}

TEST_F(CheckCommand, AnUnreadableFileIsAnError) {
    const TProcessResult missingLog = Gen({"check", folder_ / "none.log"});
    EXPECT_EQ(missingLog.ExitCode, 2);
    EXPECT_EQ(missingLog.Out, "");
    EXPECT_EQ(missingLog.Err, "comparison-gen: Unable to read " + folder_ / "none.log" + "\n");

    WriteFileBytes(folder_ / "capture.log", JoinWithCr(lines_));
    const TProcessResult folderAsProgram =
        Gen({"check", folder_ / "capture.log", "--program", folder_.Path().string()});
    EXPECT_EQ(folderAsProgram.ExitCode, 2);
    EXPECT_EQ(folderAsProgram.Err, "comparison-gen: Unable to read " + folder_.Path().string() + "\n");
}

TEST_F(CheckCommand, ACaptureWithoutResultsIsAnError) {
    const TProcessResult result = Check({"Device ready", "", "Device ready"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "comparison-gen: no result line in " + folder_ / "capture.log" + "\n");
}

struct TUsageCase {
    const char* Name;
    TArgs Args;
    std::string Err;
};

void PrintTo(const TUsageCase& c, std::ostream* os) {
    *os << c.Name;
}

const TUsageCase UsageCases[] = {
    {"NoCapture", {"check"}, "comparison-gen: check needs at least one capture file (see --help)\n"},
    {"OnlyAProgram",
     {"check", "--program", "p.bas"},
     "comparison-gen: check needs at least one capture file (see --help)\n"},
    {"ProgramWithoutValue",
     {"check", "a.log", "--program"},
     "comparison-gen: option --program needs a value\n"},
    {"ProgramTwice",
     {"check", "a.log", "--program", "p.bas", "--program", "q.bas"},
     "comparison-gen: --program can be given once\n"},
    {"UnknownOption",
     {"check", "a.log", "--set", "Vesmar=1"},
     "comparison-gen: unknown option '--set' for check (see --help)\n"},
};

class CheckUsageTest : public ::testing::TestWithParam<TUsageCase> {};

TEST_P(CheckUsageTest, IsRefused) {
    const TUsageCase& c = GetParam();
    const TProcessResult result = Gen(c.Args);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, c.Err);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckUsageTest, ::testing::ValuesIn(UsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CheckHelp, ShowsTheUsageText) {
    const TProcessResult result = Gen({"check", "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, Gen({"--help"}).Out);
    EXPECT_NE(result.Out.find("comparison-gen check LOG... [--program FILE]"), std::string::npos);
    EXPECT_NE(result.Out.find("--matrix DIR"), std::string::npos);
}

} // namespace
