/*
 * Checks comparison-gen's check command from the outside, by its exit code, its two output streams
 * and the files it writes. The expected exit codes are 0 when every block passes, 1 when a block
 * fails, stays silent or cannot be matched to a capture, and 2 when the arguments or the input are
 * unusable. Most single-program tests start from a known good capture in the CheckCommand fixture,
 * change a line or two, and compare the output to the letter. The campaign fixture does the same
 * for a folder of programs whose captures come from a simulated device. Tests that fork, use pipes
 * or a terminal, or run outside tools are built outside Windows only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#endif

#include "comparison_gen.h"
#include "golden.h"
#include "temp_folder.h"
#ifndef _WIN32
#include "peak_memory.h"
#include "pseudo_terminal.h"
#endif

namespace {

// The lines of a capture that ends every line with CR alone, as the device prints them.
std::vector<std::string> SplitAtCr(const std::string& capture) {
    // Text after the last CR is not returned as a line; the expectation at the end reports it,
    // since start then stops short of the capture's size. "a\rb\r" gives "a" and "b" with start at
    // 4, while "a\rb" gives only "a" and fails the test. An empty capture gives no lines and
    // passes.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr = capture.find('\r'); cr != std::string::npos; cr = capture.find('\r', start)) {
        lines.push_back(capture.substr(start, cr - start));
        start = cr + 1;
    }
    EXPECT_EQ(start, capture.size()) << "every line ends in CR";
    return lines;
}

// The inverse of SplitAtCr: every line gets its CR, the last one too, so the checker never sees an
// unfinished final line from here.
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
// Guards the stored capture that the other tests build on: if the awk script or the stored program
// changes without the capture, this fails. The exit code comes first, so a broken script shows its
// error text rather than a long difference of outputs.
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
    // A fatal assertion here keeps the test body from running, so tests may index lines_ without
    // checking its size. The 255 lines are counted before the banner goes in; afterwards lines_
    // holds 256.
    void SetUp() override {
        program_ = folder_ / "first.bas";
        ASSERT_EQ(Gen({"-o", program_}).ExitCode, 0);
        lines_ = SplitAtCr(ReadGolden(FirstStartCapture));
        ASSERT_EQ(lines_.size(), 255u);
        ASSERT_EQ(lines_[0], "127 >= 127 Yes");
        // The banner is no comparison, which is why the summaries expected below say "1 other line
        // skipped". It also moves each result up by one, so that the index of a line equals the
        // number of its block.
        lines_.insert(lines_.begin(), "Device ready");
    }

    // Writes the lines to capture.log in the test's folder, replacing what an earlier call left
    // there, and checks them against program_. The file name matters:
    // ACaptureWithoutResultsIsAnError expects it in the error text.
    TProcessResult Check(const std::vector<std::string>& lines) {
        const std::string capture = folder_ / "capture.log";
        WriteFileBytes(capture, JoinWithCr(lines));
        return Gen({"check", capture, "--program", program_});
    }

    TTempFolder folder_;
    std::string program_;
    // Because index 0 is the banner, lines_[n] is what block n printed, and block n compares 128 -
    // n with itself: lines_[100] is about 28, lines_[200] about -72. Erasing a line shifts those
    // after it, so a test that changes several has to erase last or work from the end.
    std::vector<std::string> lines_; // the banner, then one line per block
};

// The whole of standard output is compared, so a pass must print its totals and nothing per block.
TEST_F(CheckCommand, ACorrectCompilersCapturePasses) {
    const TProcessResult result = Check(lines_);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "255 comparisons: 255 passed, 0 failed\n"
                          "1 other line skipped\n" +
                              program_ +
                              ": 255 blocks, 255 reported, 0 did not report, 0 results out of place\n");
    EXPECT_EQ(result.Err, "");
}

TEST_F(CheckCommand, AFlippedResultIsReportedWithItsLine) {
    // Block 100 compares 28 >= 28; a faulty compiler takes the Else branch, which prints its complement.
    ASSERT_EQ(lines_[100], "28 >= 28 Yes");
    // The line is replaced, not removed, so block 100 still counts as reported: the totals move
    // from 255 passed to 254 passed and 1 failed, and the number of silent blocks stays 0.
    lines_[100] = "28 < 28 No ********";
    const TProcessResult result = Check(lines_);
    EXPECT_EQ(result.ExitCode, 1);
    // With the program, the failure is named by the block and the program's line of its If (23 + 8 per
    // block), and shown as the relation the block tests.
    EXPECT_EQ(result.Out, program_ + ":815: block 100: failed: 28 >= 28\n" +
                              "255 comparisons: 254 passed, 1 failed\n"
                              "1 other line skipped\n" +
                              program_ +
                              ": 255 blocks, 255 reported, 0 did not report, 0 results out of place\n");
}

TEST_F(CheckCommand, ACutBlockIsNamed) {
    ASSERT_EQ(lines_[200], "-72 >= -72 Yes");
    lines_.erase(lines_.begin() + 200);
    const TProcessResult result = Check(lines_);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, program_ + ":1615: block 200: did not report: -72 >= -72\n" +
                              "254 comparisons: 254 passed, 0 failed\n"
                              "1 other line skipped\n" +
                              program_ +
                              ": 255 blocks, 254 reported, 1 did not report, 0 results out of place\n");
}

TEST_F(CheckCommand, DashReadsStandardInputAsOneOfTheCaptures) {
    // The banner and the first 100 blocks in a file, the rest through standard input, with prefixes.
    const std::string first = folder_ / "first.log";
    // The first 101 lines are the banner and blocks 1 to 100, which leaves 256 - 101 = 155 lines
    // for standard input. The totals can only reach 255 if both sources are added up as one run.
    WriteFileBytes(first, JoinWithCr({lines_.begin(), lines_.begin() + 101}));
    std::vector<std::string> rest(lines_.begin() + 101, lines_.end());
    for (auto& line : rest) {
        // The prefix is put on the second source alone, so the expected count of prefixed lines is
        // exactly those 155, and the prefix must not keep a result from being recognized.
        line = "COM3> " + line;
    }
    const TProcessResult result = Gen({"check", first, "-", "--program", program_}, JoinWithCr(rest));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, "255 comparisons: 255 passed, 0 failed\n"
                          "1 other line skipped\n"
                          "155 result lines carried a prefix (the first: \"COM3> \")\n" +
                              program_ +
                              ": 255 blocks, 255 reported, 0 did not report, 0 results out of place\n");
}

TEST_F(CheckCommand, AnUnreadableFileIsAnError) {
    const TProcessResult missingLog = Gen({"check", folder_ / "none.log"});
    EXPECT_EQ(missingLog.ExitCode, 2);
    EXPECT_EQ(missingLog.Out, "");
    // The reason after the last colon comes from the system and differs between platforms, so here
    // just the start is compared; the full text is checked below where it is known.
    EXPECT_TRUE(missingLog.Err.starts_with("comparison-gen: Unable to read " + folder_ / "none.log" + ": "))
        << missingLog.Err;

    // A good capture is written first, so that the error can be about the program's path and not
    // about the capture.
    WriteFileBytes(folder_ / "capture.log", JoinWithCr(lines_));
    const TProcessResult folderAsProgram =
        Gen({"check", folder_ / "capture.log", "--program", folder_.Path().string()});
    EXPECT_EQ(folderAsProgram.ExitCode, 2);
    EXPECT_TRUE(
        folderAsProgram.Err.starts_with("comparison-gen: Unable to read " + folder_.Path().string() + ": "))
        << folderAsProgram.Err;
#ifndef _WIN32
    EXPECT_EQ(missingLog.Err,
              "comparison-gen: Unable to read " + folder_ / "none.log" + ": No such file or directory\n");
    EXPECT_EQ(folderAsProgram.Err,
              "comparison-gen: Unable to read " + folder_.Path().string() + ": Is a directory\n");
#endif
}

TEST_F(CheckCommand, ACaptureWithoutResultsIsAnError) {
    // No line holds a comparison, and one is empty. This has to be an error with exit code 2: a
    // summary of 0 comparisons and 0 failures would read like a pass, for instance when the wrong
    // log was given.
    const TProcessResult result = Check({"Device ready", "", "Device ready"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "comparison-gen: no result line in " + folder_ / "capture.log" + "\n");
}

// One refused command line. Err is the complete standard error, compared for equality, so a change
// of wording in the command needs a change here.
struct TUsageCase {
    const char* Name;
    TArgs Args;
    std::string Err;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by its name;
// without it a failure would show the bytes of the struct.
void PrintTo(const TUsageCase& c, std::ostream* os) {
    *os << c.Name;
}

// The files named here are not created by the test, and the expected texts speak of the arguments
// alone, so the command line has to be refused before a missing file is reported. Each Name
// becomes part of a test's name and must be unique and made of letters, digits or underscores. The
// --set case uses an option that the generator itself accepts but check does not.
const TUsageCase UsageCases[] = {
    {"NoCapture", {"check"}, "comparison-gen: check needs at least one capture file (see --help)\n"},
    {"OnlyAProgram",
     {"check", "--program", "p.bas"},
     "comparison-gen: check needs at least one capture file (see --help)\n"},
    {"ProgramWithoutValue",
     {"check", "a.log", "--program"},
     "comparison-gen: check: option --program needs a value\n"},
    {"ProgramTwice",
     {"check", "a.log", "--program", "p.bas", "--program", "q.bas"},
     "comparison-gen: check: --program can be given once\n"},
    {"UnknownOption",
     {"check", "a.log", "--set", "Vesmar=1"},
     "comparison-gen: check: unknown option '--set' (see --help)\n"},
    {"UnknownFormat",
     {"check", "a.log", "--format=xml"},
     "comparison-gen: check: unknown format 'xml' (text, tap, junit, json or html)\n"},
    {"RerunWithoutProgram",
     {"check", "a.log", "--rerun", "out.bas"},
     "comparison-gen: check: --rerun needs --program (the program whose blocks are run again)\n"},
    {"CampaignAndProgram",
     {"check", "--campaign", "dir", "a.log", "--program", "p.bas"},
     "comparison-gen: check: --campaign and --program exclude each other (a campaign names the programs)\n"},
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

// Asking for help is a success: the text goes to standard output with exit code 0, unlike a usage
// error, which leaves standard output empty and returns 2.
TEST(CheckHelp, ShowsCheckOwnUsageText) {
    const TProcessResult result = Gen({"check", "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    EXPECT_TRUE(result.Out.starts_with("Usage: comparison-gen check LOG... [--program FILE]")) << result.Out;
    for (const char* option :
         {"--campaign DIR", "--format F", "--report FILE", "--rerun OUT.bas", "-h, --help"}) {
        EXPECT_NE(result.Out.find(option), std::string::npos) << option;
    }
}

// The lines of a text file, without their CR LF.
std::vector<std::string> SplitCrLf(const std::string& text) {
    // Text after the last CR LF is dropped without a complaint, unlike in SplitAtCr. Line n of the
    // file is element n - 1 of the result.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

size_t CountOccurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    // The search goes on one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa". The strings searched for in this file cannot overlap themselves.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(CheckCommand, RerunWritesTheHeaderAndOnlyTheBlocksThatFailedOrDidNotReport) {
    ASSERT_EQ(lines_[100], "28 >= 28 Yes");
    lines_[100] = "28 < 28 No ********";
    lines_.erase(lines_.begin() + 200); // block 200 does not report
    const std::string capture = folder_ / "capture.log";
    WriteFileBytes(capture, JoinWithCr(lines_));
    const std::string rerun = folder_ / "again.bas";
    const TProcessResult result = Gen({"check", capture, "--program", program_, "--rerun", rerun});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Out.find("2 blocks to run again written to " + rerun + "\n"), std::string::npos)
        << result.Out;

    // The program's lines through "Main:", block 100 (lines 813-820), block 200 (lines 1613-1620), " Stop".
    const std::vector<std::string> program = SplitCrLf(ReadFileBytes(program_));
    ASSERT_EQ(program[19], "Main:");
    std::string expected;
    const auto take = [&](size_t first, size_t last) {
        for (size_t line = first; line <= last; ++line) {
            expected += program[line - 1] + "\r\n";
        }
    };
    take(1, 20);
    take(813, 820);
    take(1613, 1620);
    expected += "    Stop\r\n";
    EXPECT_EQ(ReadFileBytes(rerun), expected);
    // These two lines check the test's own line numbers: if the generator's layout moved, the
    // copied ranges would hold other blocks, and this shows it directly.
    EXPECT_NE(expected.find("HRSOut \"28 >= 28\" : Gosub _Yes"), std::string::npos);
    EXPECT_NE(expected.find("HRSOut \"-72 >= -72\" : Gosub _Yes"), std::string::npos);
}

// With nothing to repeat, the file must not be created at all, so its absence can be told from a
// program without blocks.
TEST_F(CheckCommand, RerunOfAPassingRunWritesNothing) {
    const std::string capture = folder_ / "capture.log";
    WriteFileBytes(capture, JoinWithCr(lines_));
    const TProcessResult result =
        Gen({"check", capture, "--program", program_, "--rerun", folder_ / "again.bas"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find("every block passed: nothing to run again"), std::string::npos) << result.Out;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "again.bas"));
}

TEST_F(CheckCommand, TheReportFileGetsTheFormatAndStandardOutputTheText) {
    lines_[100] = "28 < 28 No ********";
    const std::string capture = folder_ / "capture.log";
    WriteFileBytes(capture, JoinWithCr(lines_));
    const std::string report = folder_ / "report.xml";
    const TProcessResult result =
        Gen({"check", capture, "--program", program_, "--format=junit", "--report", report});
    EXPECT_EQ(result.ExitCode, 1);
    // Check writes the same lines to the same capture.log and runs without a format or report, so
    // this demands that a report file leaves standard output just as in a plain run.
    EXPECT_EQ(result.Out, Check(lines_).Out);
    const std::string xml = ReadFileBytes(report);
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << xml;
    EXPECT_NE(xml.find("<testsuite name=\"" + program_ + "\" tests=\"255\" failures=\"1\""),
              std::string::npos);
    // There is one test case for each block of the program, passing ones included, and the ">" of
    // the relation has to appear escaped as "&gt;" in the attributes.
    EXPECT_EQ(CountOccurrences(xml, "<testcase "), 255u);
    EXPECT_NE(xml.find("name=\"block 100: 28 &gt;= 28\" file=\"" + program_ +
                       ":815\">\n      <failure type=\"failed\" message=\"failed: 28 &gt;= 28\">"),
              std::string::npos)
        << xml;
}

TEST_F(CheckCommand, ATextReportFileGetsTheWholeTextAndReportDashIsStandardOutput) {
    lines_[100] = "28 < 28 No ********";
    const std::string capture = folder_ / "capture.log";
    WriteFileBytes(capture, JoinWithCr(lines_));
    const TProcessResult text = Check(lines_);
    // Makes sure the reference text holds a failure line and not just the totals; otherwise the
    // comparisons below could not show that the report file gets the whole text.
    ASSERT_TRUE(text.Out.starts_with(program_ + ":815: block 100: failed: 28 >= 28\n")) << text.Out;

    const std::string report = folder_ / "report.txt";
    const TProcessResult toFile = Gen({"check", capture, "--program", program_, "--report=" + report});
    EXPECT_EQ(toFile.ExitCode, 1);
    EXPECT_EQ(toFile.Out, text.Out);
    EXPECT_EQ(ReadFileBytes(report), text.Out);

    // With "-" the report itself takes standard output, so the usual summary has to give way: a
    // TAP reader would meet lines that do not belong to the stream.
    const TProcessResult tap =
        Gen({"check", capture, "--program", program_, "--format", "tap", "--report", "-"});
    EXPECT_EQ(tap.ExitCode, 1);
    EXPECT_TRUE(tap.Out.starts_with("TAP version 13\n1..255\n")) << tap.Out;
    EXPECT_EQ(tap.Out.find("255 comparisons"), std::string::npos) << "no text beside the TAP stream";
    EXPECT_NE(tap.Out.find("\nnot ok 100 - " + program_ + ":815: block 100: 28 >= 28\n"), std::string::npos);
}

#ifndef _WIN32
// The full path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    // Walks the entries between colons; the last one ends at the end of the string. For "/a:/b"
    // start is 0, then 3, then 6, which is past the size of 5 and ends the loop. An empty entry,
    // or an empty or unset PATH, gives the bare name, which is looked up in the current folder.
    for (size_t start = 0; start <= folders.size();) {
        const size_t colon = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, colon - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = colon + 1;
    }
    return "";
}

// One report format together with an outside program that can read it, so the format is judged by
// an independent parser as well as by a search for Expected.
struct TFormatCase {
    const char* Name;
    const char* Format;
    const char* Tool;
    std::vector<std::string> ToolArgs; // the report file's path follows them
    const char* Expected;              // a piece of the report that must be there
};

void PrintTo(const TFormatCase& c, std::ostream* os) {
    *os << c.Name;
}

// A capture with one failure, a block that did not report and a result with a prefix, with characters that
// each format must escape in the program's file name.
const TFormatCase FormatCases[] = {
    {"JunitIsValidXml", "junit", "xmllint", {"--noout"}, "<failure type=\"did not report\""},
    {"JsonParses",
     "json",
     "python3",
     {"-m", "json.tool"},
     "\"verdict\": \"failed\", \"relation\": \"1 <= 0\", \"message\": \"failed: 1 <= 0\""},
    {"TapAsProveReadsIt", "tap", "prove", {"--exec", "cat"}, "not ok 1 - "},
};

class CheckFormatTestPosixOnly : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(CheckFormatTestPosixOnly, IsReadByItsTool) {
    const TFormatCase& c = GetParam();
    const std::string tool = FindOnPath(c.Tool);
    // A tool that is not installed skips the case instead of failing it, so the suite also runs on
    // a machine without these tools.
    if (tool.empty()) {
        GTEST_SKIP() << c.Tool << " is not installed (scripts/install-deps.sh test)";
    }
    TTempFolder folder;
    // The characters & < > and both quotes are special in XML, and the double quote in JSON too.
    // The name is part of the report, so a format that forgets to escape gives a file its tool
    // rejects or misreads.
    const std::string program = folder / "a&b<\"'>.bas";
    WriteFileBytes(program, ReadGolden("vesmar_core14_constant_le_constant.bas"));
    const std::string capture = folder / "cap.log";
    // The program has three blocks. The first tests 1 <= 0, which is false, so a correct device
    // prints the complement "1 > 0 Yes"; "1 <= 0 No" is therefore a failure. The second prints
    // nothing and the third passes.
    WriteFileBytes(capture, "[t] 1 <= 0 No ********\r\n-1 <= 0 Yes\r\n");
    const std::string report = folder / "report";
    const TProcessResult check =
        Gen({"check", capture, "--program", program, "--format", c.Format, "--report", report});
    EXPECT_EQ(check.ExitCode, 1) << check.Err;
    const std::string text = ReadFileBytes(report);
    EXPECT_NE(text.find(c.Expected), std::string::npos) << text;

    // The same report on standard output, without --report (but the times taken, which JSON gives).
    EXPECT_EQ(WithoutTimes(Gen({"check", capture, "--program", program, "--format", c.Format}).Out),
              WithoutTimes(text));

    std::vector<std::string> args = c.ToolArgs;
    args.push_back(report);
    const TProcessResult read = RunProcess(tool, args);
    if (std::string(c.Tool) == "prove") {
        // prove reads every test and fails the stream for its two failures.
        EXPECT_NE(read.ExitCode, 0);
        // With --exec cat, prove reads the file's contents as the output of a test. The failed
        // block and the silent one both have to be "not ok", which makes 2 of 3.
        EXPECT_NE(read.Out.find("Failed 2/3 subtests"), std::string::npos) << read.Out << read.Err;
    } else {
        EXPECT_EQ(read.ExitCode, 0) << read.Out << read.Err;
    }

    // A passing run reads as a pass.
    if (std::string(c.Tool) == "prove") {
        // Rejecting a failing run does not show that prove understands the stream, as a malformed
        // one would be rejected too. So all three blocks now report correctly, the same report
        // path is written again, and prove has to accept it.
        WriteFileBytes(capture, "1 > 0 Yes\r\n0 > -1 Yes\r\n-1 <= 0 Yes\r\n");
        ASSERT_EQ(
            Gen({"check", capture, "--program", program, "--format", "tap", "--report", report}).ExitCode, 0);
        const TProcessResult passed = RunProcess(tool, {"--exec", "cat", report});
        EXPECT_EQ(passed.ExitCode, 0) << passed.Out << passed.Err;
        EXPECT_NE(passed.Out.find("Result: PASS"), std::string::npos) << passed.Out;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CheckFormatTestPosixOnly, ::testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The simulated device prints every program of a boundary campaign split to fit a standard 14-bit core
// device; `check --campaign` pairs each capture with its program by its name (and one, renamed, by its
// results).
class CheckCampaignPosixOnly : public ::testing::Test {
protected:
    void SetUp() override {
        campaign_ = folder_ / "campaign";
        // Two kinds give four pairs of operands, and two operators make that eight comparisons to
        // generate. The limit of 100 blocks leaves the two sbyte with sbyte programs whole and
        // splits the other six in two: 2 + 6 * 2 = 14 files.
        const TProcessResult made =
            Gen({"--matrix", campaign_, "--kinds", "sbyte,word", "--ops", "lt,ge", "--values", "boundaries",
                 "--max-blocks", "100", "--set", "Vesmar=1", "--set", "Core14=1"});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        std::vector<std::filesystem::path> programs;
        for (const auto& entry : std::filesystem::directory_iterator(campaign_)) {
            if (entry.path().extension() == ".bas") {
                programs.push_back(entry.path());
            }
        }
        // The order in which a directory is listed is not specified; sorting gives captures_ the
        // same order on every machine.
        std::sort(programs.begin(), programs.end());
        ASSERT_EQ(programs.size(), 14u); // sbyte against sbyte fits in one program, the others in two parts
        for (const auto& program : programs) {
            const TProcessResult device = RunProcess(AWK_PROGRAM, {"-f", SIMULATE_DEVICE, program.string()});
            ASSERT_EQ(device.ExitCode, 0);
            // The capture takes the program's name without its extension, which is what lets the
            // checker pair them. Tests that need a failed pairing by name rename the file.
            const std::string capture = folder_ / (program.stem().string() + ".log");
            WriteFileBytes(capture, device.Out);
            captures_.push_back(capture);
        }
    }

    // Each call reads the capture files as they are at that moment, so a test can rewrite one in
    // place and check the same list again.
    TProcessResult CheckCampaign(const std::vector<std::string>& captures) {
        TArgs args = {"check", "--campaign", campaign_};
        args.insert(args.end(), captures.begin(), captures.end());
        return Gen(args);
    }

    TTempFolder folder_;
    std::string campaign_;
    std::vector<std::string> captures_;
};

TEST_F(CheckCampaignPosixOnly, ASimulatedDevicePassesAndAFlippedResultIsFoundAndRerun) {
    const TProcessResult passed = CheckCampaign(captures_);
    EXPECT_EQ(passed.ExitCode, 0) << passed.Out << passed.Err;
    EXPECT_NE(passed.Out.find(campaign_ +
                              "/sbyte_lt_sbyte.bas: 64 blocks: 64 passed, 0 failed, 0 did not report\n"),
              std::string::npos)
        << passed.Out;
    EXPECT_NE(passed.Out.find(campaign_ + "/sbyte_lt_word-1.bas: 100 blocks: 100 passed, 0 failed, 0 did not "
                                          "report\n"),
              std::string::npos)
        << passed.Out;
    EXPECT_NE(passed.Out.find("14 programs: 14 passed, 0 failed, 0 without a capture\n"
                              "968 comparisons: 968 passed, 0 failed; 0 blocks did not report, 0 results out "
                              "of place\n"),
              std::string::npos)
        << passed.Out;

    // sbyte -1 against word 255, expected to hold; a compiler that compares the two as unsigned bytes takes
    // the Else branch.
    const std::string program = campaign_ + "/sbyte_lt_word-1.bas";
    const std::vector<std::string> lines = SplitCrLf(ReadFileBytes(program));
    size_t block = 0;
    size_t ifLine = 0;
    // Stops at the line that prints the wanted relation. By then the last If seen is the one of
    // the same block, so block is its number and ifLine its line, counted from 1 as in the
    // checker's messages. Computing both from the file keeps the test independent of the order of
    // the blocks.
    for (size_t i = 0; i < lines.size() && lines[i] != "      HRSOut \"-1 < 255\" : Gosub _Yes"; ++i) {
        if (lines[i].starts_with("    If ")) {
            ++block;
            ifLine = i + 1;
        }
    }
    ASSERT_GT(block, 0u);
    const std::string flipped = folder_ / "sbyte_lt_word-1.log";
    std::string capture = ReadFileBytes(flipped);
    // The CR on both sides makes the match a whole line, so the text cannot be found inside a
    // longer one. The 14 characters replaced are the 12 of the line and the two CRs, which the new
    // text puts back.
    const size_t at = capture.find("\r-1 < 255 Yes\r");
    ASSERT_NE(at, std::string::npos) << capture;
    capture.replace(at, 14, "\r-1 >= 255 No ********\r");
    // This path is already in captures_, so the next CheckCampaign meets the changed result
    // without a new list.
    WriteFileBytes(flipped, capture);
    const TProcessResult failed = CheckCampaign(captures_);
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_NE(failed.Out.find(program + ":" + std::to_string(ifLine) + ": block " + std::to_string(block) +
                              ": failed: -1 < 255\n"),
              std::string::npos)
        << failed.Out;
    EXPECT_NE(failed.Out.find("14 programs: 13 passed, 1 failed, 0 without a capture\n"), std::string::npos)
        << failed.Out;

    // The rerun program holds that block alone, after the program's own header and subroutines.
    const std::string rerun = folder_ / "again.bas";
    // The rerun file is made from the single program and its capture, not from the campaign. The
    // exit code stays 1, as writing the program does not turn the failure into a pass.
    const TProcessResult again = Gen({"check", flipped, "--program", program, "--rerun", rerun});
    EXPECT_EQ(again.ExitCode, 1);
    const std::string text = ReadFileBytes(rerun);
    const std::string whole = ReadFileBytes(program);
    const size_t mainLabel = whole.find("Main:\r\n");
    ASSERT_NE(mainLabel, std::string::npos);
    // The 7 added to the position is the length of "Main:" and its CR LF, so the label line
    // belongs to the part that must be copied unchanged.
    EXPECT_TRUE(text.starts_with(whole.substr(0, mainLabel + 7))) << text;
    EXPECT_EQ(CountOccurrences(text, "    If "), 1u) << text;
    EXPECT_NE(text.find("      HRSOut \"-1 < 255\" : Gosub _Yes\r\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("'-----------------\r\n    Stop\r\n")) << text;
}

TEST_F(CheckCampaignPosixOnly, ACaptureWhoseNameDoesNotTellIsPairedByItsResults) {
    const std::string renamed = folder_ / "run7.txt";
    std::filesystem::rename(folder_ / "sbyte_lt_sbyte.log", renamed);
    // A program with "<" prints what one with ">=" prints (its Else branch is the other's Then), and here the
    // kinds share their values: the results cannot tell these programs apart.
    const TProcessResult result = CheckCampaign({renamed});
    // A capture that fits several programs must not be given to one of them by guess; it is named
    // as not checked, and the run does not pass.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Out.find(renamed + ": not checked: its results fit "), std::string::npos) << result.Out;

    // "=" prints other lines than "<": a capture of one is told apart by its results.
    TTempFolder other;
    const std::string single = other / "campaign";
    // This second campaign has just two programs and a capture for one of them. The pairing
    // succeeds, but the exit code is still 1 because the other program has no capture.
    ASSERT_EQ(Gen({"--matrix", single, "--kinds", "sbyte", "--ops", "lt,eq"}).ExitCode, 0);
    const TProcessResult device =
        RunProcess(AWK_PROGRAM, {"-f", SIMULATE_DEVICE, single + "/sbyte_eq_sbyte.bas"});
    WriteFileBytes(other / "capture.log", device.Out);
    const TProcessResult paired = Gen({"check", "--campaign", single, other / "capture.log"});
    EXPECT_EQ(paired.ExitCode, 1) << paired.Out; // sbyte_lt_sbyte has no capture
    EXPECT_NE(
        paired.Out.find(single + "/sbyte_eq_sbyte.bas: 255 blocks: 255 passed, 0 failed, 0 did not report\n"),
        std::string::npos)
        << paired.Out;
    EXPECT_NE(paired.Out.find(single + "/sbyte_lt_sbyte.bas: 255 blocks: no capture\n"), std::string::npos);
    EXPECT_NE(paired.Out.find("2 programs: 1 passed, 0 failed, 1 without a capture\n"), std::string::npos);
}

// Reads what the child has written to `fd` until `text` appears (or the child closes it).
std::string ReadUntil(int fd, const std::string& text) {
    std::string got;
    char buffer[4096];
    // Searches everything gathered so far, so a text split over two reads is still found. The
    // result may go beyond the text when one read brings more; a caller that compares for equality
    // thus also checks that nothing else came with it.
    while (got.find(text) == std::string::npos) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Ctrl-C, or a hang-up (the terminal closed), alike.
TEST_F(CheckCommand, StreamingAFailureShowsBeforeTheInputEndsAndCtrlCOrAHangUpGivesTheSummaryPosixOnly) {
    for (const int signalNumber : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber == SIGINT ? "SIGINT" : "SIGHUP");
        int in[2];
        int out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // After dup2 the child needs none of the four pipe ends. A copy of in[1] left open in
            // the child would keep its own standard input from ever ending.
            for (const int fd : {in[0], in[1], out[0], out[1]}) {
                close(fd);
            }
            execl(COMPARISON_GEN, COMPARISON_GEN, "check", "-", "--program", program_.c_str(), nullptr);
            // Reached only when execl fails. Unlike exit, _exit runs no exit handlers and does not
            // write out buffers copied from the test process.
            _exit(127);
        }
        close(in[0]);
        // The parent gives up the write end as well, so that ReadUntil gets an end of file when
        // the child exits instead of waiting for ever.
        close(out[1]);
        const std::string first = "Device ready\r127 >= 127 Yes\r126 < 126 No ********\r";
        ASSERT_EQ(write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
        // The failure arrives while the input is still open.
        const std::string failure = program_ + ":31: block 2: failed: 126 >= 126\n";
        EXPECT_EQ(ReadUntil(out[0], failure), failure);

        kill(pid, signalNumber);
        const std::string rest = ReadUntil(out[0], "results out of place\n");
        // The input is closed only after the summary has been read, so it is the signal and not an
        // end of input that brought the summary about.
        close(in[1]);
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // The signal must lead to a normal exit with the code of a failed check; a process killed
        // by the signal would not count as exited. Two blocks reported, so 255 - 2 = 253 are
        // silent, listed as one range starting at block 3.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(rest,
                  "check interrupted in standard input: the rest of the input was not read\n" + program_ +
                      ":39: blocks 3-255: did not report: 125 >= 125 and 252 more\n"
                      "2 comparisons: 1 passed, 1 failed\n"
                      "1 other line skipped\n" +
                      program_ + ": 255 blocks, 2 reported, 253 did not report, 0 results out of place\n");
    }
}

// A serial port never ends its input: on a terminal device the checker stops when every block has
// reported. A pseudo-terminal stands in for the port (raw, as `stty raw` sets a real one up).
TEST_F(CheckCommand, ALiveDeviceIsCheckedUntilEveryBlockHasReportedPosixOnly) {
    TPseudoTerminal terminal;
    ASSERT_TRUE(OpenRawPseudoTerminal(terminal));
    const int master = terminal.Master;
    const int slave = terminal.Slave;
    const std::string port = terminal.Port;

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(COMPARISON_GEN, COMPARISON_GEN, "check", port.c_str(), "--program", program_.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    // A checker that waited for an end of input would never end: a watchdog fails the test instead of
    // hanging.
    alarm(120);
    // Once the checker reports block 1's failure, it is reading the port; then the rest follows.
    lines_[1] = "127 < 127 No ********";
    // Sends the banner and block 1 alone. The failure is read from the pipe before the other 254
    // lines are written, so the summary compared at the end no longer contains it.
    const std::string first = JoinWithCr({lines_[0], lines_[1]});
    ASSERT_EQ(write(master, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string failure = program_ + ":23: block 1: failed: 127 >= 127\n";
    EXPECT_EQ(ReadUntil(out[0], failure), failure);
    const std::string rest = JoinWithCr({lines_.begin() + 2, lines_.end()});
    ASSERT_EQ(write(master, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));

    // The port stays open: the checker ends by itself after the last block.
    const std::string summary = ReadUntil(out[0], "results out of place\n");
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    // Both ends of the terminal stay open until the checker has been waited for; closing them
    // earlier could end its input and hide a checker that does not stop by itself.
    close(slave);
    close(master);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    alarm(0);
    EXPECT_EQ(summary, "255 comparisons: 254 passed, 1 failed\n"
                       "1 other line skipped\n" +
                           program_ +
                           ": 255 blocks, 255 reported, 0 did not report, 0 results out of place\n");
}

TEST(CheckMemoryPosixOnly, AHugeLineDoesNotGrowTheChecker) {
    TTempFolder folder;
    // 256 MB of zero bytes without a line end (a sparse file: it takes no room on the disk), then a result.
    const std::string capture = folder / "zeros.log";
    WriteFileBytes(capture, "");
    std::filesystem::resize_file(capture, 256u << 20);
    {
        // Append mode puts the result right behind the zeros, on the same line. That is why the
        // expected output has no other lines and one result with a prefix: the zeros are the
        // prefix. Closing the file here makes sure the text is written before the checker reads
        // it.
        std::FILE* file = std::fopen(capture.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        std::fputs("-1 < 0 Yes\n", file);
        std::fclose(file);
    }
    long peak = 0;
    const TProcessResult result = GenWithPeak({"check", capture}, folder, peak);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(result.Out.starts_with("1 comparison: 1 passed, 0 failed\n0 other lines skipped\n"
                                       "1 result line carried a prefix"))
        << result.Out;
    // A peak of 0 would mean that nothing was measured, and the limit below would then hold
    // without proving anything.
    EXPECT_GT(peak, 0);
    // The limit is 128 * 1024 kilobytes, or 128 MB, half the length of the line, so a checker that
    // kept the whole line in memory would go over it.
    EXPECT_LT(peak, 128 * 1024) << "peak kilobytes of the checker reading a 256 MB line";
}
#endif

} // namespace
