// comparison-gen check with inputs that fail it: a port that hangs up, a capture that is missing, a glob that
// matched nothing, standard input named twice, a manifest that names files outside its folder, a FIFO given
// as the program; and what it writes then: the reports, the rerun program, and the memory it takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

#include "comparison_gen.h"
#include "environment.h"
#include "golden.h"
#include "refused_options.h"
#include "temp_folder.h"
#ifndef _WIN32
#include "peak_memory.h"
#include "pseudo_terminal.h"
#endif

namespace {

#ifdef _WIN32
const std::string MissingFileReason = "File not found";
#else
const std::string MissingFileReason = "No such file or directory";
#endif

// The lines a device with a correct compiler prints for the program of the window's first start (255 blocks,
// 127 >= 127 down to -127 >= -127), each ended by CR, as stored beside the golden program.
std::vector<std::string> FirstStartLines() {
    const std::string capture = ReadGolden("halvern_sbyte_ge_sbyte_first_start.capture");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr = capture.find('\r'); cr != std::string::npos; cr = capture.find('\r', start)) {
        lines.push_back(capture.substr(start, cr - start));
        start = cr + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) {
        text += lines[i] + "\r";
    }
    return text;
}

class CheckInputs : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = folder_ / "first.bas";
        ASSERT_EQ(Gen({"-o", program_}).ExitCode, 0);
        lines_ = FirstStartLines();
        ASSERT_EQ(lines_.size(), 255u);
    }

    TTempFolder folder_;
    std::string program_;
    std::vector<std::string> lines_;
};

// A capture that cannot be opened ends the input where it stands, as its end would: what was read before it
// is reported in full after a line naming it, and the status says the input was not all.
TEST_F(CheckInputs, AMissingSecondCaptureEndsTheInputAfterTheFirst) {
    const std::string first = folder_ / "first.log";
    WriteFileBytes(first, Joined(lines_, 0, 100));
    const std::string missing = folder_ / "missing.log";
    const TProcessResult result = Gen({"check", first, missing, "--program", program_});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out,
              missing + ": " + MissingFileReason + ": the rest of the input was not read\n" + program_ +
                  ":823: blocks 101-255: did not report: 27 >= 27 and 154 more\n"
                  "100 comparisons: 100 passed, 0 failed\n"
                  "0 other lines skipped\n" +
                  program_ + ": 255 blocks, 100 reported, 155 did not report, 0 results out of place\n");
    EXPECT_EQ(result.Err, "");
}

// Nothing read at all: an error, as before any result.
TEST_F(CheckInputs, AMissingOnlyCaptureIsAnError) {
    const TProcessResult result = Gen({"check", folder_ / "none.log", "--program", program_});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err,
              "comparison-gen: Unable to read " + folder_ / "none.log" + ": " + MissingFileReason + "\n");
}

// Every block passed: nothing to run again, and a rerun program left by an earlier check, which a tester
// might run by mistake, goes.
TEST_F(CheckInputs, APassingRunRemovesAnOldRerunProgram) {
    const std::string capture = folder_ / "all.log";
    WriteFileBytes(capture, Joined(lines_, 0, 255));
    const std::string rerun = folder_ / "again.bas";
    WriteFileBytes(rerun, "an earlier rerun\r\n");
    const TProcessResult result = Gen({"check", capture, "--program", program_, "--rerun", rerun});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find("every block passed: nothing to run again, the old " + rerun + " removed\n"),
              std::string::npos)
        << result.Out;
    EXPECT_FALSE(std::filesystem::exists(rerun));
}

// Without a program, TAP names each result by its place once.
TEST(CheckTap, WithoutAProgramEachResultIsNamedByItsPlaceOnce) {
    TTempFolder folder;
    const std::string capture = folder / "bad.log";
    WriteFileBytes(capture, "127 >= 127 Yes\r126 < 126 No ********\r");
    const TProcessResult result = Gen({"check", capture, "--format", "tap"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Out.starts_with("TAP version 13\n1..2\n# " + capture + "\nok 1 - " + capture +
                                       ":1: 127 >= 127\nnot ok 2 - " + capture + ":2: 126 < 126\n"))
        << result.Out;
}

const TRefusedOptions RefusedCheckCases[] = {
    {"StandardInputAsCaptureAndProgram",
     {"check", "-", "--program", "-"},
     "comparison-gen: check: standard input cannot be both a capture and --program\n"},
    {"RerunOfAProgramFromStandardInput",
     {"check", "@", "--program", "-", "--rerun", "@"},
     "comparison-gen: check: --rerun needs --program FILE: a program read from standard input cannot be read "
     "again\n"},
};

class RefusedCheckTest : public ::testing::TestWithParam<TRefusedOptions> {};

TEST_P(RefusedCheckTest, IsRefusedBeforeAnythingIsRead) {
    ExpectRefusedBeforeAnythingIsWritten(GetParam(), "x");
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedCheckTest, ::testing::ValuesIn(RefusedCheckCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Campaigns ---------------------------------------------------------------------------------------------

// A campaign of the window's first-start settings, sbyte against sbyte with ">=" and "<": its ">=" program is
// the first-start program, whose capture is stored.
class CheckCampaignInputs : public ::testing::Test {
protected:
    void SetUp() override {
        campaign_ = folder_ / "campaign";
        ASSERT_EQ(Gen({"--matrix", campaign_, "--kinds", "sbyte", "--ops", "ge,lt"}).ExitCode, 0);
        ASSERT_EQ(ReadFileBytes(campaign_ + Sep + "sbyte_ge_sbyte.bas"),
                  ReadGolden("halvern_sbyte_ge_sbyte_first_start.bas"));
        std::filesystem::create_directory(folder_.Path() / "captures");
        capture_ = folder_ / "captures" + Sep + "sbyte_ge_sbyte.log";
        WriteFileBytes(capture_, ReadGolden("halvern_sbyte_ge_sbyte_first_start.capture"));
    }

    TTempFolder folder_;
    std::string campaign_;
    std::string capture_;
};

// A capture that cannot be read is named with the system's reason; the others are checked all the same, the
// total counts it, and the status says the check was not whole.
TEST_F(CheckCampaignInputs, AnUnreadableCaptureIsNamedAndTheOthersAreChecked) {
    const std::string missing = folder_ / "captures" + Sep + "sbyte_lt_sbyte.log";
    const TProcessResult result = Gen({"check", "--campaign", campaign_, capture_, missing});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out,
              missing + ": " + MissingFileReason + "\n" + campaign_ + Sep +
                  "sbyte_ge_sbyte.bas: 255 blocks: 255 passed, 0 failed, 0 did not report\n" + campaign_ +
                  Sep +
                  "sbyte_lt_sbyte.bas: 255 blocks: no capture\n"
                  "2 programs: 1 passed, 0 failed, 1 without a capture; 1 capture could not be read\n"
                  "255 comparisons: 255 passed, 0 failed; 255 blocks did not report, 0 results out of "
                  "place\n"
                  "0 other lines skipped\n");
}

// Where standard output carries a report for CI, the capture that could not be read is named on standard
// error, and the report stays whole.
TEST_F(CheckCampaignInputs, AnUnreadableCaptureIsNamedOnStandardErrorBesideAReport) {
    const std::string missing = folder_ / "captures" + Sep + "sbyte_lt_sbyte.log";
    const TProcessResult result =
        Gen({"check", "--campaign", campaign_, capture_, missing, "--format", "json"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, missing + ": " + MissingFileReason + "\n");
    EXPECT_TRUE(result.Out.starts_with("{\n  \"version\": 2,")) << result.Out.substr(0, 200);
    // The report's exit status is the check's own.
    EXPECT_TRUE(result.Out.ends_with("\"exitCode\": 2\n}\n")) << result.Out.substr(result.Out.size() - 200);
}

// A glob that matched nothing reaches the check as its own text: one line says so, then the total; no line
// per program, since none has a capture.
TEST_F(CheckCampaignInputs, AGlobThatMatchedNothingIsNamedOnce) {
    const std::string glob = folder_ / "captures" + Sep + "*.txt";
    const TProcessResult result = Gen({"check", "--campaign", campaign_, glob});
    EXPECT_EQ(result.ExitCode, 2);
    const std::string head = glob + ": ";
    ASSERT_TRUE(result.Out.starts_with(head)) << result.Out;
    const std::string reason = result.Out.substr(head.size(), result.Out.find('\n') - head.size());
#ifndef _WIN32
    EXPECT_EQ(reason, "No such file or directory");
#endif
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(result.Out.substr(result.Out.find('\n') + 1),
              "2 programs: 0 passed, 0 failed, 2 without a capture; 1 capture could not be read\n"
              "0 comparisons: 0 passed, 0 failed; 510 blocks did not report, 0 results out of place\n"
              "0 other lines skipped\n");
}

// A glob that matches: on Windows, whose shells hand "*" to the program as it stands, check expands it itself
// (in the order of the names); elsewhere the shell has expanded it, and the test passes the files it names.
TEST_F(CheckCampaignInputs, AGlobThatMatchesChecksEveryCaptureItNames) {
    const std::string second = folder_ / "captures" + Sep + "sbyte_lt_sbyte.log";
    std::string lt = ReadFileBytes(capture_);
    for (size_t at; (at = lt.find(">=")) != std::string::npos;) {
        lt.replace(at, 2, "<");
    }
    WriteFileBytes(second, lt);
#ifdef _WIN32
    const std::vector<std::string> captures = {folder_ / "captures" + Sep + "*.log"};
#else
    const std::vector<std::string> captures = {capture_, second};
#endif
    std::vector<std::string> args = {"check", "--campaign", campaign_};
    args.insert(args.end(), captures.begin(), captures.end());
    const TProcessResult result = Gen(args);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out,
              campaign_ + Sep + "sbyte_ge_sbyte.bas: 255 blocks: 255 passed, 0 failed, 0 did not report\n" +
                  campaign_ + Sep +
                  "sbyte_lt_sbyte.bas: 255 blocks: 255 passed, 0 failed, 0 did not report\n"
                  "2 programs: 2 passed, 0 failed, 0 without a capture\n"
                  "510 comparisons: 510 passed, 0 failed; 0 blocks did not report, 0 results out of "
                  "place\n"
                  "0 other lines skipped\n");
}

// A manifest row naming a file outside the campaign folder is refused before any capture is read.
TEST_F(CheckCampaignInputs, AManifestRowNamingAFileOutsideTheFolderIsRefused) {
    const std::string manifest = campaign_ + Sep + "manifest.tsv";
    std::string text = ReadFileBytes(manifest);
    const size_t row = text.find("sbyte_lt_sbyte.bas");
    ASSERT_NE(row, std::string::npos);
    for (const std::string& outside : {std::string("../first.bas"), folder_ / "first.bas"}) {
        std::string changed = text;
        changed.replace(row, std::string("sbyte_lt_sbyte.bas").size(), outside);
        WriteFileBytes(manifest, changed);
        const TProcessResult result = Gen({"check", "--campaign", campaign_, capture_});
        EXPECT_EQ(result.ExitCode, 2) << outside;
        EXPECT_EQ(result.Out, "") << outside;
        EXPECT_EQ(result.Err, "comparison-gen: " + manifest + ":3: '" + outside +
                                  "' is not a file of the campaign folder\n");
    }
}

// The report may not overwrite the manifest or a program of the campaign.
TEST_F(CheckCampaignInputs, TheReportMayNotOverwriteTheCampaign) {
    const std::string manifest = campaign_ + Sep + "manifest.tsv";
    const std::string before = ReadFileBytes(manifest);
    const TProcessResult result = Gen({"check", "--campaign", campaign_, capture_, "--report", manifest});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: --report " + manifest +
                              " is the same file as the campaign's manifest " + manifest + "\n");
    EXPECT_EQ(ReadFileBytes(manifest), before);
}

#ifndef _WIN32

// A serial port that hangs up in the middle (here a pseudo-terminal whose other end closes after 99 results,
// the last a failure): the failures, the summary, the report and the rerun program are written for what was
// read, a line says what ended it, and the status is 2.
TEST_F(CheckInputs, APortThatHangsUpIsReportedForWhatItSentPosixOnly) {
    TPseudoTerminal terminal;
    ASSERT_TRUE(OpenRawPseudoTerminal(terminal));
    const int master = terminal.Master;
    const int slave = terminal.Slave;
    const std::string port = terminal.Port;

    const std::string report = folder_ / "report.json";
    const std::string rerun = folder_ / "again.bas";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        // The port's other end must close when this test closes it: the checker keeps no copy of it.
        for (const int fd : {out[0], out[1], master, slave}) {
            close(fd);
        }
        execl(COMPARISON_GEN, COMPARISON_GEN, "check", port.c_str(), "--program", program_.c_str(),
              "--format", "json", "--report", report.c_str(), "--rerun", rerun.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    alarm(120); // a checker that waited for ever would hang the test: the watchdog fails it instead
    lines_[98] = "29 < 29 No ********";
    const std::string sent = Joined(lines_, 0, 99);
    ASSERT_EQ(write(master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    // Once block 99's failure is printed, everything sent has been read: then the other end goes.
    std::string text;
    char buffer[4096];
    const std::string failure = program_ + ":807: block 99: failed: 29 >= 29\n";
    while (text.find(failure) == std::string::npos) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0) << text;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(master);
    close(slave);
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    alarm(0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(text, failure + port + ": Input/output error: the rest of the input was not read\n" + program_ +
                        ":815: blocks 100-255: did not report: 28 >= 28 and 155 more\n"
                        "99 comparisons: 98 passed, 1 failed\n"
                        "0 other lines skipped\n" +
                        program_ +
                        ": 255 blocks, 99 reported, 156 did not report, 0 results out of place\n"
                        "157 blocks to run again written to " +
                        rerun + "\n");
    const std::string json = ReadFileBytes(report);
    EXPECT_NE(json.find("\"reported\": 99, \"didNotReport\": 156"), std::string::npos) << json.substr(0, 400);
    const std::string again = ReadFileBytes(rerun);
    size_t blocks = 0;
    for (size_t at = again.find("\n    If "); at != std::string::npos; at = again.find("\n    If ", at + 1)) {
        ++blocks;
    }
    EXPECT_EQ(blocks, 157u);
}

// A FIFO given as the program is refused at once, as a settings file is, rather than waited on.
TEST(CheckProgramPosixOnly, AFifoIsRefusedRatherThanWaitedOn) {
    TTempFolder folder;
    const std::string fifo = folder / "program.bas";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFileBytes(folder / "c.log", "1 < 2 Yes\r");
    alarm(60);
    const TProcessResult result = Gen({"check", folder / "c.log", "--program", fifo});
    alarm(0);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Unable to read " + fifo + ": Not a regular file\n");
}

// The reports for CI of a check without a program keep memory bounded however long the input: the results
// beyond a few thousand wait in a scratch file. A million results, whose records alone would take more than
// 64 MB in memory. The address sanitizer's quarantine of freed memory (up to 256 MB, whatever the program
// holds) is turned off for the measurement.
TEST(CheckMemoryPosixOnly, AReportWithoutAProgramDoesNotGrowWithTheInput) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options =
        (sanitizer != nullptr ? std::string(sanitizer) + ":" : "") + "quarantine_size_mb=0";
    const TEnvironmentVariable noQuarantine("ASAN_OPTIONS", options.c_str());
    TTempFolder folder;
    const std::string capture = folder / "long.log";
    {
        std::string chunk;
        for (int i = 0; i < 1000; ++i) {
            chunk += i % 100 == 0 ? "-1 > 0 No ********\n" : "-1 < 0 Yes\n";
        }
        std::FILE* file = std::fopen(capture.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 1000; ++i) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
        }
        std::fclose(file);
    }
    const std::string report = folder / "report.tap";
    long peak = 0;
    const TProcessResult result =
        GenWithPeak({"check", capture, "--format", "tap", "--report", report}, folder, peak);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 64 * 1024) << "peak kilobytes of the checker";
    // Every result is in the report, in order.
    std::FILE* file = std::fopen(report.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char line[256];
    size_t tests = 0;
    size_t failed = 0;
    std::string last;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const std::string text = line;
        if (text.starts_with("ok ") || text.starts_with("not ok ")) {
            ++tests;
            failed += text.starts_with("not ok ") ? 1 : 0;
            last = text;
        }
    }
    std::fclose(file);
    EXPECT_EQ(tests, 1000000u);
    EXPECT_EQ(failed, 10000u);
    EXPECT_EQ(last, "ok 1000000 - " + capture + ":1000000: -1 < 0\n");
}

#endif

} // namespace
