// Child processes and serial ports: what the runner starts (a compiler's or programmer's command line through
// the system's shell, the simulator directly) and the port it reads a device on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "platform_files.h"
#include "platform_places.h"
#include "platform_process.h"
#include "platform_serial.h"
#include "temp_folder.h"

namespace {

// Everything the child writes on its standard output, until its end.
std::string ReadAllOutput(TChildProcess& child) {
    // A child that falls silent fails the test through ADD_FAILURE, since the ASSERT macros need a
    // void function; what came until then is still returned, so the caller's comparison shows it.
    std::string output;
    char buffer[4096];
    size_t count = 0;
    for (;;) {
        // The 10 s limit applies to each read and not to the whole, so a slow child that keeps
        // writing is read to its end. Only the first `count` bytes of the buffer belong to this
        // read.
        const TChildRead read = child.ReadOutput(buffer, sizeof buffer, count, 10000);
        if (read == TChildRead::Data) {
            output.append(buffer, count);
        } else if (read == TChildRead::End) {
            return output;
        } else {
            ADD_FAILURE() << "no output for 10 s";
            return output;
        }
    }
}

#ifdef _WIN32
const char* const ExitThree = "exit 3";
// cmd's echo prints the blanks before a redirection too, so "err" comes with a trailing space
// here; the tests erase spaces and carriage returns before they compare.
const char* const BothStreams = "echo out& echo err 1>&2";
const char* const ReadInput = "more";
#else
const char* const ExitThree = "exit 3";
const char* const BothStreams = "echo out; echo err >&2";
// Like any filter, cat ends only when its input does, so a test that reads this command to its end
// also shows that the input was closed after the last byte.
const char* const ReadInput = "cat";
#endif

TEST(ChildProcess, TheShellsExitStatusIsTheChilds) {
    TChildProcess child = TChildProcess::StartShell(ExitThree, {});
    ASSERT_TRUE(child.Started()) << child.Reason();
    ASSERT_TRUE(child.Wait(30000));
    EXPECT_EQ(child.ExitCode(), 3);
    EXPECT_EQ(child.HowItEnded(), "exit status 3");
}

TEST(ChildProcess, BothStreamsGoToTheLog) {
    const TTempFolder folder;
    TChildSetup setup;
    setup.LogPath = folder / "x.compile.log";
    // The old text has 35 bytes and the new output 8 ("out\nerr\n"), so a log that was opened
    // without being truncated would keep a tail of the old one and fail the comparison.
    WriteFileBytes(setup.LogPath, "an old log, longer than what comes\n");
    TChildProcess child = TChildProcess::StartShell(BothStreams, setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    ASSERT_TRUE(child.Wait(30000));
    std::string log = ReadFileBytes(setup.LogPath);
    std::erase(log, '\r');
    std::erase(log, ' ');
    EXPECT_EQ(log, "out\nerr\n");
}

TEST(ChildProcess, BothStreamsCanComeThroughThePipe) {
    TChildSetup setup;
    setup.CaptureOutput = true;
    setup.ErrorsWithOutput = true;
    TChildProcess child = TChildProcess::StartShell(BothStreams, setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    // The output is read to its end before the wait, because a child that fills a pipe nobody
    // reads blocks in its write and does not exit.
    std::string output = ReadAllOutput(child);
    std::erase(output, '\r');
    std::erase(output, ' ');
    EXPECT_EQ(output, "out\nerr\n");
    ASSERT_TRUE(child.Wait(30000));
}

TEST(ChildProcess, OutputIsReadAsItArrivesAndInputIsGiven) {
    TChildSetup setup;
    setup.CaptureOutput = true;
    setup.Input = "frequency 4000000\nquit\n";
    TChildProcess child = TChildProcess::StartShell(ReadInput, setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    std::string output = ReadAllOutput(child);
    std::erase(output, '\r');
    EXPECT_EQ(output, "frequency 4000000\nquit\n");
    ASSERT_TRUE(child.Wait(30000));
    EXPECT_EQ(child.ExitCode(), 0);
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedAndItRunsInItsFolder) {
    const TTempFolder folder;
    TChildSetup setup;
    setup.CaptureOutput = true;
    setup.Folder = folder.Path().string();
    // Each argument breaks a different careless way of building a command line: a blank splits it,
    // inner quotes vanish, a final backslash can escape a closing quote, and an empty argument
    // disappears altogether. The empty one must still be printed, as "[]".
    const std::vector<std::string> arguments = {"plain", "two words", "a \"quote\"", "back\\slash\\", ""};
    TChildProcess child = TChildProcess::Start(PRINT_ARGUMENTS, arguments, setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    std::string output = ReadAllOutput(child);
    std::erase(output, '\r');
    // The folder passes through AbsolutePath on both sides, here and in the child, so the two
    // spellings of it can be compared as text.
    EXPECT_EQ(output, "[plain]\n[two words]\n[a \"quote\"]\n[back\\slash\\]\n[]\nin " +
                          AbsolutePath(folder.Path().string()) + "\n");
}

TEST(ChildProcess, AProgramThatIsNotThereDoesNotStartAndSaysWhy) {
    TChildProcess child = TChildProcess::Start("no-such-program-cg", {}, {});
    EXPECT_FALSE(child.Started());
    // The reason must name the program, so that a mistyped command can be recognised from the
    // message alone.
    EXPECT_NE(child.Reason().find("no-such-program-cg"), std::string::npos) << child.Reason();
}

TEST(ChildProcess, KillEndsAChildThatWouldRunForAMinute) {
    TChildSetup setup;
    setup.CaptureOutput = true;
    TChildProcess child = TChildProcess::Start(SLEEPER, {"60"}, setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    // This wait has to run out: it shows the child was still running, so that its end below can
    // only come from Kill.
    EXPECT_FALSE(child.Wait(200));
    const auto start = std::chrono::steady_clock::now();
    child.Kill();
    // A wait of zero succeeds only if the child's end is already known when Kill returns.
    EXPECT_TRUE(child.Wait(0));
    // The bound lies well below the sleeper's 60 s, so a Kill that merely waited for the child to
    // finish could not pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The names a file may have that mean something to a shell: each must reach the program as it is.
const char* const AwkwardNames[] = {
    "two words.bas",  "semi;colon.bas", "amp&ersand.bas", "pipe|d.bas",        "dollar$HOME.bas",
    "back`tick`.bas", "it's.bas",       "paren(1).bas",   "percent%PATH%.bas", "caret^.bas",
    "bang!.bas",      "tilde~.bas",     "star*.bas",      "less<more>.bas",    "new\nline.bas",
};

TEST(ShellQuoting, NoFileNameChangesWhatTheCommandDoes) {
    std::string command = PRINT_ARGUMENTS;
#ifdef _WIN32
    command = QuoteForShell(command);
#else
    command = QuoteForShell(command);
#endif
    std::string expected;
    for (const char* name : AwkwardNames) {
        const std::string quoted = QuoteForShell(name);
#ifdef _WIN32
        // Of these names only the last, with its newline, is refused. It is left out of both the
        // command and the expected text, which must stay in step.
        if (std::string(name).find_first_of("\"\n") != std::string::npos) {
            EXPECT_EQ(quoted, "") << name; // refused: it cannot stand in a Windows file name anyway
            continue;
        }
#endif
        ASSERT_FALSE(quoted.empty()) << name;
        command += " " + quoted;
        expected += "[" + std::string(name) + "]\n";
    }
    TChildSetup setup;
    setup.CaptureOutput = true;
    TChildProcess child = TChildProcess::StartShell(command, setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    std::string output = ReadAllOutput(child);
    std::erase(output, '\r');
    // The program's last line names the folder it runs in, which depends on where the test was
    // started, so the comparison stops before it. The search goes from the back to find that last
    // line.
    ASSERT_NE(output.rfind("in "), std::string::npos) << output;
    EXPECT_EQ(output.substr(0, output.rfind("in ")), expected);
}

TEST(Wildcards, APatternThatMatchesNothingOrHasNoWildcardStandsAsItIs) {
    const TTempFolder folder;
    // The folder is empty, so neither path exists: the result is still one element, the text as
    // given, and never an empty list.
    EXPECT_EQ(ExpandWildcards(folder / "*.log"), std::vector<std::string>{folder / "*.log"});
    EXPECT_EQ(ExpandWildcards(folder / "plain.log"), std::vector<std::string>{folder / "plain.log"});
}

#ifdef _WIN32

TEST(WildcardsWindowsOnly, NameTheMatchingFilesInOrderWithTheFolderAsWritten) {
    const TTempFolder folder;
    // The files are made with b before a, so the sorted result expected below cannot be mere order
    // of creation.
    for (const char* name : {"b_lt_c.log", "a_lt_c.log", "notes.txt"}) {
        WriteFileBytes(folder / name, "x");
    }
    // The folder's name matches "*.log" as well, yet it is missing from the expected list: only
    // files are named.
    std::filesystem::create_directory(folder.Path() / "dir.log");
    const std::string written = folder.Path().string() + "\\";
    EXPECT_EQ(ExpandWildcards(written + "*.log"),
              (std::vector<std::string>{written + "a_lt_c.log", written + "b_lt_c.log"}));
    EXPECT_EQ(ExpandWildcards(written + "?_lt_c.*"),
              (std::vector<std::string>{written + "a_lt_c.log", written + "b_lt_c.log"}));
}

#else

TEST(WildcardsPosixOnly, AreTheShellsToExpand) {
    const TTempFolder folder;
    WriteFileBytes(folder / "a.log", "x");
    // Here a.log does match, and the pattern still comes back untouched, because the shell that
    // runs the command expands it.
    EXPECT_EQ(ExpandWildcards(folder / "*.log"), std::vector<std::string>{folder / "*.log"});
}

TEST(ChildProcessPosixOnly, KillEndsEverythingTheShellStarted) {
    const TTempFolder folder;
    const std::string pidFile = folder / "pid";
    // `$!` is the number of the background sleep, and the final `wait` keeps the shell alive, so
    // Kill finds both of them running.
    TChildProcess child = TChildProcess::StartShell("sleep 60 & echo $! > '" + pidFile + "'; wait", {});
    ASSERT_TRUE(child.Started()) << child.Reason();
    // Polls for up to 10 s (200 times 50 ms). It tests for content and not existence, since the
    // shell creates the file before echo writes to it.
    for (int i = 0; i < 200 && ReadFileBytes(pidFile).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const pid_t sleeper = static_cast<pid_t>(std::atoi(ReadFileBytes(pidFile).c_str()));
    // An empty file gives 0 from atoi, and kill(0, 0) asks about the test's own process group,
    // which would succeed; the check below means something only for a positive number.
    ASSERT_GT(sleeper, 0);
    // Signal 0 sends nothing and only asks whether the process exists.
    ASSERT_EQ(kill(sleeper, 0), 0);
    child.Kill();
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        // A killed child of the shell is reaped by init; until then it is a zombie, which ps shows as such.
        gone = kill(sleeper, 0) != 0 ||
               ReadFileBytes("/proc/" + std::to_string(sleeper) + "/stat").find(") Z ") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone);
}

// The process whose number the shell wrote to `path`, once it has written it.
pid_t WrittenPid(const std::string& path) {
    // Waits up to 10 s (400 times 25 ms) and gives 0 if no number was written, which Runs reports
    // as not running.
    for (int i = 0; i < 400 && ReadFileBytes(path).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return static_cast<pid_t>(std::atoi(ReadFileBytes(path).c_str()));
}

// Whether `pid` still runs: a zombie has ended, and is only waiting for whoever reaps it.
bool Runs(pid_t pid) {
    // Zero must be ruled out first, because kill would take it as the caller's own group. In /proc
    // the state letter follows the program's name in parentheses, so ") Z " marks a zombie.
    return pid > 0 && kill(pid, 0) == 0 &&
           ReadFileBytes("/proc/" + std::to_string(pid) + "/stat").find(") Z ") == std::string::npos;
}

// A command that leaves a process running and writes its number to the file "pid" in its folder.
struct TLeftBehindCase {
    const char* Name;
    const char* Command;
};

// The cases lead ever further from the shell: a plain background job, an orphan of a subshell,
// then sessions of their own, which a signal to the shell's process group does not reach. In the
// last two, `exec` turns the sh that wrote `$$` into the sleep, so the number in the file stays
// right.
const TLeftBehindCase LeftBehindCases[] = {
    {"InTheBackground", "sleep 600 & echo $! > pid"},
    {"InASubshellsBackground", "(sleep 600 & echo $! > pid) &"},
    {"InASessionOfItsOwn", "setsid sh -c 'echo $$ > pid; exec sleep 600' > /dev/null 2>&1 &"},
    {"DoubleForkedIntoASessionHoldingTheOutput", "(setsid sh -c 'echo $$ > pid; exec sleep 600' &) &"},
};

class LeftBehindTest : public testing::TestWithParam<TLeftBehindCase> {};

// The child ends by itself, having started a process that would run on for ten minutes.
TEST_P(LeftBehindTest, EndsWhenTheChildEnds) {
    const TTempFolder folder;
    TChildSetup setup;
    setup.Folder = folder.Path().string();
    setup.CaptureOutput = true;
    setup.ErrorsWithOutput = true;
    // The loop keeps the child alive until the number is written, so it cannot end before the
    // process it leaves behind exists. It is joined by a newline because the commands may end in
    // "&", after which a ";" would be a syntax error.
    TChildProcess child = TChildProcess::StartShell(
        std::string(GetParam().Command) + "\nwhile [ ! -s pid ]; do sleep 0.02; done", setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    const pid_t left = WrittenPid(folder / "pid");
    // This must be asked before Wait, after which the process is expected to be gone.
    ASSERT_TRUE(Runs(left));
    ASSERT_TRUE(child.Wait(30000));
    EXPECT_EQ(child.ExitCode(), 0);
    EXPECT_FALSE(Runs(left)) << "left running: " << ReadFileBytes("/proc/" + std::to_string(left) + "/stat");
    size_t count = 0;
    char buffer[64];
    // A survivor that had inherited the pipe's write end would keep it open, and the read would
    // time out instead of reporting the end.
    EXPECT_EQ(child.ReadOutput(buffer, sizeof buffer, count, 10000), TChildRead::End)
        << "nothing holds its output open";
}

// The last argument names each test after its case; GoogleTest requires such names to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(PosixOnly, LeftBehindTest, testing::ValuesIn(LeftBehindCases),
                         [](const auto& info) { return info.param.Name; });

// Two children at once: what one left behind, in a session of its own, ends with that one and not with the
// other.
TEST(ChildProcessPosixOnly, WhatAChildLeftBehindEndsWithItAndNotWithAnother) {
    const TTempFolder folder;
    TChildSetup setup;
    setup.Folder = folder.Path().string();
    // The shell waits for the file "go" with `-e`, which tests existence alone: the test creates
    // that file empty, so `-s` would wait for ever.
    TChildProcess first = TChildProcess::StartShell("setsid sh -c 'echo $$ > pid; exec sleep 600' > "
                                                    "/dev/null 2>&1 & while [ ! -e go ]; do sleep 0.02; done",
                                                    setup);
    ASSERT_TRUE(first.Started()) << first.Reason();
    const pid_t left = WrittenPid(folder / "pid");
    // The first child's shell is still there: what it started is not yet an orphan. A second child ends.
    TChildProcess second = TChildProcess::StartShell("exit 0", setup);
    ASSERT_TRUE(second.Wait(30000));
    EXPECT_TRUE(Runs(left)) << "ended with a child that did not start it";
    // The first child's shell ends: the session it started comes to this process, and is ended.
    WriteFileBytes(folder / "go", "");
    ASSERT_TRUE(first.Wait(30000));
    EXPECT_FALSE(Runs(left));
}

// A descendant that wiped its environment cannot be told apart: it is ended when the run ends.
TEST(ChildProcessPosixOnly, LeftoversWithoutTheirMarkEndWhenTheRunEnds) {
    const TTempFolder folder;
    TChildSetup setup;
    setup.Folder = folder.Path().string();
    TChildProcess child =
        TChildProcess::StartShell("env -i setsid sh -c 'echo $$ > pid; exec sleep 600' > /dev/null 2>&1 & "
                                  "while [ ! -s pid ]; do sleep 0.02; done",
                                  setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    const pid_t left = WrittenPid(folder / "pid");
    ASSERT_TRUE(child.Wait(30000));
    EXPECT_TRUE(Runs(left));
    // The same process was seen running just above, after its parent's Wait, so its end is the
    // work of this call.
    EndLeftoverProcesses();
    EXPECT_FALSE(Runs(left));
}

TEST(ChildProcessPosixOnly, TheTerminalsInterruptDoesNotReachIt) {
    // Prints the shell's own number and its process group; the empty heading in `pgid=` keeps ps
    // from printing a title line. A terminal sends its interrupt to the foreground group only, so
    // a group apart from the test's is not hit.
    TChildProcess child = TChildProcess::StartShell("echo $$ $(ps -o pgid= $$)", [] {
        TChildSetup setup;
        setup.CaptureOutput = true;
        return setup;
    }());
    ASSERT_TRUE(child.Started());
    std::string output = ReadAllOutput(child);
    // For "1234 1234\n" this takes "1234" before the first blank; the rest loses its padding and
    // newline before the two are compared.
    const std::string pid = output.substr(0, output.find(' '));
    std::string group = output.substr(output.find(' ') + 1);
    group.erase(0, group.find_first_not_of(' '));
    group.erase(group.find_last_not_of(" \n") + 1);
    EXPECT_EQ(group, pid) << "the child leads a process group of its own";
    EXPECT_NE(group, std::to_string(getpgrp()));
}

// A pseudo-terminal stands in for a serial port: the test holds its other side.
class TPseudoTerminal {
public:
    TPseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        // The other side can be opened only after grantpt and unlockpt. If a step fails the name
        // stays empty, which a test can check, as a constructor cannot use ASSERT.
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            name_ = ptsname(master_);
        }
    }
    ~TPseudoTerminal() { Close(); }
    const std::string& Name() const { return name_; }
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void Close() {
        if (master_ >= 0) {
            close(master_);
            // Marks the descriptor as closed, so that the destructor does not close it again after
            // a test has hung up by itself.
            master_ = -1;
        }
    }

private:
    int master_ = -1;
    std::string name_;
};

TEST(SerialPortPosixOnly, IsSetUpRawAtTheRateWithNothingEchoed) {
    TPseudoTerminal terminal;
    ASSERT_FALSE(terminal.Name().empty());
    TSerialPort port = TSerialPort::Open(terminal.Name(), 9600);
    ASSERT_TRUE(port.IsOpen()) << port.Reason();
    // The settings belong to the terminal and not to one descriptor, so a second opening sees what
    // the port set. O_NOCTTY keeps it from becoming the test's controlling terminal.
    const int fd = open(terminal.Name().c_str(), O_RDONLY | O_NOCTTY);
    termios settings{};
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    close(fd);
    // With these off, bytes arrive without waiting for a line end, are not sent back to the
    // device, and raise no signals when they happen to be control characters.
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Together with CS8 this is eight data bits, no parity, one stop bit and no hardware flow
    // control.
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (ICRNL | IXON | INLCR), 0u) << "a CR must arrive as a CR";
    EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B9600));
}

TEST(SerialPortPosixOnly, ReadsWhatArrivesWaitsAndSeesTheOtherSideGo) {
    TPseudoTerminal terminal;
    TSerialPort port = TSerialPort::Open(terminal.Name(), 115200);
    ASSERT_TRUE(port.IsOpen()) << port.Reason();
    char buffer[64];
    size_t count = 0;
    EXPECT_EQ(port.Read(buffer, sizeof buffer, count, 50), TPortRead::Timeout);
    // The text ends in a bare CR: a port left in line mode would hold it back, waiting for a
    // newline.
    terminal.Send("-1 < 0 Yes\r");
    std::string got;
    // The 11 bytes may come in several pieces, so reads are joined until all are there or one
    // brings no data.
    while (got.size() < 11 && port.Read(buffer, sizeof buffer, count, 2000) == TPortRead::Data) {
        got.append(buffer, count);
    }
    EXPECT_EQ(got, "-1 < 0 Yes\r");
    terminal.Close();
    // Closing the master side hangs up the terminal, which must be told apart from mere silence,
    // reported as Timeout above.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, count, 2000), TPortRead::HungUp);
}

TEST(SerialPortPosixOnly, WhatCannotBeAPortIsRefusedWithTheReason) {
    const TTempFolder folder;
    WriteFileBytes(folder / "capture.log", "x");
    // An ordinary file opens without error, so the refusal has to come from a check that it is a
    // terminal.
    TSerialPort file = TSerialPort::Open(folder / "capture.log", 9600);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Reason(), "not a serial port or terminal");
    TSerialPort missing = TSerialPort::Open(folder / "ttyUSB9", 9600);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Reason(), "No such file or directory");
    TPseudoTerminal terminal;
    // The terminal itself is a valid one, so only the rate can be the cause: termios takes rates
    // from a fixed set of constants, and 12345 is not among them.
    TSerialPort odd = TSerialPort::Open(terminal.Name(), 12345);
    EXPECT_FALSE(odd.IsOpen());
    EXPECT_EQ(odd.Reason(), "the system sets no rate of 12345 baud on a port");
}

#endif

} // namespace
