// comparison-gen run and expect as processes, with the stand-in compiler (tools/standin_compiler.cpp: no
// compiler of the BASIC dialects exists here), the simulator (gpsim) and a stand-in device behind a pair of
// linked pseudo-terminals (socat). POSIX only: the Windows build's runner is tried under Wine by
// run_under_wine_test.sh.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "comparison_gen.h"
#include "golden.h"
#include "temp_folder.h"

namespace {

const std::string Generator = COMPARISON_GEN;
const std::string Standin = STANDIN_COMPILER;
const std::string FakeDevice = FAKE_DEVICE;

// The stand-in compiler's command line, with its fault options.
std::string CompileCommand(const std::string& faults = "") {
    // The path of the compiler is quoted here, the placeholders are not: the run puts them in
    // already quoted for the shell. With "--hang-after 20" the options stand between the two;
    // without faults no second space is left.
    return "'" + Standin + "' " + faults + (faults.empty() ? "" : " ") + "{program} {hex}";
}

// How many times `what` stands in `text`.
size_t CountOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Goes on behind the match, so matches that overlap count once. `what` must not be empty, or
    // the search would stay where it is.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// Writes a generated program (or its parts) with comparison-gen.
void Generate(const std::vector<std::string>& args) {
    const TProcessResult result = Gen(args);
    // An ASSERT in a helper ends the helper and marks the test as failed, but the caller goes on;
    // the status message shown here is then the first of several failures and the one to look at.
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
}

// The blocks of a program, each from the line after the separator before it through its own separator.
std::vector<std::string> ProgramBlocks(const std::string& text) {
    std::vector<std::string> blocks;
    const std::string separator = "'-----------------\r\n";
    const size_t main = text.find("Main:\r\n");
    // Skips the label itself: "Main:" and its CR LF are 7 characters. The text has to contain the
    // label.
    size_t start = main + 7;
    // A block runs up to and including its separator, and the next one starts right behind it.
    // Text after the last separator belongs to no block and is left out.
    for (size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + separator.size()) {
        blocks.push_back(text.substr(start, end + separator.size() - start));
    }
    return blocks;
}

// Whether `pid` still runs (a zombie has ended; it waits only for whoever reaps it).
bool Runs(pid_t pid) {
    // Signal 0 sends nothing and just asks whether the process exists. Numbers of 0 and below are
    // kept away from kill, for which they mean groups of processes. In /proc the state letter
    // follows the closing bracket of the command's name, so ") Z " marks a zombie.
    return pid > 0 && kill(pid, 0) == 0 &&
           ReadFileBytes("/proc/" + std::to_string(pid) + "/stat").find(") Z ") == std::string::npos;
}

// The process numbers that the commands of a run wrote to files in `folder` whose names begin with `prefix`,
// one a file.
std::vector<pid_t> WrittenPids(const TTempFolder& folder, const std::string& prefix) {
    std::vector<pid_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        if (entry.path().filename().string().starts_with(prefix)) {
            // atoi gives 0 for a file that is still empty, and Runs() takes 0 as not running. The
            // tests compare the count of numbers first, so that a command that wrote no file does
            // not pass for one that left nothing behind.
            pids.push_back(static_cast<pid_t>(std::atoi(ReadFileBytes(entry.path().string()).c_str())));
        }
    }
    return pids;
}

// Every process a run's commands left a number of is gone once the run has ended. The run ends its
// children's leftovers and reaps them; one it ended that init has yet to reap is a zombie, not running.
void ExpectNoneRuns(const std::vector<pid_t>& pids) {
    for (const pid_t pid : pids) {
        EXPECT_FALSE(Runs(pid)) << "process " << pid << " was left running: "
                                << ReadFileBytes("/proc/" + std::to_string(pid) + "/cmdline");
        // Ends what the failed check found, so that a failing test does not leave a sleep of ten
        // minutes on the machine.
        if (Runs(pid)) {
            kill(pid, SIGKILL);
        }
    }
}

// The boundary program of sbyte < byte for a standard 14-bit core device: 64 blocks over sbyte {-128, -127,
// -1, 0, 1, 16, 126, 127} x byte {0, 1, 16, 127, 128, 129, 254, 255}.
std::string WriteSbyteLtByte(const TTempFolder& folder, const std::string& name = "p.bas") {
    // `name` may hold a folder below the test's folder; the callers create it first.
    const std::string path = folder / name;
    Generate({"--set", "Vesmar=1", "--set", "Core14=1", "--values", "boundaries", "--set", "Var1Type=sbyte",
              "--set", "Var2Type=byte", "--set", "ComparisonType=<", "-o", path});
    return path;
}

struct TFamilyCase {
    const char* Name;
    std::vector<std::string> Settings;
    std::vector<std::string> RunOptions;
    std::string CompileOptions;
    const char* Blocks;
};

void PrintTo(const TFamilyCase& c, std::ostream* os) {
    *os << c.Name;
}

// The boundary sets of the wider kinds give more than 100 pairs, so --max-blocks 100 splits their
// programs and the first part has 100 blocks. Byte against sbyte is 8 x 8 = 64 and stays in one
// file. The enhanced core compiles for the device it is simulated as: {device} hands the value of
// --device on to the compiler.
const TFamilyCase FamilyCases[] = {
    {"StandardCore16F877",
     {"--set", "Vesmar=1", "--set", "Core14=1", "--set", "Var1Type=sword", "--set", "Var2Type=word", "--set",
      "ComparisonType=>="},
     {},
     "",
     "100 blocks"},
    {"EighteenF452",
     {"--set", "Vesmar=1", "--set", "Core16=1", "--set", "Var1Type=float", "--set", "Var2Type=sdword",
      "--set", "ComparisonType=<>"},
     {},
     "",
     "100 blocks"},
    // The enhanced core's header names the 16F1939, which the simulator does not model: a relative is run.
    {"EnhancedCoreOnARelative",
     {"--set", "Vesmar=1", "--set", "Core14e=1", "--set", "Var1Type=sdword", "--set", "Var2Type=dword",
      "--set", "ComparisonType=<="},
     {"--device", "16F1788"},
     "--device {device}",
     "100 blocks"},
    // A Halvern program declares no device, clock or rate.
    {"HalvernGivenEverything",
     {"--set", "Halvern=1", "--set", "Var1Type=byte", "--set", "Var2Type=sbyte", "--set", "ComparisonType=="},
     {"--device", "18F4520", "--clock", "20000000", "--baud", "19200"},
     "--device {device} --clock 20000000 --baud 19200",
     "64 blocks"},
};

class RunFamilyTest : public testing::TestWithParam<TFamilyCase> {};

TEST_P(RunFamilyTest, ACorrectCompilersProgramPassesOnTheSimulator) {
    const TTempFolder folder;
    std::vector<std::string> generate = GetParam().Settings;
    // Added to the settings of each row alike. -o comes last, because its value, a path in this
    // test's folder, is pushed behind the loop.
    for (const std::string option : {"--values", "boundaries", "--max-blocks", "100", "-o"}) {
        generate.push_back(option);
    }
    generate.push_back(folder / "f.bas");
    Generate(generate);
    // A program that was split has parts named f-1.bas and so on, and no f.bas has to exist then.
    // One part is enough here, which keeps the expected "1 program" the same for both shapes.
    const std::string program =
        std::filesystem::exists(folder / "f-1.bas") ? folder / "f-1.bas" : folder / "f.bas";
    std::vector<std::string> run = {"run", program, "--simulate", "--compile",
                                    CompileCommand(GetParam().CompileOptions)};
    run.insert(run.end(), GetParam().RunOptions.begin(), GetParam().RunOptions.end());
    const TProcessResult result = Gen(run);
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find(program + ": " + GetParam().Blocks + ": "), std::string::npos) << result.Out;
    // Starts at " passed" since the number before it differs between rows; zero failed and zero
    // silent blocks then mean that the whole part passed.
    EXPECT_NE(
        result.Out.find(" passed, 0 failed, 0 did not report\n1 program: 1 passed, 0 failed, 0 not compiled, "
                        "0 not run\n"),
        std::string::npos)
        << result.Out;
    // A capture is kept for a program with something to look up, and a passing one has nothing.
    // The name is built from the part that ran, f or f-1.
    EXPECT_FALSE(
        std::filesystem::exists(folder / (std::filesystem::path(program).stem().string() + ".capture.log")));
}

INSTANTIATE_TEST_SUITE_P(Table, RunFamilyTest, testing::ValuesIn(FamilyCases),
                         [](const auto& info) { return info.param.Name; });

TEST(Run, FindsEveryFaultAtExactlyItsBlocksAndTheRerunHoldsExactlyThem) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // Three faults in one run: blocks 2 and 17 print the wrong branch, the line of block 30 is
    // damaged on its way, and nothing comes after block 50.
    const TProcessResult result =
        Gen({"run", program, "--simulate", "--rerun-dir", folder / "again", "--compile",
             CompileCommand("--wrong-branch 2,17 --garble 30 --hang-after 50")});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // Block n compares sbyte value (n - 1) / 8 with byte value (n - 1) % 8 of their boundary sets; its If
    // stands on line 32 + 8 (n - 1). Block 2 is -128 < 1, block 17 is -1 < 0, block 30 is 0 < 129.
    EXPECT_EQ(result.Out,
              program + ":40: block 2: failed: -128 < 1\n" + program + ":160: block 17: failed: -1 < 0\n" +
                  program + ":264: block 30: did not report: 0 < 129\n" + program +
                  ":432: blocks 51-64: did not report: 126 < 16 and 13 more\n" + program +
                  ": 64 blocks: 47 passed, 2 failed, 15 did not report (its budget of 3.7 s of device "
                  "time ran out)\n"
                  "1 program: 0 passed, 1 failed, 0 not compiled, 0 not run\n"
                  "49 comparisons: 47 passed, 2 failed; 15 blocks did not report, 0 results out of "
                  "place\n"
                  "1 program to run again written to " +
                  folder / "again" + "\n");
    const std::vector<std::string> blocks = ProgramBlocks(ReadFileBytes(program));
    const std::string rerun = ReadFileBytes(folder / "again/p.bas");
    std::vector<std::string> expected;
    // The wrong blocks and the silent ones, 17 together, in the order of the program. Blocks count
    // from 1 and the vector from 0, hence the - 1 below.
    for (const size_t number : {2, 17, 30, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64}) {
        expected.push_back(blocks[number - 1]);
    }
    EXPECT_EQ(ProgramBlocks(rerun), expected);
    // Everything before the label is copied unchanged, so the rerun program is compiled for the
    // same device, clock and rate. Both sides are cut at the same length.
    EXPECT_EQ(rerun.substr(0, rerun.find("Main:")), ReadFileBytes(program).substr(0, rerun.find("Main:")));
    // What the device sent is kept beside the program, with the garbled line where the report says.
    const std::string capture = ReadFileBytes(folder / "p.capture.log");
    // In the line of block 30 a byte FF stands in the place of the first space: the capture keeps
    // the raw byte, which is what made the line unreadable. The next check is the line of block
    // 17, whose wrong branch prints the opposite relation.
    EXPECT_NE(capture.find("0\xFF< 129 Yes\r"), std::string::npos);
    EXPECT_NE(capture.find("-1 >= 0 No ********\r"), std::string::npos);
}

TEST(Run, AFailedCompileIsAnErrorWhileTheRunGoesOn) {
    const TTempFolder folder;
    const std::string good = WriteSbyteLtByte(folder, "good.bas");
    const std::string bad = WriteSbyteLtByte(folder, "bad.bas");
    // If the run looked just for a hex after the command, this one would be simulated in the name
    // of a compile that failed. It has to be gone afterwards, as checked below.
    WriteFileBytes(folder / "bad.hex", "an old hex, which must not be taken for the compiler's work");
    // One command serves both programs: the shell's case looks at the name and picks the compiler
    // that fails or the one that works. Other tests below use the same form.
    const std::string compile = "case {program} in *bad.bas) '" + Standin + "' --fail {program} {hex};; *) " +
                                CompileCommand() + ";; esac";
    // With one job the programs are finished in the order given, so the whole output can be
    // compared as one text.
    const TProcessResult result = Gen({"run", bad, good, "--simulate", "--jobs", "1", "--compile", compile,
                                       "--format", "junit", "--report", folder / "run.xml"});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    const std::string log = folder / "bad.compile.log";
    EXPECT_EQ(result.Out,
              bad + ": not compiled: the compile command ended with exit status 1 (its output: " + log +
                  ")\n" + good +
                  ": 64 blocks: 64 passed, 0 failed, 0 did not report\n"
                  "2 programs: 1 passed, 0 failed, 1 not compiled, 0 not run\n"
                  "64 comparisons: 64 passed, 0 failed; 0 blocks did not report, 0 results out of "
                  "place\n");
    EXPECT_EQ(ReadFileBytes(log),
              "standin-compiler: error: " + bad + ": the stand-in compiler was asked to fail\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.hex"));
    EXPECT_FALSE(std::filesystem::exists(folder / "good.compile.log"))
        << "a compile that worked keeps no log";
    // The program not compiled keeps a test case per block, each in error: the report has the campaign's
    // shape, and the JUnit root names the command that ran.
    const std::string junit = WithoutTimes(ReadFileBytes(folder / "run.xml"));
    // Both programs have 64 blocks, so there are 128 test cases. The 64 of bad.bas are errors and
    // not failures, because nothing was compared.
    EXPECT_NE(junit.find("<testsuites name=\"comparison-gen run\" tests=\"128\" failures=\"0\" errors=\"64\" "
                         "time=\"S\">"),
              std::string::npos)
        << junit;
    // Cuts the report to the suite of bad.bas, from its opening tag to the first closing tag after
    // it, so that the test cases of good.bas are not counted.
    const std::string badSuite = junit.substr(junit.find("<testsuite name=\"" + bad + "\""));
    EXPECT_EQ(CountOf(badSuite.substr(0, badSuite.find("</testsuite>")), "<testcase "), 64u);
    EXPECT_EQ(CountOf(junit, "<error "), 64u);
    EXPECT_NE(
        junit.find("<error type=\"error\" message=\"not compiled: the compile command ended with exit status "
                   "1"),
        std::string::npos)
        << junit;
    // xmllint reads the file with a parser of its own and fails if it is not well-formed; --noout
    // keeps it from printing the document.
    EXPECT_EQ(RunProcess("/usr/bin/xmllint", {"--noout", folder / "run.xml"}).ExitCode, 0);
}

// --junit writes a JUnit report beside the --format report of the same run (a CI keeps the JSON record to
// merge and shows the JUnit report): the same JUnit as --format junit gives, whatever the format.
TEST(Run, AJunitReportIsWrittenBesideTheFormatsReport) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // One wrong block is enough to put a failure element into the report, so the comparison covers
    // more than passing test cases.
    const std::string compile = "'" + Standin + "' --wrong-branch 17 {program} {hex}";
    const TProcessResult asJunit = Gen({"run", program, "--simulate", "--compile", compile, "--format",
                                        "junit", "--report", folder / "a.xml", "--junit", folder / "b.xml"});
    EXPECT_EQ(asJunit.ExitCode, 1) << asJunit.Err;
    const std::string junit = ReadFileBytes(folder / "a.xml");
    // Compared with the times in place: both files come from one run, so even the measured seconds
    // must agree.
    EXPECT_EQ(ReadFileBytes(folder / "b.xml"), junit) << "one run, one JUnit report, byte for byte";
    EXPECT_NE(WithoutTimes(junit).find("<testsuites name=\"comparison-gen run\" tests=\"64\" failures=\"1\" "
                                       "errors=\"0\" time=\"S\">"),
              std::string::npos)
        << junit;

    // The last entry is empty, which runs with the default text format. The tap and the text
    // report go to standard output, the JSON to a file that is looked at after the loop.
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{"--format", "json", "--report", folder / "r.json"},
          std::vector<std::string>{"--format", "tap"}, std::vector<std::string>{}}) {
        std::vector<std::string> args = {"run",   program,   "--simulate",    "--compile",
                                         compile, "--junit", folder / "c.xml"};
        args.insert(args.end(), format.begin(), format.end());
        const TProcessResult result = Gen(args);
        EXPECT_EQ(result.ExitCode, 1) << result.Err;
        // These are separate runs with times of their own, so the times are masked on both sides
        // before comparing.
        EXPECT_EQ(WithoutTimes(ReadFileBytes(folder / "c.xml")), WithoutTimes(junit))
            << (format.empty() ? "text" : format[1]);
        EXPECT_EQ(RunProcess("/usr/bin/xmllint", {"--noout", folder / "c.xml"}).ExitCode, 0);
        // Removed before the next format, so that a run that writes no JUnit report cannot pass
        // with the file of the one before.
        std::filesystem::remove(folder / "c.xml");
    }
    // The report of the first format must be complete too: the second file is written beside it,
    // not in its place.
    EXPECT_TRUE(ReadFileBytes(folder / "r.json").starts_with("{\n  \"version\": 2"));
}

// The JSON names the logs beside a program that are there when the run ends: none for a program that passed
// (its old capture is removed), the capture of one that failed.
TEST(Run, TheJsonNamesOnlyTheLogsThatExist) {
    const TTempFolder folder;
    const std::string good = WriteSbyteLtByte(folder, "good.bas");
    const std::string bad = WriteSbyteLtByte(folder, "bad.bas");
    // Put there before the run, as if left by an earlier failure. The program passes this time, so
    // the file has to be removed and must not appear under "logs".
    WriteFileBytes(folder / "good.capture.log", "an old capture, which the run removes");
    const std::string compile = "case {program} in *bad.bas) " + CompileCommand("--wrong-branch 3") +
                                ";; *) " + CompileCommand() + ";; esac";
    const TProcessResult result =
        Gen({"run", good, bad, "--simulate", "--compile", compile, "--format", "json"});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    const std::string badLog = folder / "bad.capture.log";
    // "captures" names the place of a program's capture even though it passed and the file is
    // gone; "logs" is the list of files that exist, and is empty here.
    EXPECT_NE(result.Out.find("\"program\": \"" + good +
                              "\", \"outcome\": \"passed\",\n      \"captures\": [\"" +
                              folder / "good.capture.log" + "\"], \"logs\": []"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("\"logs\": [\"" + badLog + "\"]"), std::string::npos) << result.Out;
    EXPECT_FALSE(std::filesystem::exists(folder / "good.capture.log"));
    EXPECT_TRUE(std::filesystem::exists(badLog));
}

TEST(Run, WithoutACompileCommandTheHexBesideTheProgramRuns) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // Without --compile the hex is expected beside the program. Its absence is a fault of this one
    // program, reported in its line with exit status 1, and does not refuse the whole run.
    const TProcessResult missing = Gen({"run", program, "--simulate"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Out.find(program + ": not run: there is no " + folder / "p.hex" +
                               " (give --compile COMMAND to make it)\n"),
              std::string::npos)
        << missing.Out;
    // The compiler is called directly, outside the run, as a user with a build of their own would
    // do it. The same command line as before then passes.
    ASSERT_EQ(RunProcess(Standin, {program, folder / "p.hex"}).ExitCode, 0);
    const TProcessResult ran = Gen({"run", program, "--simulate"});
    EXPECT_EQ(ran.ExitCode, 0) << ran.Out << ran.Err;
}

// The placeholders are quoted for the shell: a folder named to break a command line is passed as it is.
TEST(Run, NoFileNameChangesWhatTheCommandDoes) {
    const TTempFolder folder;
    // An apostrophe that would end a quoted text, a command substitution in both spellings, a
    // separator and an ampersand: put into the command without quoting, the name would run `touch
    // pwned`.
    const std::string awkward = folder / "it's $(touch pwned); a `b` & c";
    std::filesystem::create_directory(awkward);
    const std::string program = WriteSbyteLtByte(folder, "it's $(touch pwned); a `b` & c/p.bas");
    const std::string compile =
        "printf '%s\\n' {program} {hex} {device} > '" + folder / "seen" + "'; " + CompileCommand();
    const TProcessResult result = Gen({"run", program, "--simulate", "--compile", compile});
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    // One line for each placeholder, so a name split at its spaces would give more lines. The
    // device is taken from the header of the program, as no --device was given.
    EXPECT_EQ(ReadFileBytes(folder / "seen"), program + "\n" + awkward + "/p.hex\n16F877\n");
    // Looked for in both folders, the one of the test and the one of the program, because the
    // command may have been started in either.
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(awkward + "/pwned"));
}

// Hostile names, each a folder holding a program: what each would run if a shell read it as commands.
struct THostileName {
    const char* Name;
    // The two values divide the names by what a shell of this system reads inside double quotes or
    // on a bare command line. The names with false go through unchanged.
    bool NestedShellSpecial; // refused inside double quotes with other text
};

// The names with PWNED would each leave a file of that name if a shell ran them. The one with two
// kinds of quotes holds no command but would end a quoted text early. The percent signs, the caret
// and the exclamation marks mean something to the Windows command shell and nothing to sh, so they
// must pass here; "plain" is the name without a trap.
const THostileName HostileNames[] = {
    {"a$(touch PWNED)b", true},
    {"a`touch PWNED`b", true},
    {"a;touch PWNED;b", true},
    {"a&touch PWNED&b", true},
    {"a|touch PWNED|b", true},
    {"a'b\"c", true},
    {"a\ntouch PWNED\nb", true},
    {"a%PATH%b", false},
    {"a^b", false},
    {"a!x!b", false},
    {"plain", false},
};

// The files named PWNED anywhere under `folder`: what a name made a shell run.
std::vector<std::string> Markers(const TTempFolder& folder) {
    std::vector<std::string> found;
    // Recursive, since a command runs in the folder of its program and would leave the file there.
    // The hostile folders have PWNED as a part of their names at most, so the comparison of the
    // whole name does not count them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        if (entry.path().filename() == "PWNED") {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// The forms a placeholder can be written in, given every hostile name in one run: each reaches the command
// whole, and nothing in a name runs.
TEST(Run, NoNameRunsAnythingInAnyFormOfPlaceholder) {
    const TTempFolder folder;
    std::vector<std::string> programs;
    for (const auto& hostile : HostileNames) {
        std::filesystem::create_directory(folder / hostile.Name);
        programs.push_back(WriteSbyteLtByte(folder, std::string(hostile.Name) + "/p.bas"));
    }
    // Each line printed into "seen" in the program's folder, then the stand-in compiler.
    const std::string forms = "printf '[%s]\\n' {program} {hex} >> seen && "
                              "printf '[%s]\\n' \"{program}\" >> seen && "
                              "printf '[%s]\\n' '{program}' >> seen && "
                              "printf '[%s]\\n' pre{program}post >> seen && "
                              "sh -c 'printf \"[%s]\\n\" {program}' >> seen && ";
    std::vector<std::string> run = {"run", "--simulate", "--jobs",
                                    "2",   "--compile",  forms + CompileCommand()};
    run.insert(run.end(), programs.begin(), programs.end());
    const TProcessResult result = Gen(run);
    // Every one compiled and ran: the simulator is given the hex by its name in its own folder, so a line
    // end in the folder's name reaches no script.
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("11 programs: 11 passed, 0 failed, 0 not compiled, 0 not run\n"),
              std::string::npos)
        << result.Out;
    for (const auto& program : programs) {
        // Replaces ".bas", 4 characters, by ".hex".
        const std::string hex = program.substr(0, program.size() - 4) + ".hex";
        // Six lines from five printf commands: the first has one format and two arguments, and
        // printf repeats its format for the second. The name with a line end prints it as it is,
        // so it covers several lines inside the brackets, which the comparison of the whole text
        // allows for.
        EXPECT_EQ(ReadFileBytes(std::filesystem::path(program).parent_path() / "seen"),
                  "[" + program + "]\n[" + hex + "]\n[" + program + "]\n[" + program + "]\n[pre" + program +
                      "post]\n[" + program + "]\n")
            << program;
    }
    EXPECT_EQ(Markers(folder), std::vector<std::string>{});
}

// Inside double quotes with other text this shell expands the value where a nested shell would read it: a
// name holding what a shell reads as commands is refused there, once, before anything runs; others pass.
TEST(Run, ANameInsideLongerDoubleQuotesIsRefusedWhereANestedShellWouldRunIt) {
    const TTempFolder folder;
    // Six entries come before the first program; the loop at the end starts at index 6 for this
    // reason. The command and its quotes are the same kind of place as in the refused form, text
    // and placeholder together in double quotes.
    std::vector<std::string> passing = {
        "run", "--simulate", "--jobs",
        "2",   "--compile",  "echo \"compiled {program}\" > seen && " + CompileCommand()};
    for (const auto& hostile : HostileNames) {
        std::filesystem::create_directory(folder / hostile.Name);
        const std::string program = WriteSbyteLtByte(folder, std::string(hostile.Name) + "/p.bas");
        if (!hostile.NestedShellSpecial) {
            passing.push_back(program);
            continue;
        }
        // Run singly, since a refusal ends the whole run and one hostile name would hide the
        // others.
        const TProcessResult refused =
            Gen({"run", program, "--simulate", "--compile", "sh -c \"echo compiled {program} > seen\""});
        // 2 is the status for a run that is refused, in contrast to 1 for programs that fail.
        // Nothing on standard output shows that no program was begun.
        EXPECT_EQ(refused.ExitCode, 2) << hostile.Name << refused.Out;
        EXPECT_EQ(refused.Out, "") << hostile.Name;
        std::string shown = program; // as a message shows it: a line end escaped
        // Ends because the text put in is a backslash and the letter n, which holds no line end to
        // be found again.
        for (size_t at; (at = shown.find('\n')) != std::string::npos;) {
            shown.replace(at, 1, "\\n");
        }
        EXPECT_TRUE(refused.Err.starts_with("comparison-gen: " + shown + ": {program} stands for "))
            << refused.Err;
        EXPECT_NE(refused.Err.find("it stands inside double quotes with other text"), std::string::npos)
            << refused.Err;
    }
    const TProcessResult result = Gen(passing);
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    // Proves that the names let through really reached the command unchanged, and not just that
    // the run ended well.
    for (size_t i = 6; i < passing.size(); ++i) {
        EXPECT_EQ(ReadFileBytes(std::filesystem::path(passing[i]).parent_path() / "seen"),
                  "compiled " + passing[i] + "\n");
    }
    EXPECT_EQ(Markers(folder), std::vector<std::string>{});
}

// {clock} and {baud} hand over the program's clock in Hz and its rate; what is not a placeholder of ours, or
// not a device's name, is refused once before anything runs.
TEST(Run, ClockBaudUnknownPlaceholdersAndDeviceNames) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // No --clock, --baud or --device is given, so the three values come from the declarations in
    // the header of the program. The clock is handed over as 4000000, in Hz.
    const TProcessResult ran = Gen({"run", program, "--simulate", "--compile",
                                    "echo {clock} {baud} {device} > seen && " + CompileCommand()});
    EXPECT_EQ(ran.ExitCode, 0) << ran.Out << ran.Err;
    EXPECT_EQ(ReadFileBytes(folder / "seen"), "4000000 9600 16F877\n");

    // Placeholders are matched in their exact case: {HEX} is unknown though {hex} exists. It is an
    // error and not passed on to the shell as plain text.
    const TProcessResult unknown = Gen({"run", program, "--simulate", "--compile", "cc {HEX}"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Err,
              "comparison-gen: --compile: unknown placeholder {HEX} in cc {HEX}: the placeholders "
              "are {program}, {hex}, {device}, {clock} and {baud}\n");

    // The program is given twice, and still the message is expected once: the option is checked
    // for the run and not for each program.
    const TProcessResult device = Gen({"run", program, program, "--simulate", "--device", "a\"b", "--compile",
                                       "touch PWNED; " + CompileCommand()});
    EXPECT_EQ(device.ExitCode, 2);
    EXPECT_EQ(device.Err, "comparison-gen: --device 'a\"b' is not a device name (letters and digits, such as "
                          "16F877 or PIC18F452)\n");

    std::string text = ReadFileBytes(program);
    const size_t at = text.find("Device = 16F877");
    ASSERT_NE(at, std::string::npos);
    // "Device = 16F877" is 15 characters, so the text goes in directly behind the name of the
    // device. A header can come from anywhere, and its device ends up in the command line.
    text.insert(at + 15, "$(touch PWNED)");
    WriteFileBytes(program, text);
    const TProcessResult header =
        Gen({"run", program, "--simulate", "--compile", "cc -p{device} {program}; " + CompileCommand()});
    EXPECT_EQ(header.ExitCode, 2);
    EXPECT_EQ(header.Err, "comparison-gen: " + program +
                              ": its header's \"Device = 16F877$(touch PWNED)\" is not "
                              "a device name (letters and digits, such as 16F877 or PIC18F452)\n");
    EXPECT_EQ(header.Out, "");
    EXPECT_EQ(Markers(folder), std::vector<std::string>{});
}

// --clock takes Hz, kHz or MHz in any case, or a plain number in Hz, and {clock} hands over Hz; --format
// takes its word in any case.
TEST(Run, AClockTakesItsUnitInAnyCaseAndAFormatItsWord) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // 32.768KHZ is 32768 Hz and 4.194304MHz is 4194304 Hz: a fraction is allowed as long as the
    // result is a whole number of Hz. 32000 is the smallest plain number among these; UsageCases
    // has 31999, which is refused.
    const struct {
        const char* Given;
        const char* Hz;
    } cases[] = {{"4MHz", "4000000"},    {"20mhz", "20000000"},      {"32768Hz", "32768"},
                 {"32.768KHZ", "32768"}, {"4.194304MHz", "4194304"}, {"20000000", "20000000"},
                 {"32000", "32000"}};
    for (const auto& c : cases) {
        // The command notes the clock and then fails on purpose: the value is known by then, so
        // nothing has to be simulated and the clock need not suit the simulator. That is why exit
        // status 1 is expected.
        const TProcessResult ran = Gen(
            {"run", program, "--simulate", "--clock", c.Given, "--compile", "echo {clock} > seen; exit 1"});
        EXPECT_EQ(ran.ExitCode, 1) << c.Given << ": " << ran.Err;
        EXPECT_EQ(ReadFileBytes(folder / "seen"), std::string(c.Hz) + "\n") << c.Given;
    }
    const TProcessResult junit =
        Gen({"run", program, "--simulate", "--format", "JUNIT", "--compile", CompileCommand()});
    EXPECT_EQ(junit.ExitCode, 0) << junit.Err;
    EXPECT_TRUE(junit.Out.starts_with("<?xml")) << junit.Out;
}

// A compiler that never ends is ended at its time limit, with what it started, its log kept, and the run
// goes on with the next program.
TEST(Run, AHungCompileEndsAtItsTimeLimitAndTheRunGoesOn) {
    const TTempFolder folder;
    const std::string hung = WriteSbyteLtByte(folder, "hung.bas");
    const std::string good = WriteSbyteLtByte(folder, "good.bas");
    // The shell writes its own number and then becomes the sleep through exec, so that number
    // stays valid. The other sleep runs in a session of its own, where a signal to the process
    // group of the compile command does not reach it; it has to be found and ended in another way.
    const std::string compile = "case {program} in *hung.bas) echo compiling {program}; echo $$ > '" +
                                folder / "pid.compiler" + "'; (setsid sleep 600 & echo $! > '" +
                                folder / "pid.session" + "'); exec sleep 600;; *) " + CompileCommand() +
                                ";; esac";
    const auto start = std::chrono::steady_clock::now();
    const TProcessResult result =
        Gen({"run", hung, good, "--simulate", "--jobs", "1", "--compile", compile, "--compile-timeout", "3"});
    // Far above the limit of 3 s and far below the 600 s of the sleeps, so a slow machine passes
    // and a limit that does not work fails.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
        << "the time limit ended it";
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    const std::string log = folder / "hung.compile.log";
    EXPECT_EQ(result.Out, hung + ": not compiled: the compile command took more than 3 s (its output: " +
                              log + ")\n" + good +
                              ": 64 blocks: 64 passed, 0 failed, 0 did not report\n"
                              "2 programs: 1 passed, 0 failed, 1 not compiled, 0 not run\n"
                              "64 comparisons: 64 passed, 0 failed; 0 blocks did not report, 0 results out "
                              "of place\n");
    // What the command printed before it was ended is kept; the run adds nothing to it.
    EXPECT_EQ(ReadFileBytes(log), "compiling " + hung + "\n");
    const std::vector<pid_t> pids = WrittenPids(folder, "pid.");
    // The compiler and the process in its own session, one file for each. The count is checked
    // first, as an empty list would pass the next check unseen.
    EXPECT_EQ(pids.size(), 2u);
    ExpectNoneRuns(pids);
}

// Compilers that print without end, or far more than a log keeps: the log holds its first and last 512 KB
// and says how much it left out.
TEST(Run, ACompilerThatPrintsWithoutEndLeavesABoundedLog) {
    const TTempFolder folder;
    const std::string endless = WriteSbyteLtByte(folder, "endless.bas");
    const std::string loud = WriteSbyteLtByte(folder, "loud.bas");
    // The first command prints until its time limit ends it. The second prints 3000000 bytes and
    // fails by itself, which makes the size of the gap exact.
    const std::string compile =
        "case {program} in *endless.bas) yes 'the compiler says this again';; *) head -c 3000000 /dev/zero | "
        "tr '\\0' x; exit 1;; esac";
    const TProcessResult result = Gen(
        {"run", endless, loud, "--simulate", "--jobs", "2", "--compile", compile, "--compile-timeout", "2"});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Out.find(endless +
                              ": not compiled: the compile command took more than 2 s (its output: " +
                              folder / "endless.compile.log" + ")\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find(loud +
                              ": not compiled: the compile command ended with exit status 1 (its "
                              "output: " +
                              folder / "loud.compile.log" + ")\n"),
              std::string::npos)
        << result.Out;

    const std::string endlessLog = ReadFileBytes(folder / "endless.compile.log");
    // 29 bytes with its line end. 524288 = 18078 * 29 + 26, so the first part of the log stops
    // inside a line, and the note needs a line end of its own in front.
    const std::string said = "the compiler says this again\n";
    EXPECT_TRUE(endlessLog.starts_with(said + said)) << endlessLog.substr(0, 100);
    const size_t note = endlessLog.find("\n[comparison-gen: ");
    ASSERT_NE(note, std::string::npos);
    EXPECT_EQ(note, 512u * 1024) << "the note follows the first 512 KB, on a line of its own";
    // Searched from one behind the start, since the note itself begins with a line end.
    const size_t noteEnd = endlessLog.find('\n', note + 1);
    EXPECT_EQ(endlessLog.size() - noteEnd - 1, 512u * 1024) << "the last 512 KB follow it";

    const std::string loudLog = ReadFileBytes(folder / "loud.compile.log");
    // 3000000 - 2 * 524288 = 1951424 bytes are left out. The bytes are alike, so the sizes decide
    // this comparison and not the place of the cut.
    EXPECT_EQ(loudLog,
              std::string(512 * 1024, 'x') +
                  "\n[comparison-gen: 1951424 bytes left out here; the log keeps the first 524288 and "
                  "the last 524288 bytes]\n" +
                  std::string(512 * 1024, 'x'));
}

// A compile that passes and leaves processes behind, in its process group and in sessions of their own,
// several programs at once: none of them outlives the run.
TEST(Run, NothingACompileStartedOutlivesARunThatPassed) {
    const TTempFolder folder;
    const std::string first = WriteSbyteLtByte(folder, "first.bas");
    const std::string second = WriteSbyteLtByte(folder, "second.bas");
    const std::string f = folder.Path().string();
    // The first sleep stays in the process group of the command, the second gets a session of its
    // own. $$ makes the file names differ between the two compiles that run at once. The loop at
    // the end waits until the second number is written; without it the command could end first and
    // that process would be missing from the check.
    const std::string compile = CompileCommand() + "; sleep 600 & echo $! > '" + f +
                                "/pid.background.'$$; setsid sh -c 'echo $$ > \"$0\"; exec sleep 600' '" + f +
                                "/pid.session.'$$ > /dev/null 2>&1 & while [ ! -s '" + f +
                                "/pid.session.'$$ ]; do sleep 0.02; done";
    const TProcessResult result =
        Gen({"run", first, second, "--simulate", "--jobs", "2", "--compile", compile});
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("2 programs: 2 passed, 0 failed, 0 not compiled, 0 not run\n"),
              std::string::npos)
        << result.Out;
    const std::vector<pid_t> pids = WrittenPids(folder, "pid.");
    // Two programs with two processes each. The first count that is too low points to the command
    // of this test, not to the run.
    EXPECT_EQ(pids.size(), 4u);
    ExpectNoneRuns(pids);
}

// The simulator is a child like the others: what it starts ends with it.
TEST(Run, NothingTheSimulatorStartedOutlivesTheRun) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    const std::string f = folder.Path().string();
    const std::string wrapper = folder / "gpsim-and-more";
    // The wrapper starts the same two kinds of leftovers as the compile above and then becomes
    // gpsim through exec, so to the run it behaves like the simulator itself.
    WriteFileBytes(wrapper, "#!/bin/sh\n"
                            "sleep 600 & echo $! > '" +
                                f +
                                "/pid.background.'$$\n"
                                "setsid sh -c 'echo $$ > \"$0\"; exec sleep 600' '" +
                                f + "/pid.session.'$$ > /dev/null 2>&1 &\n" + "while [ ! -s '" + f +
                                "/pid.session.'$$ ]; do sleep 0.02; done\n"
                                "exec gpsim \"$@\"\n");
    // The file has to be executable to be started by its path.
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    const TProcessResult result =
        Gen({"run", program, "--simulate", "--gpsim", wrapper, "--compile", CompileCommand()});
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    const std::vector<pid_t> pids = WrittenPids(folder, "pid.");
    // The run starts the simulator once to see that it works and once for the program. $$ differs
    // between the two, so neither overwrites the files of the other.
    EXPECT_EQ(pids.size(), 4u) << "the probe of the simulator and its run";
    ExpectNoneRuns(pids);
}

TEST(Run, JobsAndShardsRunACampaignBetweenThem) {
    const TTempFolder folder;
    const std::string campaign = folder / "camp";
    // Two kinds on each side and two operators give 2 * 2 * 2 = 8 programs of 64 blocks, 512
    // comparisons.
    Generate({"--matrix", campaign, "--kinds", "byte,sbyte", "--ops", "lt,ge", "--values", "boundaries",
              "--max-blocks", "100", "--set", "Vesmar=1", "--set", "Core14=1"});
    const TProcessResult all =
        Gen({"run", "--campaign", campaign, "--simulate", "--jobs", "2", "--compile", CompileCommand()});
    EXPECT_EQ(all.ExitCode, 0) << all.Out << all.Err;
    EXPECT_NE(all.Out.find("8 programs: 8 passed, 0 failed, 0 not compiled, 0 not run\n"
                           "512 comparisons: 512 passed, 0 failed;"),
              std::string::npos)
        << all.Out;

    // Three machines of a CI matrix, each with its own report: every program once between them.
    std::multiset<std::string> suites;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const std::string report = folder / ("shard" + std::string(1, shard[0]) + ".xml");
        // No compile command is given: the run above has left a hex beside each program, and the
        // shards use those.
        const TProcessResult part = Gen({"run", "--campaign", campaign, "--simulate", "--shard", shard,
                                         "--format", "junit", "--report", report});
        EXPECT_EQ(part.ExitCode, 0) << part.Out << part.Err;
        const std::string xml = ReadFileBytes(report);
        // The space after "testsuite" keeps the root element, testsuites, from being taken for a
        // suite.
        const std::string open = "<testsuite name=\"";
        for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
            const size_t start = at + open.size();
            suites.insert(xml.substr(start, xml.find('"', start) - start));
        }
    }
    std::multiset<std::string> expected;
    for (const char* name : {"byte_lt_byte", "byte_ge_byte", "byte_lt_sbyte", "byte_ge_sbyte",
                             "sbyte_lt_byte", "sbyte_ge_byte", "sbyte_lt_sbyte", "sbyte_ge_sbyte"}) {
        expected.insert(campaign + "/" + name + ".bas");
    }
    EXPECT_EQ(suites, expected);
}

// The upload runner against a device behind a pair of linked pseudo-terminals: the runner reads one end, the
// stand-in device that the upload command starts writes the other.
class TLinkedPorts {
public:
    // Starts socat as a child that makes two pseudo-terminals, joins them, and puts a link to each
    // in the folder. It returns when both links are there or after 100 * 50 ms = 5 s; it reports
    // no error itself, so a test that depends on the ports checks that RunnerSide() exists.
    explicit TLinkedPorts(const TTempFolder& folder)
        : runnerSide_(folder / "port"), deviceSide_(folder / "device") {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string a = "pty,raw,echo=0,link=" + runnerSide_;
            // ignoreeof keeps socat going when the device closes its end. A device process lives
            // for one program, and the next one has to find the same port still linked.
            const std::string b = "pty,raw,echo=0,ignoreeof,link=" + deviceSide_;
            execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
            // Reached when socat cannot be started. _exit ends the child without running the exit
            // handlers or flushing the output of the test program, which belong to the parent;
            // without it the child would go on as a second copy of the tests.
            _exit(127);
        }
        for (int i = 0;
             i < 100 && !(std::filesystem::exists(runnerSide_) && std::filesystem::exists(deviceSide_));
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~TLinkedPorts() { HangUp(); }
    // Ends socat, which closes both terminals, and the side that reads sees its line go away.
    // waitpid reaps the child. Setting the number to -1 makes a second call do nothing, so the
    // destructor may follow a call from a test.
    void HangUp() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    const std::string& RunnerSide() const { return runnerSide_; }
    const std::string& DeviceSide() const { return deviceSide_; }
    pid_t Pid() const { return pid_; }

private:
    std::string runnerSide_;
    std::string deviceSide_;
    // -1 as long as there is no child to end, also when fork failed, which returns that value.
    pid_t pid_ = -1;
};

TEST(RunOnADevice, ChecksWhatTheDeviceSendsAfterItIsProgrammed) {
    const TTempFolder folder;
    TLinkedPorts ports(folder);
    ASSERT_TRUE(std::filesystem::exists(ports.RunnerSide())) << "socat did not start";
    const std::string first = WriteSbyteLtByte(folder, "first.bas");
    const std::string second = WriteSbyteLtByte(folder, "second.bas");
    // Block 9 is the first with the second sbyte value: 8 / 8 = 1 gives -127 and 8 % 8 = 0 gives
    // 0. Its line is 32 + 8 * 8 = 96.
    const std::string compile = "case {program} in *second.bas) " + CompileCommand("--wrong-branch 9") +
                                ";; *) " + CompileCommand() + ";; esac";
    // No --simulate here: --upload and --port together choose the device. The paths of the device
    // program and its port are quoted by the test, {hex} by the run.
    const TProcessResult result =
        Gen({"run", first, second, "--compile", compile, "--upload",
             "'" + FakeDevice + "' {hex} '" + ports.DeviceSide() + "'", "--port", ports.RunnerSide()});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_EQ(result.Out,
              first + ": 64 blocks: 64 passed, 0 failed, 0 did not report\n" + second +
                  ":96: block 9: failed: -127 < 0\n" + second +
                  ": 64 blocks: 63 passed, 1 failed, 0 did not report\n"
                  "2 programs: 1 passed, 1 failed, 0 not compiled, 0 not run\n"
                  "128 comparisons: 127 passed, 1 failed; 0 blocks did not report, 0 results out of "
                  "place\n");
    // As with the compile log, an upload that worked leaves no log behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "first.upload.log"));
}

TEST(RunOnADevice, APortThatHangsUpEndsTheProgramWithWhatWasRead) {
    const TTempFolder folder;
    TLinkedPorts ports(folder);
    const std::string program = WriteSbyteLtByte(folder);
    // The device sends 20 results, then its line goes away a second after it was programmed (the upload
    // command cannot do this itself: what it leaves running ends with it).
    const std::string programmed = folder / "programmed";
    // The file is made after the device program has returned without an error, so its presence
    // tells the thread below that the device was programmed.
    const std::string upload =
        "'" + FakeDevice + "' {hex} '" + ports.DeviceSide() + "' && touch '" + programmed + "'";
    // Waits up to 1200 * 50 ms = 60 s for the file. When it never comes, the thread hangs up all
    // the same and ends, so the join below cannot wait forever.
    std::thread unplug([&] {
        for (int i = 0; i < 1200 && !std::filesystem::exists(programmed); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ports.HangUp();
    });
    const auto start = std::chrono::steady_clock::now();
    const TProcessResult result =
        Gen({"run", program, "--compile", CompileCommand("--hang-after 20"), "--upload", upload, "--port",
             ports.RunnerSide(), "--timeout", "60", "--format", "junit", "--report", folder / "r.xml"});
    // Joined before anything else is checked: the thread uses `ports` and `programmed`, and a
    // std::thread that is destroyed unjoined ends the whole test program.
    unplug.join();
    // The run was given a budget of 60 s, so ending within 30 s means that the hang-up was noticed
    // and not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the hang-up ended it";
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // The blocks the hang-up cut short are errors, never failures, in the text and in JUnit alike.
    EXPECT_NE(result.Out.find(program +
                              ": 64 blocks: 20 passed, 0 failed, 0 did not report, 44 cut short (the "
                              "port hung up)\n1 program: 0 passed, 0 failed, 0 not compiled, 1 not run\n"),
              std::string::npos)
        << result.Out;
    // 64 - 20 = 44 blocks without a result. They are errors because the line was at fault and says
    // nothing about the comparisons. The less-than sign of a relation is escaped in the XML.
    const std::string junit = WithoutTimes(ReadFileBytes(folder / "r.xml"));
    EXPECT_NE(junit.find("tests=\"64\" failures=\"0\" errors=\"44\" time=\"S\">"), std::string::npos)
        << junit;
    EXPECT_NE(junit.find("<error type=\"error\" message=\"cut short (the port hung up): 126 &lt; 16\">"),
              std::string::npos)
        << junit;
}

TEST(RunOnADevice, AHangGivesMissingBlocksWhenItsTimeRunsOut) {
    const TTempFolder folder;
    TLinkedPorts ports(folder);
    const std::string program = WriteSbyteLtByte(folder);
    const TProcessResult result = Gen({"run", program, "--compile", CompileCommand("--hang-after 60"),
                                       "--upload", "'" + FakeDevice + "' {hex} '" + ports.DeviceSide() + "'",
                                       "--port", ports.RunnerSide(), "--timeout", "2"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(
        result.Out.find(program + ":512: blocks 61-64: did not report: 127 < 128 and 3 more\n" + program +
                        ": 64 blocks: 60 passed, 0 failed, 4 did not report (its budget of 2.0 s ran out)\n"),
        std::string::npos)
        << result.Out;
}

TEST(RunOnADevice, AProgrammerThatFailsLeavesTheProgramNotRunAndItsLog) {
    const TTempFolder folder;
    TLinkedPorts ports(folder);
    const std::string program = WriteSbyteLtByte(folder);
    const TProcessResult result = Gen({"run", program, "--compile", CompileCommand(), "--upload",
                                       "'" + FakeDevice + "' --fail {hex} '" + ports.DeviceSide() + "'",
                                       "--port", ports.RunnerSide(), "--format", "tap"});
    EXPECT_EQ(result.ExitCode, 1);
    // TAP has no entry for a program as such, so the reason why it was not run is given with its
    // blocks, beginning with the first.
    EXPECT_NE(result.Out.find("not ok 1 - " + program +
                              ":32: block 1: -128 < 0\n  ---\n  message: \"not run: the upload command ended "
                              "with exit status 3"),
              std::string::npos)
        << result.Out;
    EXPECT_EQ(CountOf(result.Out, "  status: \"error\"\n"), 64u) << "every block of it, in error";
    // The words of the programmer are kept in a log of its own, apart from the one of the
    // compiler.
    EXPECT_EQ(ReadFileBytes(folder / "p.upload.log"), "fake-device: no device answers on the programmer\n");
}

// The stand-in compiler's program with a restart jumps back to its start after its last block, as a device
// that resets does: the run names it so, at the line where it shows, and judges the first pass, the same way
// in every one of 20 runs (whatever pieces the output arrives in). The capture the note names is kept.
std::string RestartText(const std::string& program) {
    const std::string words =
        "the program started again after block 64: the device reset, or the program is larger than the "
        "device's memory";
    return program.substr(0, program.size() - 4) + ".capture.log:65: -128 < 0 Yes: " + words + "\n" +
           program + ": 64 blocks: 64 passed, 0 failed, 0 did not report (" + words + ")\n";
}

TEST(Run, AProgramThatStartsAgainIsNamedSoInTwentyRunsOnTheSimulator) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    const TProcessResult compiled =
        Gen({"run", program, "--simulate", "--compile", CompileCommand("--restart")});
    // Just the beginning is compared; the totals that follow do not matter here. The text says 64
    // passed, so the results of the second pass are not counted as extra ones.
    ASSERT_TRUE(compiled.Out.starts_with(RestartText(program))) << compiled.Out << compiled.Err;
    for (int run = 1; run <= 20; ++run) {
        // Without --compile, so the 20 runs use the hex that the first run has made, and differ in
        // their timing alone.
        const TProcessResult result = Gen({"run", program, "--simulate"});
        EXPECT_EQ(result.ExitCode, 0) << "run " << run << ": " << result.Err;
        EXPECT_TRUE(result.Out.starts_with(RestartText(program))) << "run " << run << ": " << result.Out;
    }
    EXPECT_NE(ReadFileBytes(folder / "p.capture.log").find("-128 < 0 Yes\r"), std::string::npos);
}

TEST(RunOnADevice, AProgramThatStartsAgainIsNamedSoInTwentyRuns) {
    const TTempFolder folder;
    TLinkedPorts ports(folder);
    ASSERT_TRUE(std::filesystem::exists(ports.RunnerSide())) << "socat did not start";
    const std::string program = WriteSbyteLtByte(folder);
    // One pair of ports serves 21 runs in a row, which works because the device side of socat
    // ignores the end of each device process.
    const std::string upload = "'" + FakeDevice + "' --delay-ms 50 {hex} '" + ports.DeviceSide() + "'";
    const TProcessResult compiled = Gen({"run", program, "--compile", CompileCommand("--restart"), "--upload",
                                         upload, "--port", ports.RunnerSide()});
    ASSERT_TRUE(compiled.Out.starts_with(RestartText(program))) << compiled.Out << compiled.Err;
    for (int run = 1; run <= 20; ++run) {
        // The hex is reused and the upload is done anew in each run. The expected text is the same
        // as on the simulator, so both ways of running must recognise the restart alike.
        const TProcessResult result = Gen({"run", program, "--upload", upload, "--port", ports.RunnerSide()});
        EXPECT_EQ(result.ExitCode, 0) << "run " << run << ": " << result.Err;
        EXPECT_TRUE(result.Out.starts_with(RestartText(program))) << "run " << run << ": " << result.Out;
    }
}

// A programmer that never ends is ended at its time limit, with what it started.
TEST(RunOnADevice, AHungProgrammerEndsAtItsTimeLimit) {
    const TTempFolder folder;
    TLinkedPorts ports(folder);
    const std::string program = WriteSbyteLtByte(folder);
    // The shell notes the number of a process in the background and its own, then becomes a sleep
    // that does not return. Both have to be gone after the limit of 2 s.
    const std::string upload = "echo programming {hex}; sleep 600 & echo $! > '" + folder / "pid.background" +
                               "'; echo $$ > '" + folder / "pid.programmer" + "'; exec sleep 600";
    const auto start = std::chrono::steady_clock::now();
    const TProcessResult result = Gen({"run", program, "--compile", CompileCommand(), "--upload", upload,
                                       "--port", ports.RunnerSide(), "--upload-timeout", "2"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
        << "the time limit ended it";
    EXPECT_EQ(result.ExitCode, 1);
    const std::string log = folder / "p.upload.log";
    EXPECT_NE(result.Out.find(program +
                              ": not run: the upload command took more than 2 s (its output: " + log + ")\n"),
              std::string::npos)
        << result.Out;
    // The line printed before the limit is in the log, with {hex} replaced by the path of the
    // file.
    EXPECT_EQ(ReadFileBytes(log), "programming " + folder / "p.hex" + "\n");
    const std::vector<pid_t> pids = WrittenPids(folder, "pid.");
    EXPECT_EQ(pids.size(), 2u);
    ExpectNoneRuns(pids);
}

// Three programs: the first compiles at once, the others' compiler (the stand-in, slowed by `marker`
// milliseconds, a number no other test uses) takes a minute unless it is ended.
struct TSlowRun {
    std::string First;
    std::string Second;
    std::string Third;
    std::string Compile;
    std::string Marker; // what the slow compiler's command line holds, for pgrep
};

TSlowRun WriteSlowRun(const TTempFolder& folder, const std::string& marker) {
    TSlowRun run;
    run.First = WriteSbyteLtByte(folder, "first.bas");
    run.Second = WriteSbyteLtByte(folder, "second.bas");
    run.Third = WriteSbyteLtByte(folder, "third.bas");
    // The option and its value together serve twice: as the delay for the compiler and as the text
    // that StillRunning() searches for. 61437 stands for a little over 61 s.
    run.Marker = "--delay-ms " + marker;
    // first.bas is compiled at once and the two others with the delay, so a test can let one
    // program finish and then stop the run during the second.
    run.Compile = "case {program} in *first.bas) " + CompileCommand() + ";; *) " +
                  CompileCommand(run.Marker) + ";; esac";
    return run;
}

// Whether a process whose command line holds `marker` still runs.
bool StillRunning(const std::string& marker) {
    // -f searches whole command lines, and -- is needed because the marker itself begins with two
    // hyphens. pgrep ends with 0 when it finds a process and does not count itself.
    return RunProcess("/usr/bin/pgrep", {"-f", "--", marker}).ExitCode == 0;
}

struct TSignalCase {
    const char* Name;
    const char* Signal;
    const char* Marker;
};

void PrintTo(const TSignalCase& c, std::ostream* os) {
    *os << c.Name;
}

// The delays are different numbers, so a compiler left over from one row is not found by the check
// of another.
const TSignalCase SignalCases[] = {
    {"CtrlC", "INT", "61437"},
    {"Terminate", "TERM", "61438"},
    {"ClosedTerminal", "HUP", "61439"},
};

class RunSignalTest : public testing::TestWithParam<TSignalCase> {};

TEST_P(RunSignalTest, EndsTheChildrenAtOnceAndReportsWhatRan) {
    const TTempFolder folder;
    const TSlowRun run = WriteSlowRun(folder, GetParam().Marker);
    // The shell starts the run in the background and waits for first.hex, then 1.5 s more, in
    // which the first program finishes and the second is being compiled. The compile command comes
    // in as $1, which spares quoting it inside the script. A shell without job control starts
    // background commands with SIGINT ignored, so the INT row also shows that the run takes that
    // signal regardless.
    const std::string script = "'" + Generator + "' run '" + run.First + "' '" + run.Second + "' '" +
                               run.Third + "' --simulate --jobs 1 --format json --report '" +
                               folder / "r.json" +
                               "' --compile \"$1\" & pid=$!; "
                               "while [ ! -e '" +
                               folder / "first.hex" + "' ]; do sleep 0.1; done; sleep 1.5; kill -" +
                               GetParam().Signal + " $pid; wait $pid; echo status=$?";
    const auto start = std::chrono::steady_clock::now();
    const TProcessResult result = RunProcess("/bin/sh", {"-c", script, "sh", run.Compile});
    // One slow compile takes more than 61 s, so a run that waited for its compiler would be over
    // this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
    EXPECT_NE(result.Out.find(run.First + ": 64 blocks: 64 passed"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find(run.Second + ": not compiled: interrupted\n"), std::string::npos) << result.Out;
    // The two numbers in the summary belong to different programs: the second was being compiled,
    // the third had not been started and is counted in "not run".
    EXPECT_NE(result.Out.find(
                  "3 programs: 1 passed, 0 failed, 1 not compiled, 1 not run (1 after the interrupt)\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("status=1"), std::string::npos) << result.Out;
    const std::string json = ReadFileBytes(folder / "r.json");
    EXPECT_NE(json.find("\"error\": \"not compiled: interrupted\""), std::string::npos) << json;
    EXPECT_NE(result.Out.find(run.Third + ": not started: the run was interrupted first\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(json.find("\"program\": \"" + run.Third + "\", \"outcome\": \"not started\""),
              std::string::npos)
        << "a program not started is in the report: " << json;
    // The program that was not started still has its 64 blocks in the record, so a later reader
    // sees the full shape of the run.
    EXPECT_EQ(CountOf(json, "\"verdict\": \"not started\""), 64u) << json;
    EXPECT_FALSE(StillRunning(run.Marker)) << "the compiler was left running";
}

INSTANTIATE_TEST_SUITE_P(Table, RunSignalTest, testing::ValuesIn(SignalCases),
                         [](const auto& info) { return info.param.Name; });

// Ctrl-C while the second of three programs compiles, with a correct compiler: the JUnit report holds every
// program, every block of each, and no failure: the program cut short is in error, the one never started
// skipped.
TEST(Run, AnInterruptedRunsJunitHasEveryProgramAndNoFailure) {
    const TTempFolder folder;
    const TSlowRun run = WriteSlowRun(folder, "61440");
    const std::string report = folder / "r.xml";
    const std::string script =
        "'" + Generator + "' run '" + run.First + "' '" + run.Second + "' '" + run.Third +
        "' --simulate --jobs 1 --format junit --report '" + report +
        "' --compile \"$1\" & pid=$!; while [ ! -e '" + folder / "first.hex" +
        "' ]; do sleep 0.1; done; sleep 1.5; kill -INT $pid; wait $pid; echo status=$?";
    // The same course as in RunSignalTest: the "sh" after the script becomes $0 and the compile
    // command $1.
    const TProcessResult result = RunProcess("/bin/sh", {"-c", script, "sh", run.Compile});
    EXPECT_NE(result.Out.find("status=1"), std::string::npos) << result.Out;
    const std::string xml = WithoutTimes(ReadFileBytes(report));
    // 3 * 64 = 192 test cases: 64 passed, 64 in error for the program that was being compiled, 64
    // skipped for the one that was not started.
    EXPECT_NE(xml.find("<testsuites name=\"comparison-gen run\" tests=\"192\" failures=\"0\" errors=\"64\" "
                       "skipped=\"64\" time=\"S\">"),
              std::string::npos)
        << xml;
    for (const std::string& program : {run.First, run.Second, run.Third}) {
        EXPECT_NE(xml.find("<testsuite name=\"" + program + "\" tests=\"64\""), std::string::npos) << program;
    }
    EXPECT_EQ(CountOf(xml, "<failure "), 0u);
    EXPECT_EQ(CountOf(xml, "<skipped message=\"not started: the run was interrupted first\"/>"), 64u);
    EXPECT_EQ(RunProcess("/usr/bin/xmllint", {"--noout", report}).ExitCode, 0);
    EXPECT_FALSE(StillRunning(run.Marker)) << "the compiler was left running";
}

// A CI matrix slice with no program (--shard 3/4 of two) still writes the report it was asked for: valid, of
// no tests, and says so.
struct TEmptyShardCase {
    const char* Name;
    const char* Format;
    const char* Report; // what the report holds, with the times masked; "" to read it back instead
};

void PrintTo(const TEmptyShardCase& c, std::ostream* os) {
    *os << c.Name;
}

// The shard is reported in words for the text format alone; the others must stay valid in their
// own form, so their reports hold no such sentence. The JSON has an empty Report here because it
// is checked by handing it back to the program.
const TEmptyShardCase EmptyShardCases[] = {
    {"Junit", "junit",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"comparison-gen run\" tests=\"0\" "
     "failures=\"0\" errors=\"0\" time=\"S\">\n</testsuites>\n"},
    {"Tap", "tap", "TAP version 13\n1..0\n"},
    {"Json", "json", ""},
    {"Text", "text", "shard 3/4 holds no program\n"},
};

class RunEmptyShardTest : public testing::TestWithParam<TEmptyShardCase> {};

TEST_P(RunEmptyShardTest, WritesAValidEmptyReportAndSaysSo) {
    const TEmptyShardCase& c = GetParam();
    const TTempFolder folder;
    const std::string campaign = folder / "camp";
    // One pair of kinds and two operators make two programs, so slice 3 of 4 has none.
    Generate({"--matrix", campaign, "--kinds", "byte", "--ops", "lt,ge", "--values", "boundaries", "--set",
              "Vesmar=1", "--set", "Core14=1"});
    const std::string report = folder / "report";
    const TProcessResult result = Gen({"run", "--campaign", campaign, "--simulate", "--shard", "3/4",
                                       "--format", c.Format, "--report", report});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // Both streams are joined, so the sentence has to come exactly once, whichever of the two it
    // is written to.
    EXPECT_EQ(result.Out + result.Err, "shard 3/4 holds no program\n") << "said once";
    const std::string written = ReadFileBytes(report);
    if (*c.Report != '\0') {
        EXPECT_EQ(WithoutTimes(written), c.Report);
    } else {
        // The JSON reader takes it back: as a baseline of the same slice, which then passes.
        EXPECT_NE(written.find("\"shard\": [3, 4],\n  \"programs\": [],"), std::string::npos) << written;
        // The report becomes the baseline of a second run of the same empty slice. Neither run
        // needs a compile command or a hex, as there is no program to run.
        const TProcessResult again =
            Gen({"run", "--campaign", campaign, "--simulate", "--shard", "3/4", "--baseline", report});
        EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
    }
    if (std::string(c.Format) == "junit") {
        EXPECT_EQ(RunProcess("/usr/bin/xmllint", {"--noout", report}).ExitCode, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunEmptyShardTest, testing::ValuesIn(EmptyShardCases),
                         [](const auto& info) { return info.param.Name; });

// nohup: a hang-up that was ignored when the run began stays ignored, and the run goes on to its end.
TEST(Run, AnIgnoredHangUpLeavesTheRunAlone) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // The trap sets the signal to ignored in the shell, and a process it starts inherits that, as
    // under nohup. The signal comes after 0.5 s while the compile takes 1.5 s, so it arrives in
    // the middle of the run.
    const std::string script =
        "trap '' HUP; '" + Generator + "' run '" + program +
        "' --simulate --compile \"$1\" & pid=$!; sleep 0.5; kill -HUP $pid; wait $pid; "
        "echo status=$?";
    const TProcessResult result =
        RunProcess("/bin/sh", {"-c", script, "sh", CompileCommand("--delay-ms 1500")});
    EXPECT_NE(result.Out.find("1 program: 1 passed, 0 failed, 0 not compiled, 0 not run\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("status=0"), std::string::npos) << result.Out;
}

// "| head -1": the reader has what it wanted while a compile goes on. The run ends at once, quietly, as the
// generator does (SIGPIPE's status, 141), its children ended and its --report written, in either format.
struct TClosedPipeCase {
    const char* Name;
    const char* Marker;
    std::vector<std::string> Format;
    std::string Report; // its file's name in the folder
};

void PrintTo(const TClosedPipeCase& c, std::ostream* os) {
    *os << c.Name;
}

const TClosedPipeCase ClosedPipeCases[] = {
    {"JsonReport", "61440", {"--format", "json"}, "r.json"},
    {"TextReport", "61443", {}, "r.txt"},
};

class RunClosedPipeTest : public testing::TestWithParam<TClosedPipeCase> {};

TEST_P(RunClosedPipeTest, EndsTheRunQuietlyAndWritesTheReport) {
    const TClosedPipeCase& c = GetParam();
    const TTempFolder folder;
    const TSlowRun run = WriteSlowRun(folder, c.Marker);
    std::string format;
    for (const auto& option : c.Format) {
        format += " " + option;
    }
    // The braces keep the exit status of the run, which is written to a file, since the status of
    // the pipeline is that of head. head ends after the first line, and the next write of the run
    // meets a closed pipe.
    const std::string script = "{ '" + Generator + "' run '" + run.First + "' '" + run.Second + "' '" +
                               run.Third + "' --simulate --jobs 1" + format + " --report '" +
                               folder / c.Report + "' --compile \"$1\"; echo $? > '" + folder / "status" +
                               "'; } | head -1";
    const auto start = std::chrono::steady_clock::now();
    const TProcessResult result = RunProcess("/bin/sh", {"-c", script, "sh", run.Compile});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
    const std::string firstLine = run.First + ": 64 blocks: 64 passed, 0 failed, 0 did not report\n";
    EXPECT_EQ(result.Out, firstLine);
    EXPECT_EQ(result.Err, "");
    // A shell reports a process ended by a signal as 128 plus its number, and SIGPIPE is 13.
    EXPECT_EQ(ReadFileBytes(folder / "status"), "141\n");
    const std::string report = ReadFileBytes(folder / c.Report);
    // The file gets the full text although standard output broke off after the first line: the
    // failure of one output must not cost the other.
    if (c.Format.empty()) {
        EXPECT_EQ(report,
                  firstLine + run.Second +
                      ": not compiled: stopped (an output of the run failed)\n"
                      "run stopped: the programs not yet started were not run\n" +
                      run.Third +
                      ": not started: the run was stopped (an output of the run failed) first\n"
                      "3 programs: 1 passed, 0 failed, 1 not compiled, 1 not run (1 after the stop)\n"
                      "64 comparisons: 64 passed, 0 failed; 0 blocks did not report, 0 results out of "
                      "place\n");
    } else {
        EXPECT_NE(report.find("\"error\": \"not compiled: stopped (an output of the run failed)\""),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find(run.First), std::string::npos) << report;
    }
    EXPECT_FALSE(StillRunning(run.Marker)) << "the compiler was left running";
}

INSTANTIATE_TEST_SUITE_P(Table, RunClosedPipeTest, testing::ValuesIn(ClosedPipeCases),
                         [](const auto& info) { return info.param.Name; });

// An output that cannot be written (a full disk) is an error, exit status 2: the run stops where it fails,
// its children ended, and the outputs that still work are written.
struct TFullOutputCase {
    const char* Name;
    bool OutputFull; // standard output is /dev/full
    std::vector<std::string> RunOptions;
    const char* Marker; // a slow compile for the programs after the first, or none
    std::string Error;  // after "comparison-gen: "
    bool ReportWritten; // r.json holds the run
};

void PrintTo(const TFullOutputCase& c, std::ostream* os) {
    *os << c.Name;
}

// Writing to /dev/full fails with "No space left on device", which is the system's own text at the
// end of the messages. In the first row the output fails and the report is still written; in the
// others the failing output is the report itself.
const TFullOutputCase FullOutputCases[] = {
    {"StandardOutput",
     true,
     {"--format", "json", "--report", "r.json"},
     "61441",
     "Unable to write to standard output: No space left on device",
     true},
    {"TextReport",
     false,
     {"--report", "/dev/full"},
     "61442",
     "Unable to write to /dev/full: No space left on device",
     false},
    {"JunitReport",
     false,
     {"--format", "junit", "--report", "/dev/full"},
     "",
     "Unable to write to /dev/full: No space left on device",
     false},
    {"JsonOnStandardOutput",
     true,
     {"--format", "json"},
     "",
     "Unable to write to standard output: No space left on device",
     false},
};

class RunFullOutputTest : public testing::TestWithParam<TFullOutputCase> {};

TEST_P(RunFullOutputTest, IsAnErrorThatEndsTheChildren) {
    const TFullOutputCase& c = GetParam();
    const TTempFolder folder;
    // A row without a marker gets "0" just to have the three programs written; its compile command
    // is replaced right below.
    TSlowRun run = WriteSlowRun(folder, *c.Marker ? c.Marker : "0");
    if (!*c.Marker) {
        run.Compile = CompileCommand();
    }
    std::vector<std::string> args = {"run",    run.First, run.Second,  run.Third,  "--simulate",
                                     "--jobs", "1",       "--compile", run.Compile};
    for (const std::string& option : c.RunOptions) {
        // The table cannot know the folder of the test, so the bare name r.json is turned into a
        // path here. Other options pass unchanged.
        args.push_back(option == "r.json" ? folder / "r.json" : option);
    }
    // With -c the first argument after the script is $0, here comparison-gen, and the rest is
    // "$@". exec replaces the shell, so the exit status is that of the program itself.
    std::vector<std::string> shell = {
        "-c", c.OutputFull ? "exec \"$0\" \"$@\" > /dev/full" : "exec \"$0\" \"$@\"", Generator};
    shell.insert(shell.end(), args.begin(), args.end());
    const auto start = std::chrono::steady_clock::now();
    const TProcessResult result = RunProcess("/bin/sh", shell);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    // The whole of standard error: one message, though several writes may fail after the first.
    EXPECT_EQ(result.Err, "comparison-gen: " + c.Error + "\n");
    if (c.ReportWritten) {
        const std::string json = ReadFileBytes(folder / "r.json");
        EXPECT_NE(json.find(run.First), std::string::npos) << json;
    }
    if (*c.Marker) {
        EXPECT_FALSE(StillRunning(run.Marker)) << "the compiler was left running";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunFullOutputTest, testing::ValuesIn(FullOutputCases),
                         [](const auto& info) { return info.param.Name; });

// Args come after the word run. The name p.bas in them is never created: a row that was not
// refused early would show another message, about a file that cannot be read.
struct TUsageCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Error; // the whole line on standard error, after "comparison-gen: "
};

void PrintTo(const TUsageCase& c, std::ostream* os) {
    *os << c.Name;
}

// The clock rows mark the limits of --clock: the result has to be a whole number of Hz above 0,
// and a plain number below 32000 is taken for a missing unit. The hint picks the unit by size, MHz
// for 4 and kHz for 31999. The format "xml" is unknown; junit is the word for it.
const TUsageCase UsageCases[] = {
    {"NoProgram", {"--simulate"}, "run needs programs: PROGRAM.bas... or --campaign DIR (see run --help)"},
    {"NoWayToRun", {"p.bas"}, "run needs --simulate, or --upload COMMAND --port PORT"},
    {"BothWays",
     {"p.bas", "--simulate", "--upload", "x", "--port", "y"},
     "run: --simulate and --upload exclude each other"},
    {"UploadWithoutPort",
     {"p.bas", "--upload", "x"},
     "run: --upload needs --port PORT, the device's serial port"},
    {"PortWithoutUpload", {"p.bas", "--simulate", "--port", "y"}, "run: --port goes with --upload COMMAND"},
    {"GpsimWithoutSimulate",
     {"p.bas", "--upload", "x", "--port", "y", "--gpsim", "g"},
     "run: --gpsim goes with --simulate"},
    {"JobsOnADevice",
     {"p.bas", "--upload", "x", "--port", "y", "--jobs", "2"},
     "run: a device takes one program at a time; --jobs goes with --simulate"},
    {"NoJobs",
     {"p.bas", "--simulate", "--jobs", "0"},
     "run: --jobs takes a number of programs above 0, not '0'"},
    {"ShardBeyondItsCount",
     {"p.bas", "--simulate", "--shard", "3/2"},
     "run: --shard takes K/N, the K-th of N slices (1 <= K <= N), not '3/2'"},
    {"ShardWithoutSlash",
     {"p.bas", "--simulate", "--shard", "2"},
     "run: --shard takes K/N, the K-th of N slices (1 <= K <= N), not '2'"},
    {"ClockNotANumber",
     {"p.bas", "--simulate", "--clock", "fast"},
     "run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not 'fast'"},
    {"ClockInAnUnknownUnit",
     {"p.bas", "--simulate", "--clock", "4GHz"},
     "run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not '4GHz'"},
    {"ClockOfNoHz",
     {"p.bas", "--simulate", "--clock", "0Hz"},
     "run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not '0Hz'"},
    {"ClockOfAFractionOfAHz",
     {"p.bas", "--simulate", "--clock", "1.5Hz"},
     "run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not '1.5Hz'"},
    {"ClockAPlainNumberOfMHz",
     {"p.bas", "--simulate", "--clock", "4"},
     "run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not '4', which would be 4 "
     "Hz: did you mean 4MHz?"},
    {"ClockJustBelow32kHz",
     {"p.bas", "--simulate", "--clock", "31999"},
     "run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not '31999', which would "
     "be 31999 Hz: did you mean 31999kHz?"},
    {"ClockAPlainFractionOfMHz",
     {"p.bas", "--simulate", "--clock", "4.5"},
     "run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not '4.5', which would be "
     "4.5 Hz: did you mean 4.5MHz?"},
    {"NegativeTimeout",
     {"p.bas", "--simulate", "--timeout", "-1"},
     "run: --timeout takes a number of seconds above 0, not '-1'"},
    {"NoCompileTime",
     {"p.bas", "--simulate", "--compile-timeout", "0"},
     "run: --compile-timeout takes a number of seconds above 0, not '0'"},
    {"UploadTimeNotANumber",
     {"p.bas", "--upload", "x", "--port", "y", "--upload-timeout", "5m"},
     "run: --upload-timeout takes a number of seconds above 0, not '5m'"},
    {"UnknownFormat",
     {"p.bas", "--simulate", "--format", "xml"},
     "run: unknown format 'xml' (text, tap, junit, json or html)"},
    {"CampaignAndPrograms",
     {"p.bas", "--campaign", "c", "--simulate"},
     "run: --campaign DIR names the programs; give no PROGRAM.bas with it"},
    {"TwiceTheSameOption",
     {"p.bas", "--simulate", "--baud", "1", "--baud", "2"},
     "run: --baud can be given once"},
    {"EmptyProgramName", {"", "--simulate"}, "run: a program needs a file name, not an empty one"},
    {"EmptyReport", {"p.bas", "--simulate", "--report", ""}, "run: --report needs a value, not an empty one"},
    {"EmptyCampaign", {"--campaign", "", "--simulate"}, "run: --campaign needs a value, not an empty one"},
};

class RunUsageTest : public testing::TestWithParam<TUsageCase> {};

TEST_P(RunUsageTest, IsRefusedBeforeAnythingRuns) {
    std::vector<std::string> args = {"run"};
    args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
    const TProcessResult result = Gen(args);
    // 2 with one line on standard error and nothing on standard output is how a mistake in the
    // command line is told from a run with failures, which ends with 1.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: " + GetParam().Error + "\n");
    EXPECT_EQ(result.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, RunUsageTest, testing::ValuesIn(UsageCases),
                         [](const auto& info) { return info.param.Name; });

TEST(Run, WhatTheSimulatorCannotDoIsSaidOnceBeforeAnythingRuns) {
    const TTempFolder folder;
    // Two programs that cannot be simulated as they are: e.bas names a device that gpsim does not
    // model, h.bas declares no device, clock or rate.
    Generate({"--set", "Vesmar=1", "--set", "Core14e=1", "--set", "Var1Type=byte", "--set", "Var2Type=byte",
              "-o", folder / "e.bas"});
    Generate({"--set", "Halvern=1", "-o", folder / "h.bas"});
    // The rows for h.bas go through what is still missing when some options are given: the
    // sentence names what lacks and the options to give, joined by commas and "and" to fit their
    // number. The last row gives e.bas a device that is modelled, so that the missing simulator is
    // what remains to be said.
    const struct {
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {{folder / "e.bas"},
         folder / "e.bas" +
             ": the simulator does not model the 16F1939; modelled enhanced 14-bit core devices: "
             "12F1822 12F1840 16F1705 16F1709 16F1788 16F1823 16F1825 (--device names the one to "
             "simulate)"},
        // What a Halvern program lacks is named together.
        {{folder / "h.bas"},
         folder / "h.bas" +
             " declares no device, clock (Declare Xtal) or baud rate (a Halvern program declares none): give "
             "--device NAME, --clock HZ and --baud N"},
        {{folder / "h.bas", "--clock", "4MHz"},
         folder / "h.bas" +
             " declares no device or baud rate (a Halvern program declares none): give --device NAME and "
             "--baud N"},
        {{folder / "h.bas", "--device", "16F877"},
         folder / "h.bas" +
             " declares no clock (Declare Xtal) or baud rate (a Halvern program declares none): give --clock "
             "HZ and --baud N"},
        {{folder / "h.bas", "--device", "16F877", "--clock", "4MHz"},
         folder / "h.bas" + " declares no baud rate (a Halvern program declares none): give --baud N"},
        {{folder / "h.bas", "--device", "16F877", "--baud", "9600"},
         folder / "h.bas" +
             " declares no clock (Declare Xtal) (a Halvern program declares none): give --clock HZ"},
        {{folder / "e.bas", "--device", "16F1788", "--gpsim", folder / "no-gpsim"},
         "the simulator cannot be started (" + folder / "no-gpsim" +
             ": No such file or directory): install gpsim, or name it with --gpsim PATH"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"run", "--simulate", "--compile", CompileCommand()};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TProcessResult result = Gen(args);
        EXPECT_EQ(result.ExitCode, 2) << c.Error;
        EXPECT_EQ(result.Err, "comparison-gen: " + c.Error + "\n");
        // Checked in every row, although just two of them run e.bas: the compile command is given
        // in all of them and must not be used.
        EXPECT_FALSE(std::filesystem::exists(folder / "e.hex")) << "nothing was compiled";
    }
}

// A hex the simulator cannot load is named with the simulator's words, and what it printed is kept.
TEST(Run, AHexTheSimulatorCannotLoadIsNamedWithItsWords) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // The record of BadChecksum has the bytes 02 00 00 00 04 28, which add up to 0x2E, so an Intel
    // HEX checksum of D2 would fit and D1 does not. Words is what the run quotes, with the
    // simulator's lines joined into one; LogLine is a whole line as the log keeps it.
    const struct {
        const char* Name;
        const char* Hex;
        const char* Words;
        const char* LogLine;
    } cases[] = {
        {"Empty", "", "Need a colon as first character in each line Colon missing in line 1",
         "\nColon missing in line 1\n"},
        {"BadChecksum", ":020000000428D1\n:00000001FF\n",
         "Checksum error in input file. Got 0xd1 want 0x01 at line 1", "\nGot 0xd1 want 0x01 at line 1\n"},
    };
    for (const auto& c : cases) {
        // Without --compile the run takes this file as it is, so the simulator is the first to
        // look into it.
        WriteFileBytes(folder / "p.hex", c.Hex);
        const TProcessResult result = Gen({"run", program, "--simulate"});
        EXPECT_EQ(result.ExitCode, 1) << c.Name << result.Err;
        EXPECT_TRUE(result.Out.starts_with(program + ": not run: the simulator could not load p.hex: " +
                                           c.Words + " (its output: " + folder / "p.sim.log" + ")\n"))
            << c.Name << "\n"
            << result.Out;
        EXPECT_NE(ReadFileBytes(folder / "p.sim.log").find(c.LogLine), std::string::npos) << c.Name;
    }
}

// A simulator that stops on an error leaves its output in NAME.sim.log and its first error in the line: a
// hex built for the 16F1939 run as a 16F1788.
TEST(Run, ASimulatorThatStopsOnAnErrorIsQuotedAndItsOutputKept) {
    const TTempFolder folder;
    const std::string program = folder / "e.bas";
    Generate({"--set", "Vesmar=1", "--set", "Core14e=1", "--set", "Var1Type=byte", "--set", "Var2Type=byte",
              "--values", "boundaries", "-o", program});
    // --device tells the run what to simulate, while the fixed option in the compile command
    // builds for another device. A command with {device} in it would keep the two in step.
    const TProcessResult result = Gen({"run", program, "--simulate", "--device", "16F1788", "--compile",
                                       CompileCommand("--device 16F1939")});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // The number of silent blocks is left out of the comparison, as it depends on how far the
    // program came before the simulator stopped.
    EXPECT_NE(
        result.Out.find(" did not report (the simulator stopped before its budget ran out); the simulator "
                        "said \"attempt write to invalid file register\" (its output: " +
                        folder / "e.sim.log" + ")\n"),
        std::string::npos)
        << result.Out;
    EXPECT_NE(ReadFileBytes(folder / "e.sim.log").find("attempt write to invalid file register"),
              std::string::npos);
}

// The simulator is given the hex by its name in its own folder: a path over 260 characters, or a folder with
// a line break or quotes in its name, runs as any other; a program that passes leaves no simulator log.
TEST(Run, AHexInALongOrOddlyNamedFolderRuns) {
    const TTempFolder folder;
    const struct {
        const char* Name;
        std::string Folder;
    } cases[] = {
        {"LongerThan260", std::string(120, 'x') + "/" + std::string(120, 'y') + "/" + std::string(60, 'z')},
        {"LineBreakAndQuotes", "a\nb \"c\" 'd'"},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(folder / c.Folder);
        const std::string program = WriteSbyteLtByte(folder, c.Folder + "/p.bas");
        // Guards the test itself: the long row has to produce a path above 260 characters. It says
        // nothing about the short row.
        EXPECT_TRUE(c.Folder.size() < 260 || program.size() > 260) << c.Name;
        // An old log lies there before the run, so its absence later shows that a passing run
        // removes it, not just that it writes none.
        WriteFileBytes(folder / (c.Folder + "/p.sim.log"), "an old log\n");
        const TProcessResult result = Gen({"run", program, "--simulate", "--compile", CompileCommand()});
        EXPECT_EQ(result.ExitCode, 0) << c.Name << "\n" << result.Out << result.Err;
        EXPECT_FALSE(std::filesystem::exists(folder / (c.Folder + "/p.sim.log"))) << c.Name;
    }
}

// What would fail every program alike is said before anything is compiled: a port that cannot be opened, a
// placeholder that is not ours in the programmer's command.
TEST(Run, WhatTheDeviceRunCannotDoIsSaidBeforeAnythingCompiles) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    // Leaves a file as soon as the compile command is started, which the loop below looks for.
    const std::string compile = "touch compiled; " + CompileCommand();
    // The last row also names a port that does not exist, and still the placeholder is what is
    // reported: the commands are checked before the port is opened. In the second row the file
    // exists but is an ordinary file, so opening it is not enough to accept it as a port.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {"NoSuchPort",
         {"--upload", "true {hex}", "--port", folder / "no-port"},
         "Unable to open " + folder / "no-port" + ": No such file or directory"},
        {"NotAPort",
         {"--upload", "true {hex}", "--port", folder / "p.bas"},
         "Unable to open " + folder / "p.bas" + ": not a serial port or terminal"},
        {"UnknownPlaceholderOfTheProgrammer",
         {"--upload", "prog {foo} {hex}", "--port", folder / "no-port"},
         "--upload: unknown placeholder {foo} in prog {foo} {hex}: the placeholders are {program}, {hex}, "
         "{device}, {clock} and {baud}"},
    };
    for (const auto& c : cases) {
        const TProcessResult result = Gen(With({"run", program, "--compile", compile}, c.Args));
        EXPECT_EQ(result.ExitCode, 2) << c.Name;
        EXPECT_EQ(result.Err, "comparison-gen: " + c.Error + "\n") << c.Name;
        EXPECT_FALSE(std::filesystem::exists(folder / "compiled")) << c.Name << ": nothing was compiled";
    }
}

// gpsim named by a relative path is found from the folder where it was typed, not from each program's.
TEST(Run, ARelativeSimulatorPathIsTakenFromWhereItWasTyped) {
    const TTempFolder folder;
    std::filesystem::create_directory(folder / "progs");
    WriteSbyteLtByte(folder, "progs/p.bas");
    // The wrapper notes each start in a file beside itself, found from $0, and then becomes gpsim.
    // The place of that file does not depend on the folder it is started in.
    WriteFileBytes(folder / "wrapper.sh",
                   "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/wrapped\"\nexec gpsim \"$@\"\n");
    std::filesystem::permissions(folder / "wrapper.sh", std::filesystem::perms::owner_all);
    // The shell changes to the folder first, so both progs/p.bas and ./wrapper.sh are relative to
    // it. The run starts the simulator in the folder of the program, progs, where ./wrapper.sh
    // would not exist.
    const TProcessResult result = RunProcess(
        "/bin/sh",
        {"-c", "cd \"$1\" && exec \"$2\" run progs/p.bas --simulate --gpsim ./wrapper.sh --compile \"$3\"",
         "sh", folder.Path(), Generator, CompileCommand()});
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("progs/p.bas: 64 blocks: 64 passed"), std::string::npos) << result.Out;
    EXPECT_EQ(ReadFileBytes(folder / "wrapped"), "ran\nran\n") << "the start-up probe, then the program";
}

// A compile or upload command that the shell cannot find is said once, as the run's error, and ends the run
// at once: no program after it is compiled.
TEST(Run, ACommandThatIsNotFoundIsSaidOnceAndEndsTheRun) {
    const TTempFolder folder;
    TLinkedPorts ports(folder);
    const std::string first = WriteSbyteLtByte(folder, "first.bas");
    const std::string second = WriteSbyteLtByte(folder, "second.bas");
    // The commands first add the program to "tried", so the file tells how many programs were
    // begun. The path in the second row has a space, which has to appear whole in the message. In
    // the third row the compile works and the programmer is missing.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {"Compiler",
         {"--simulate", "--jobs", "1", "--compile", "echo {program} >> tried; no-such-cg-compiler {program}"},
         "the compile command was not found: no-such-cg-compiler"},
        {"CompilerByPath",
         {"--simulate", "--jobs", "1", "--compile",
          "echo {program} >> tried; '" + folder / "no cc" + "' {hex}"},
         "the compile command was not found: " + folder / "no cc"},
        {"Programmer",
         {"--compile", "echo {program} >> tried; " + CompileCommand(), "--upload",
          "no-such-cg-programmer {hex}", "--port", ports.RunnerSide()},
         "the upload command was not found: no-such-cg-programmer"},
    };
    for (const auto& c : cases) {
        // The file is appended to, so what the row before has left would be counted again.
        std::filesystem::remove(folder / "tried");
        const TProcessResult result = Gen(With({"run", first, second}, c.Args));
        EXPECT_EQ(result.ExitCode, 2) << c.Name;
        EXPECT_EQ(result.Err, "comparison-gen: " + c.Error + "\n") << c.Name;
        EXPECT_EQ(result.Out.find("not found"), std::string::npos) << c.Name << ": said once\n" << result.Out;
        // One line: the second program was not begun after the first had shown that the command is
        // missing.
        EXPECT_EQ(ReadFileBytes(folder / "tried"), first + "\n") << c.Name;
    }
}

// A whole boundary campaign (1572 programs) with a compiler that does not exist ends after the first
// programs, with one message, not one per program.
TEST(Run, ACompilerNotFoundEndsAWholeCampaignWithOneMessage) {
    const TTempFolder folder;
    const std::string campaign = folder / "camp";
    Generate({"--matrix", campaign, "--values", "boundaries", "--max-blocks", "100", "--set", "Vesmar=1",
              "--set", "Core14=1"});
    const TProcessResult result =
        Gen({"run", "--campaign", campaign, "--simulate", "--jobs", "2", "--compile",
             "echo {program} >> ../tried; no-such-cg-compiler {program} {hex}"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: the compile command was not found: no-such-cg-compiler\n");
    EXPECT_EQ(result.Out.find("not found"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("run stopped: the programs not yet started were not run\n"), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("/camp/byte_lt_byte.bas: not started: the run stopped first\n"), std::string::npos)
        << result.Out;
    // The parts of a split program are counted as one program: 384 comparisons of kinds in 1572
    // files.
    EXPECT_NE(result.Out.find("\n384 programs in 1572 files: "), std::string::npos) << result.Out;
    const std::string tried = ReadFileBytes(folder / "tried");
    const auto programsTried = std::count(tried.begin(), tried.end(), '\n');
    EXPECT_GE(programsTried, 1);
    // With two jobs some programs may have begun before the first failure is known, so the limit
    // is a small number and not 1.
    EXPECT_LE(programsTried, 4) << "no program past the first few was tried:\n" << tried;
}

TEST(Run, AProgramThatCannotBeReadIsNamedAndTheOthersStillRun) {
    const TTempFolder folder;
    const std::string good = WriteSbyteLtByte(folder);
    const TProcessResult result =
        Gen({"run", folder / "missing.bas", good, "--simulate", "--compile", CompileCommand()});
    // Exit status 2, since an input could not be read, although the other program ran and passed.
    // Its line in the output shows that the run was not cut short.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Out.find(folder / "missing.bas" + ": not run: Unable to read " + folder / "missing.bas" +
                              ": No such file or directory\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find(good + ": 64 blocks: 64 passed"), std::string::npos) << result.Out;
}

// Outputs that would take the place of an input are refused before anything runs: the report over a program,
// rerun programs into the programs' own folder (where a passing program's old rerun would be removed, and
// with it the program), expect's capture over its program.
TEST(Run, AnOutputThatWouldReplaceAProgramIsRefusedBeforeAnythingRuns) {
    const TTempFolder folder;
    const std::string program = WriteSbyteLtByte(folder);
    const std::string before = ReadFileBytes(program);
    // Three ways to lose a program: as the report, through the rerun folder, and as the output of
    // expect. The last row is an empty name, which is refused before it is used as a path.
    const struct {
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {{"run", program, "--simulate", "--compile", CompileCommand(), "--report", program},
         "--report " + program + " is the same file as the program " + program},
        {{"run", program, "--simulate", "--compile", CompileCommand(), "--rerun-dir", folder.Path().string()},
         "--rerun-dir " + folder.Path().string() + " is the folder of " + program +
             ": its rerun program would take the program's place"},
        {{"expect", program, "-o", program}, "-o " + program + " is the same file as the program " + program},
        {{"expect", program, "-o", ""}, "expect: -o needs a file name, not an empty one"},
    };
    for (const auto& c : cases) {
        const TProcessResult result = Gen(c.Args);
        EXPECT_EQ(result.ExitCode, 2) << c.Error;
        EXPECT_EQ(result.Err, "comparison-gen: " + c.Error + "\n");
        // Checks the content and not just the message: opening an output file for writing would
        // already have emptied it.
        EXPECT_EQ(ReadFileBytes(program), before);
        EXPECT_FALSE(std::filesystem::exists(folder / "p.hex")) << "nothing was compiled";
    }
}

// The report and the rerun folder may reach none of the files a campaign's run reads or writes: each is
// refused, naming both roles, before anything runs; nothing is compiled and no file is touched.
struct TRunFilesCase {
    const char* Name;
    std::vector<std::string>
        Args;          // after run --campaign camp --compile ...; "F/" stands for the test's folder
    // Both the place the option names and the file it collides with appear in the text, so a row
    // fails if the run finds the right clash but gives it the wrong role.
    std::string Error; // after "comparison-gen: ", with "F/" for the folder
};

void PrintTo(const TRunFilesCase& c, std::ostream* os) {
    *os << c.Name;
}

// Several of these files do not exist when the run starts, such as the logs and the hex: they are
// refused for what the run would write there. The upload row gives /dev/null as its port, which is
// no terminal, so the clash has to be found before the port is opened. The last two rows differ
// from RerunIntoTheCampaign in that the folder is foreign to this run, with a manifest or without
// one.
const TRunFilesCase RunFilesCases[] = {
    {"ReportOverTheManifest",
     {"--simulate", "--report", "F/camp/manifest.tsv"},
     "--report F/camp/manifest.tsv is the same file as the campaign's manifest F/camp/manifest.tsv"},
    {"ReportOverACaptureLog",
     {"--simulate", "--report", "F/camp/byte_lt_byte.capture.log"},
     "--report F/camp/byte_lt_byte.capture.log is the same file as the capture log "
     "F/camp/byte_lt_byte.capture.log"},
    {"ReportOverAHexFile",
     {"--simulate", "--format", "junit", "--report", "F/camp/byte_lt_byte.hex"},
     "--report F/camp/byte_lt_byte.hex is the same file as the hex file F/camp/byte_lt_byte.hex"},
    {"ReportOverACompileLog",
     {"--simulate", "--report", "F/camp/byte_lt_byte.compile.log"},
     "--report F/camp/byte_lt_byte.compile.log is the same file as the compile log "
     "F/camp/byte_lt_byte.compile.log"},
    {"ReportOverAnUploadLog",
     {"--upload", "true", "--port", "/dev/null", "--report", "F/camp/byte_lt_byte.upload.log"},
     "--report F/camp/byte_lt_byte.upload.log is the same file as the upload log "
     "F/camp/byte_lt_byte.upload.log"},
    {"ReportOverTheRerunManifest",
     {"--simulate", "--rerun-dir", "F/again", "--report", "F/again/manifest.tsv"},
     "--report F/again/manifest.tsv is the same file as the rerun folder's manifest F/again/manifest.tsv"},
    {"ReportOverARerunProgram",
     {"--simulate", "--rerun-dir", "F/again", "--report", "F/again/byte_lt_byte.bas"},
     "--report F/again/byte_lt_byte.bas is the same file as the rerun program F/again/byte_lt_byte.bas"},
    {"JunitOverAProgram",
     {"--simulate", "--junit", "F/camp/byte_lt_byte.bas"},
     "--junit F/camp/byte_lt_byte.bas is the same file as the program F/camp/byte_lt_byte.bas"},
    {"JunitOverTheReport",
     {"--simulate", "--format", "json", "--report", "F/r.xml", "--junit", "F/r.xml"},
     "--report F/r.xml is the same file as --junit F/r.xml"},
    {"RerunIntoTheCampaign",
     {"--simulate", "--rerun-dir", "F/camp"},
     "--rerun-dir F/camp is the campaign folder F/camp: its rerun programs would take its programs' places"},
    {"RerunIntoAnotherCampaign",
     {"--simulate", "--rerun-dir", "F/other"},
     "--rerun-dir F/other holds the campaign F/other/manifest.tsv, which its rerun programs' manifest would "
     "replace: give a folder of its own"},
    {"RerunOverAFileNotItsOwn",
     {"--simulate", "--rerun-dir", "F/loose"},
     "--rerun-dir F/loose holds F/loose/byte_lt_byte.bas, which is not a rerun program of it (its "
     "manifest.tsv does not list it): give a folder of its own"},
};

class RunFilesTest : public testing::TestWithParam<TRunFilesCase> {};

TEST_P(RunFilesTest, ARunFileAsAnOutputIsRefusedBeforeAnythingRuns) {
    const TTempFolder folder;
    const std::string f = folder.Path().string() + "/";
    // Turns "F/" into the folder of this test, in the arguments and in the expected message alike,
    // at each place where it stands. It relies on the path of the folder not holding "F/" itself.
    const auto place = [&](std::string text) {
        for (size_t at; (at = text.find("F/")) != std::string::npos;) {
            text.replace(at, 2, f);
        }
        return text;
    };
    // Both campaigns are made the same way and hold the one program byte_lt_byte.bas, so "other"
    // differs from the campaign that runs just in its place.
    for (const char* campaign : {"camp", "other"}) {
        Generate({"--matrix", folder / campaign, "--kinds", "byte", "--ops", "lt", "--values", "boundaries",
                  "--set", "Vesmar=1", "--set", "Core14=1"});
    }
    std::filesystem::create_directory(folder / "again");
    std::filesystem::create_directory(folder / "loose");
    WriteFileBytes(folder / "loose/byte_lt_byte.bas", "a file of the user's\n");
    // Taken before the run and compared after it: a refusal that had already opened or replaced
    // one of these files would show here.
    const std::map<std::string, std::string> before = {
        {"camp/manifest.tsv", ReadFileBytes(folder / "camp/manifest.tsv")},
        {"camp/byte_lt_byte.bas", ReadFileBytes(folder / "camp/byte_lt_byte.bas")},
        {"other/manifest.tsv", ReadFileBytes(folder / "other/manifest.tsv")},
        {"other/byte_lt_byte.bas", ReadFileBytes(folder / "other/byte_lt_byte.bas")},
        {"loose/byte_lt_byte.bas", ReadFileBytes(folder / "loose/byte_lt_byte.bas")},
    };
    std::vector<std::string> args = {"run", "--campaign", folder / "camp", "--compile", CompileCommand()};
    for (const auto& arg : GetParam().Args) {
        args.push_back(place(arg));
    }
    const TProcessResult result = Gen(args);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: " + place(GetParam().Error) + "\n");
    EXPECT_EQ(result.Out, "");
    for (const auto& [name, bytes] : before) {
        EXPECT_EQ(ReadFileBytes(folder / name), bytes) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "camp/byte_lt_byte.hex")) << "nothing was compiled";
    // The folder was made empty, so a rerun program or a manifest written too early would be
    // found.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "again"));
}

INSTANTIATE_TEST_SUITE_P(Table, RunFilesTest, testing::ValuesIn(RunFilesCases),
                         [](const auto& info) { return info.param.Name; });

// Two campaigns for two cores share their file names: their rerun programs are kept apart, each named after
// its folder, the count is true, and the rerun folder is a campaign of its own. Once the programs pass, the
// rerun folder loses its rerun programs and its manifest, and nothing else in it.
TEST(Run, RerunProgramsOfSharedNamesAreKeptApartAndRunAsACampaign) {
    const TTempFolder folder;
    std::filesystem::create_directory(folder / "dupA");
    std::filesystem::create_directory(folder / "dupB");
    const std::string a = WriteSbyteLtByte(folder, "dupA/x.bas");
    const std::string b = WriteSbyteLtByte(folder, "dupB/x.bas");
    const std::string again = folder / "again";
    std::filesystem::create_directory(again);
    WriteFileBytes(again + "/notes.txt", "the user's own\n");
    // Block 3 fails in the program of dupA, blocks 5 and 6 in that of dupB. The different counts
    // show below that the two rerun programs were not mixed up.
    const TProcessResult failing = Gen({"run", a, b, "--simulate", "--rerun-dir", again, "--compile",
                                        "case {program} in *dupA*) " + CompileCommand("--wrong-branch 3") +
                                            ";; *) " + CompileCommand("--wrong-branch 5,6") + ";; esac"});
    EXPECT_EQ(failing.ExitCode, 1) << failing.Err;
    EXPECT_NE(failing.Out.find("2 programs to run again written to " + again + "\n"), std::string::npos)
        << failing.Out;
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(again)) {
        entries.insert(entry.path().filename().string());
    }
    // Both programs are called x.bas, so the name of the folder is put in front. The file of the
    // user stays among them.
    EXPECT_EQ(entries, (std::set<std::string>{"dupA-x.bas", "dupB-x.bas", "manifest.tsv", "notes.txt"}));
    EXPECT_EQ(ProgramBlocks(ReadFileBytes(again + "/dupA-x.bas")).size(), 1u);
    EXPECT_EQ(ProgramBlocks(ReadFileBytes(again + "/dupB-x.bas")).size(), 2u);
    // Programs outside a campaign have no settings to list: a row holds the file, its count and "rerun".
    const std::string manifest = ReadFileBytes(again + "/manifest.tsv");
    // The header line is skipped. A row has 22 fields separated by 21 tabs: the file, three empty
    // ones, the number of blocks, "rerun", 1, 1 and 14 empty ones at the end.
    EXPECT_EQ(manifest.substr(manifest.find('\n') + 1),
              "dupA-x.bas\t\t\t\t1\trerun\t1\t1" + std::string(14, '\t') + "\n" +
                  "dupB-x.bas\t\t\t\t2\trerun\t1\t1" + std::string(14, '\t') + "\n");

    // The rerun folder is a campaign: the faults are found again where they are.
    const TProcessResult rerun =
        Gen({"run", "--campaign", again, "--simulate", "--compile", CompileCommand()});
    EXPECT_EQ(rerun.ExitCode, 0) << rerun.Out << rerun.Err;
    EXPECT_NE(rerun.Out.find("2 programs: 2 passed, 0 failed, 0 not compiled, 0 not run\n"
                             "3 comparisons: 3 passed, 0 failed;"),
              std::string::npos)
        << rerun.Out;

    // The first programs are run again with the same rerun folder and now pass, so what the
    // failing run wrote there is out of date and must go.
    const TProcessResult passing =
        Gen({"run", a, b, "--simulate", "--rerun-dir", again, "--compile", CompileCommand()});
    EXPECT_EQ(passing.ExitCode, 0) << passing.Out << passing.Err;
    for (const char* gone : {"dupA-x.bas", "dupB-x.bas", "manifest.tsv"}) {
        EXPECT_FALSE(std::filesystem::exists(again + "/" + gone)) << gone;
    }
    EXPECT_EQ(ReadFileBytes(again + "/notes.txt"), "the user's own\n");
}

// What a correct device sends, three ways: expect, the independent awk oracle, and the stand-in compiler's
// program as the simulator runs it (a run that passes) and as it says it sends.
TEST(Expect, IsWhatTheOracleAndTheStandinCompilersProgramSend) {
    const TTempFolder folder;
    // Two forms of the program in turn, a plain comparison and the boolean form. The second round
    // writes the same file names again, and its own steps replace the files before they are read.
    for (const char* settings : {"Var1Type=sbyte", "Boolean=1"}) {
        const std::string program = folder / "e.bas";
        Generate({"--set", "Vesmar=1", "--set", "Core16=1", "--set", settings, "--set", "Var2Type=word",
                  "--values", "boundaries", "-o", program});
        const TProcessResult expect = Gen({"expect", program});
        ASSERT_EQ(expect.ExitCode, 0) << expect.Err;
        // The awk script works the output out from the program text by itself, so an error shared
        // by expect and the oracle would have to be made twice.
        EXPECT_EQ(expect.Out, RunProcess(AWK_PROGRAM, {"-f", SIMULATE_DEVICE, program}).Out);
        ASSERT_EQ(RunProcess(Standin, {program, folder / "e.hex"}).ExitCode, 0);
        EXPECT_EQ(expect.Out, ReadFileBytes(folder / "e.hex.sends"));
        EXPECT_EQ(Gen({"run", program, "--simulate"}).ExitCode, 0);
        ASSERT_EQ(Gen({"expect", program, "-o", folder / "e.log"}).ExitCode, 0);
        // With -o the same bytes go to the file that otherwise go to standard output. check then
        // reads them as a capture and must find every block passed.
        EXPECT_EQ(ReadFileBytes(folder / "e.log"), expect.Out);
        EXPECT_EQ(Gen({"check", folder / "e.log", "--program", program}).ExitCode, 0);
    }
}

} // namespace
