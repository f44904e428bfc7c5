#include "runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "baseline.h"
#include "campaign.h"
#include "check_files.h"
#include "child_log.h"
#include "command_template.h"
#include "errors.h"
#include "message_text.h"
#include "output_file.h"
#include "output_rules.h"
#include "platform_files.h"
#include "platform_input.h"
#include "platform_interrupt.h"
#include "platform_places.h"
#include "platform_process.h"
#include "platform_serial.h"
#include "report_printer.h"
#include "run_program.h"
#include "simulator.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int PollMs = 100; // how long a wait goes before it looks at the interrupt and the budget again

// The simulator runs far faster than the devices it models; a run that takes longer than this much wall time
// plus a second for every million cycles of its budget has stopped making progress.
constexpr double SimulatorWallSeconds = 60;
constexpr double SimulatorCyclesPerSecond = 1e6;

enum class TOutcome { Passed, Failed, NotCompiled, NotRun, Unreadable, NotStarted };

// Why the reading of a device's output ended.
enum class TDeviceEnd { AllReported, Budget, OutputEnded, HungUp, ReadFailed, WallTime, Interrupted };

struct TProgramRun {
    std::string Path;
    std::unique_ptr<TRunProgram> Loaded;
    std::string Device;
    const TSimulatedDevice* Simulated = nullptr;
    uint32_t ClockHz = 0;
    uint32_t Baud = 0;
    double BudgetSeconds = 0;
    TExpandedCommand CompileCommand; // with its values, checked before anything runs
    TExpandedCommand UploadCommand;

    TOutcome Outcome = TOutcome::NotStarted;
    double Seconds = 0; // wall time from its compile's start to its end
    std::unique_ptr<TCheckRun> Check;
    std::string Text;          // printed when it ends: its failures, then its line
    std::string SimulatorSaid; // its first error and where its output is kept, for its line

    std::string RerunName;     // its rerun program's file name in the rerun folder
    size_t RerunBlocks = 0;    // the blocks of the rerun program this run wrote, if it wrote one
    bool RerunRemoved = false; // an earlier run's rerun program of it is gone (it passes now)
};

// A file beside the program: its name with the extension replaced by `extension` (".compile.log").
std::string BesideProgram(const std::string& path, std::string_view extension) {
    return WithoutExtension(path) + std::string(extension);
}

bool CommandUses(const std::optional<std::string>& command, std::string_view placeholder) {
    return command && UsesPlaceholder(*command, placeholder);
}

constexpr std::string_view DeviceNameWords = "letters and digits, such as 16F877 or PIC18F452";

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// "300 s", "2.5 s": a time limit as the user gave it.
std::string LimitText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// A user's command (the compiler's or the programmer's) as it runs: what it prints read into a bounded log as
// it arrives, and its time measured against its limit.
class TUserCommand {
public:
    enum class TState { Running, Ended, TooLong };

    TUserCommand(TChildProcess child, double limitSeconds)
        : child_(std::move(child)),
          deadline_(TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                        std::chrono::duration<double>(limitSeconds))) {}

    // Reads what it printed, waiting up to `timeoutMs` for something to happen. Ended: it has ended (and with
    // it all it started), and all it printed is in the log.
    TState Pump(int timeoutMs) {
        char buffer[16384];
        for (int piece = 0; outputOpen_ && piece < 64; ++piece) {
            size_t count = 0;
            const TChildRead read =
                child_.ReadOutput(buffer, sizeof buffer, count, piece == 0 ? timeoutMs : 0);
            if (read == TChildRead::Data) {
                log_.Feed({buffer, count});
            } else {
                outputOpen_ = read != TChildRead::End;
                break;
            }
        }
        if (child_.Wait(outputOpen_ ? 0 : timeoutMs)) {
            Drain();
            return TState::Ended;
        }
        return TClock::now() >= deadline_ ? TState::TooLong : TState::Running;
    }

    // Ends it, and all it started, keeping what it had printed.
    void Kill() {
        child_.Kill();
        Drain();
    }
    const TChildProcess& Child() const { return child_; }
    // What it printed, as its log keeps it.
    std::string Output() const { return log_.Text(); }

    // Keeps the log at `path`: " (its output: PATH)" for the message, or why it could not be kept.
    std::string Keep(const std::string& path) const {
        try {
            TOutputFile file(path);
            file.Write(log_.Text());
            file.Commit();
        } catch (const TUserError& error) {
            return " (its output could not be kept: " + std::string(error.what()) + ")";
        }
        return " (its output: " + path + ")";
    }

private:
    // Once it has ended, nothing it started is left to write: what is still in the pipe comes at once. (A
    // descendant that the system could not tell apart may still hold it open: it is not waited for long.)
    void Drain() {
        char buffer[16384];
        const auto drainEnd = TClock::now() + std::chrono::seconds(2);
        while (outputOpen_ && TClock::now() < drainEnd) {
            size_t count = 0;
            const TChildRead read = child_.ReadOutput(buffer, sizeof buffer, count, PollMs);
            if (read == TChildRead::Data) {
                log_.Feed({buffer, count});
            }
            outputOpen_ = read != TChildRead::End;
        }
    }

    TChildProcess child_;
    TClock::time_point deadline_;
    TChildLog log_;
    bool outputOpen_ = true;
};

// When to stop reading a program's output once every block has its verdict: a program may yet start again
// (a device that resets after its last block), which is seen if its first result comes within a step of
// the simulator's device time (two steps' ends after the last verdict), or within SettleSeconds of wall time
// on a device. A program that started again is done at once: nothing after it is judged.
constexpr double SettleSeconds = 0.5;

class TSettle {
public:
    // After a piece of output went to `check`; `tick`: a step of device time ended after it.
    void Look(const TCheckRun& check, bool tick) {
        if (check.RestartedAfter() > 0) {
            done_ = true;
            return;
        }
        if (check.AllReported() && !ticksSince_) {
            ticksSince_ = 0;
        }
        if (tick && ticksSince_ && ++*ticksSince_ >= 2) {
            done_ = true;
        }
    }
    bool Done() const { return done_; }

private:
    std::optional<unsigned> ticksSince_;
    bool done_ = false;
};

// Lines of what a device sends, handed to the check as they arrive, and the bytes kept for the capture log.
class TDeviceReader {
public:
    explicit TDeviceReader(TCheckRun& check) : check_(check) {}

    void Feed(std::string_view bytes) {
        if (capture_.size() < MaxCaptureLog) {
            capture_.append(bytes.substr(0, MaxCaptureLog - capture_.size()));
        }
        lines_.Feed(bytes, [&](std::string_view line, size_t number) { check_.Line(line, number); });
    }
    void Finish() {
        lines_.Finish([&](std::string_view line, size_t number) { check_.Line(line, number); });
    }
    bool AllReported() const { return check_.AllReported(); }
    const TCheckRun& Check() const { return check_; }
    const std::string& Capture() const { return capture_; }

private:
    TCheckRun& check_;
    TLineSplitter lines_;
    std::string capture_;
};

class TRunner {
public:
    explicit TRunner(const TRunnerOptions& options) : options_(options) {}

    int Run();

private:
    void Load();
    void Resolve(TProgramRun& program) const;
    void Work();
    void RunOne(TProgramRun& program);
    TChildProcess StartUserCommand(TProgramRun& program, const TExpandedCommand& command, TOutcome outcome);
    bool Compile(TProgramRun& program, const std::string& hex);
    TDeviceEnd Simulate(TProgramRun& program, const std::string& hex, TDeviceReader& reader);
    TDeviceEnd Upload(TProgramRun& program, TDeviceReader& reader);
    void NotRun(TProgramRun& program, TOutcome outcome, const std::string& why);
    void CommandMissing(TProgramRun& program, TOutcome outcome, const std::string& message);
    bool NotFound(TProgramRun& program, const TUserCommand& command, TOutcome outcome);
    void CheckPortOpens() const;
    void NotStarted(TProgramRun& program) const;
    void Finished(TProgramRun& program);
    void CheckSimulatorStarts() const;
    void CheckFiles();
    void CheckRerunFolder(TFileRoles& roles);
    void WriteRerunManifest();
    std::string Summary() const;
    int ExitCodeOf(const TReportRecord& record) const;
    // The one stop path: an error met by a worker or an output stops the run (every child is ended at its
    // next look) and is raised once the outputs that still work are written. An error outranks a closed pipe.
    void Fail(std::exception_ptr error);
    bool Stopping() const { return stopped_ || TInterruptWatch::Requested(); }
    // Why a program was cut short: "interrupted", or the run stopped by a failed output.
    std::string StopWhy() const;

    const TRunnerOptions& options_;
    std::vector<TProgramRun> programs_;
    std::atomic<size_t> next_{0};
    std::mutex printing_;
    std::unique_ptr<TReportPrinter> printer_;
    size_t done_ = 0;
    size_t notPassed_ = 0;
    size_t rerunWritten_ = 0;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> commandMissing_{false};          // stopped because a user's command was not found
    std::exception_ptr failure_;                       // guarded by printing_
    std::map<std::string, TManifestRow> campaignRows_; // the campaign's rows, by file name
    std::vector<TManifestRow> rerunRows_;              // the rerun folder's manifest as it was
    std::set<std::string> rerunOwned_;                 // the rerun programs that manifest lists
    std::vector<std::string> rerunNames_;              // the rerun programs' names, a program's each
};

bool IsClosedPipe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TClosedPipe&) {
        return true;
    } catch (...) {
        return false;
    }
}

void TRunner::Fail(std::exception_ptr error) {
    {
        const std::lock_guard<std::mutex> lock(printing_);
        if (!failure_ || (IsClosedPipe(failure_) && !IsClosedPipe(error))) {
            failure_ = error;
        }
    }
    stopped_ = true;
}

std::string TRunner::StopWhy() const {
    return TInterruptWatch::Requested() || !stopped_ ? "interrupted"
           : commandMissing_                         ? "the run stopped"
                                                     : "stopped (an output of the run failed)";
}

// A user's command that the shell could not find, or that could not be started, fails every program alike:
// the run stops at once and says so once, as its error. The program keeps the words for its reports.
void TRunner::CommandMissing(TProgramRun& program, TOutcome outcome, const std::string& message) {
    program.Outcome = outcome;
    if (!program.Check) {
        program.Check = std::make_unique<TCheckRun>(&program.Loaded->Program, [](const std::string&) {});
    }
    program.Check->SetError((outcome == TOutcome::NotCompiled ? "not compiled: " : "not run: ") + message);
    commandMissing_ = true;
    Fail(std::make_exception_ptr(TUserError(message)));
}

void TRunner::Load() {
    for (const auto& path : options_.Programs) {
        TProgramRun program;
        program.Path = path;
        if (!rerunNames_.empty()) {
            program.RerunName = rerunNames_[programs_.size()];
        }
        try {
            program.Loaded = std::make_unique<TRunProgram>(LoadRunProgram(path));
        } catch (const TUserError& error) {
            program.Outcome = TOutcome::Unreadable;
            program.Text = error.what();
        }
        if (program.Loaded) {
            Resolve(program);
        }
        programs_.push_back(std::move(program));
    }
}

// "device, clock (Declare Xtal) or baud rate" (`what`), or "--device NAME, --clock HZ and --baud N".
std::string MissingList(const std::vector<std::pair<std::string, std::string>>& missing, bool what) {
    std::string list;
    for (size_t i = 0; i < missing.size(); ++i) {
        list += (i == 0                   ? ""
                 : i + 1 < missing.size() ? ", "
                 : what                   ? " or "
                                          : " and ") +
                (what ? missing[i].first : missing[i].second);
    }
    return list;
}

// The device, clock and baud rate of a program: the options' where given, else its header's. What the run
// cannot do without is refused before anything runs.
void TRunner::Resolve(TProgramRun& program) const {
    const TProgramHeader& header = program.Loaded->Header;
    // What the program declares none of, named together: what it is, and the option that gives it.
    std::vector<std::pair<std::string, std::string>> missing;
    program.Device = options_.Device.value_or(header.Device.value_or(""));
    const bool needsDevice = options_.Simulate || CommandUses(options_.Compile, "device") ||
                             CommandUses(options_.Upload, "device");
    if (needsDevice && program.Device.empty()) {
        missing.emplace_back("device", "--device NAME");
    }
    if (!options_.Device && !program.Device.empty() && !IsDeviceName(program.Device)) {
        throw TUserError(EscapeControlCharacters(program.Path) +
                         ": its header's \"Device = " + ShownValue(program.Device) +
                         "\" is not a device name (" + std::string(DeviceNameWords) + ")");
    }
    const bool needsClock =
        options_.Simulate || CommandUses(options_.Compile, "clock") || CommandUses(options_.Upload, "clock");
    if (const auto clock = options_.ClockHz ? options_.ClockHz : header.ClockHz; clock && *clock > 0) {
        program.ClockHz = *clock;
    } else if (needsClock) {
        missing.emplace_back("clock (Declare Xtal)", "--clock HZ");
    }
    if (const auto baud = options_.Baud ? options_.Baud : header.Baud) {
        program.Baud = *baud;
    } else {
        missing.emplace_back("baud rate", "--baud N");
    }
    if (!missing.empty()) {
        throw TUserError(EscapeControlCharacters(program.Path) + " declares no " +
                         MissingList(missing, true) + " (a Halvern program declares none): give " +
                         MissingList(missing, false));
    }
    if (program.Baud == 0) {
        throw TUserError(EscapeControlCharacters(program.Path) + ": a baud rate of 0 sends nothing");
    }
    if (options_.Simulate) {
        program.Simulated = FindSimulatedDevice(program.Device);
        if (program.Simulated == nullptr) {
            throw TUserError(EscapeControlCharacters(program.Path) + ": " +
                             UnmodelledDeviceMessage(EscapeControlCharacters(program.Device)));
        }
    }
    const double expected = static_cast<double>(ExpectedCaptureSize(program.Loaded->Program));
    program.BudgetSeconds = options_.TimeoutSeconds.value_or(2 * expected * 10 / program.Baud + 2);

    // The commands with this program's values, so that a value that cannot be handed over safely stops the
    // run once, before anything runs, rather than failing every program alike.
    const TCommandValues values{AbsolutePath(program.Path), AbsolutePath(HexPathOf(program.Path)),
                                program.Device, program.ClockHz > 0 ? std::to_string(program.ClockHz) : "",
                                std::to_string(program.Baud)};
    try {
        if (options_.Compile) {
            program.CompileCommand = ExpandCommand(*options_.Compile, values);
        }
        if (options_.Upload) {
            program.UploadCommand = ExpandCommand(*options_.Upload, values);
        }
    } catch (const TUserError& error) {
        throw TUserError(EscapeControlCharacters(program.Path) + ": " + error.what());
    }
}

// A simulator that cannot be started would fail every program alike: say so once, before anything runs.
void TRunner::CheckSimulatorStarts() const {
    TChildSetup setup;
    setup.CaptureOutput = true;
    TChildProcess probe = TChildProcess::Start(options_.Simulator, {"-v"}, setup);
    if (!probe.Started()) {
        throw TUserError("the simulator cannot be started (" + EscapeControlCharacters(probe.Reason()) +
                         "): install gpsim, or name it with --gpsim PATH");
    }
    if (!probe.Wait(10000)) {
        probe.Kill();
    }
}

// A port that does not exist or cannot be opened would fail every program alike: say so once, before
// anything is compiled. (It is opened again, and set up, for each program.)
void TRunner::CheckPortOpens() const {
    uint32_t baud = 9600;
    for (const auto& program : programs_) {
        if (program.Loaded) {
            baud = program.Baud;
            break;
        }
    }
    const TSerialPort port = TSerialPort::Open(*options_.Port, baud);
    if (!port.IsOpen()) {
        throw TUserError("Unable to open " + ShownValue(*options_.Port) + ": " + port.Reason());
    }
}

// A program the run ended before: its check holds its blocks (when it could be read), none of them run.
void TRunner::NotStarted(TProgramRun& program) const {
    program.Outcome = TOutcome::NotStarted;
    program.Check = std::make_unique<TCheckRun>(program.Loaded ? &program.Loaded->Program : nullptr,
                                                [](const std::string&) {});
    program.Check->BeginCapture(program.Path);
    const std::string why = StopWhy();
    program.Check->SetNotStarted(why == "interrupted" ? "not started: the run was interrupted first"
                                 : commandMissing_    ? "not started: the run stopped first"
                                                      : "not started: the run was " + why + " first");
}

void TRunner::NotRun(TProgramRun& program, TOutcome outcome, const std::string& why) {
    program.Outcome = outcome;
    if (!program.Check) {
        program.Check = std::make_unique<TCheckRun>(&program.Loaded->Program, [](const std::string&) {});
    }
    program.Check->SetError(why);
    program.Text += EscapeControlCharacters(program.Path) + ": " + EscapeControlCharacters(why) + "\n";
}

// The user's command line (the compiler's or the programmer's) with the program's placeholders filled in,
// started through the shell in the program's folder, both its output streams to a pipe that the runner reads.
// When it does not start, the run stops (CommandMissing), and the child returned has not started.
TChildProcess TRunner::StartUserCommand(TProgramRun& program, const TExpandedCommand& command,
                                        TOutcome outcome) {
    const std::string what = outcome == TOutcome::NotCompiled ? "the compile command" : "the upload command";
    TChildSetup setup;
    setup.Folder = FolderOf(AbsolutePath(program.Path));
    setup.CaptureOutput = true;
    setup.ErrorsWithOutput = true;
    setup.Environment = command.Environment;
    TChildProcess child = TChildProcess::StartShell(command.CommandLine, setup);
    if (!child.Started()) {
        CommandMissing(program, outcome, what + " could not be started: " + child.Reason());
    }
    return child;
}

// Whether the shell could not find the program of the command that ended: then the run stops.
bool TRunner::NotFound(TProgramRun& program, const TUserCommand& command, TOutcome outcome) {
    const std::string& line = outcome == TOutcome::NotCompiled ? *options_.Compile : *options_.Upload;
    const auto name = CommandNotFound(command.Child().ExitCode(), command.Output(), line);
    if (name) {
        CommandMissing(program, outcome,
                       std::string(outcome == TOutcome::NotCompiled ? "the compile" : "the upload") +
                           " command was not found: " + EscapeControlCharacters(*name));
    }
    return name.has_value();
}

bool TRunner::Compile(TProgramRun& program, const std::string& hex) {
    const std::string log = BesideProgram(program.Path, ".compile.log");
    if (!RemoveFile(hex)) {
        NotRun(program, TOutcome::NotCompiled,
               "not compiled: the old " + hex + " cannot be removed: " + LastSystemError().Reason);
        return false;
    }
    TChildProcess started = StartUserCommand(program, program.CompileCommand, TOutcome::NotCompiled);
    if (!started.Started()) {
        return false;
    }
    TUserCommand command(std::move(started), options_.CompileTimeoutSeconds);
    for (TUserCommand::TState state; (state = command.Pump(PollMs)) != TUserCommand::TState::Ended;) {
        if (state == TUserCommand::TState::TooLong) {
            command.Kill();
            NotRun(program, TOutcome::NotCompiled,
                   "not compiled: the compile command took more than " +
                       LimitText(options_.CompileTimeoutSeconds) + command.Keep(log));
            return false;
        }
        if (Stopping()) {
            command.Kill();
            command.Keep(log);
            NotRun(program, TOutcome::NotCompiled, "not compiled: " + StopWhy());
            return false;
        }
    }
    if (NotFound(program, command, TOutcome::NotCompiled)) {
        return false;
    }
    if (command.Child().ExitCode() != 0) {
        NotRun(program, TOutcome::NotCompiled,
               "not compiled: the compile command ended with " + command.Child().HowItEnded() +
                   command.Keep(log));
        return false;
    }
    if (PathKind(hex) != TPathKind::File) {
        NotRun(program, TOutcome::NotCompiled,
               "not compiled: the compile command left no " + hex + command.Keep(log));
        return false;
    }
    RemoveFile(log);
    return true;
}

TDeviceEnd TRunner::Simulate(TProgramRun& program, const std::string& hex, TDeviceReader& reader) {
    const uint64_t cycles = CyclesIn(program.BudgetSeconds, program.ClockHz);
    TChildSetup setup;
    // The hex by its name in its own folder: the simulator reads a path through its own command parser, which
    // takes neither a long one (over about 256 characters) nor odd characters.
    setup.Folder = FolderOf(AbsolutePath(hex));
    setup.CaptureOutput = true;
    setup.Input = SimulatorScript(*program.Simulated, program.ClockHz, program.Baud, cycles);
    TChildProcess child = TChildProcess::Start(
        options_.Simulator, SimulatorArguments(*program.Simulated, FileNameOf(hex)), setup);
    if (!child.Started()) {
        NotRun(program, TOutcome::NotRun, "not run: the simulator did not start: " + child.Reason());
        return TDeviceEnd::OutputEnded;
    }
    const auto wallLimit = std::chrono::duration<double>(SimulatorWallSeconds + static_cast<double>(cycles) /
                                                                                    SimulatorCyclesPerSecond);
    const auto start = TClock::now();
    TSimulatorConsole console;
    TChildLog output; // all it printed, for NAME.sim.log
    TDeviceEnd end = TDeviceEnd::OutputEnded;
    bool simulatorEnded = false;
    char buffer[16384];
    std::string bytes;
    std::vector<size_t> tickEnds;
    TSettle settle;
    for (;;) {
        size_t count = 0;
        const TChildRead read = child.ReadOutput(buffer, sizeof buffer, count, PollMs);
        if (read == TChildRead::Data) {
            bytes.clear();
            output.Feed({buffer, count});
            tickEnds.clear();
            std::optional<size_t> halted;
            console.Feed({buffer, count}, bytes, &tickEnds, &halted);
            // The bytes go to the check a step of device time at a time, so that where the reading stops
            // depends on the program alone, never on how its output was cut into pieces. An error halts the
            // simulator where it is said: what it sends after that (its next step runs it on) is not read.
            const size_t limit = halted ? *halted : bytes.size();
            size_t from = 0;
            for (size_t step = 0; step <= tickEnds.size() && !settle.Done() && from < limit; ++step) {
                const size_t to = std::min(step < tickEnds.size() ? tickEnds[step] : bytes.size(), limit);
                reader.Feed(std::string_view(bytes).substr(from, to - from));
                from = to;
                settle.Look(reader.Check(), step < tickEnds.size());
            }
            if (settle.Done()) {
                end = TDeviceEnd::AllReported;
                break;
            }
            if (halted) {
                break; // the simulator stopped before its budget ran out
            }
            if (console.Ran() && !console.LoadError().empty()) {
                break; // it runs on without a program: nothing will come
            }
        } else if (read == TChildRead::End) {
            end = console.BudgetRanOut() ? TDeviceEnd::Budget : TDeviceEnd::OutputEnded;
            break;
        } else if (Stopping()) {
            end = TDeviceEnd::Interrupted;
            break;
        } else if (!simulatorEnded && child.Wait(0)) {
            // Whatever it started, which could hold its output open, has ended with it: the end comes next.
            simulatorEnded = true;
        } else if (TClock::now() - start > wallLimit) {
            end = TDeviceEnd::WallTime;
            break;
        }
    }
    child.Kill(); // at its end already, or no longer needed
    reader.Finish();
    // What it printed is kept when it could not load the hex, stopped before its budget or printed an error.
    const std::string log = BesideProgram(program.Path, ".sim.log");
    const std::string error = console.FirstError();
    std::string kept;
    if (!console.LoadError().empty() || !error.empty() || end == TDeviceEnd::OutputEnded ||
        end == TDeviceEnd::WallTime) {
        try {
            TOutputFile file(log);
            file.Write(output.Text());
            file.Commit();
            kept = " (its output: " + log + ")";
        } catch (const TUserError& failure) {
            kept = " (its output could not be kept: " + std::string(failure.what()) + ")";
        }
    } else {
        RemoveFile(log);
    }
    if (end == TDeviceEnd::Interrupted) {
        return end;
    }
    if (!console.LoadError().empty()) {
        NotRun(program, TOutcome::NotRun,
               "not run: the simulator could not load " + FileNameOf(hex) + ": " + console.LoadError() +
                   kept);
    } else if (!console.Ran() && program.Check->Counts().Results == 0) {
        NotRun(program, TOutcome::NotRun,
               "not run: the simulator did not run it" +
                   (error.empty() ? std::string(" (it printed no error)") : ": " + error) + kept);
    } else if (!error.empty() || !kept.empty()) {
        program.SimulatorSaid = (error.empty() ? "" : "the simulator said \"" + error + "\"") + kept;
    }
    return end;
}

TDeviceEnd TRunner::Upload(TProgramRun& program, TDeviceReader& reader) {
    // The port is set up before the device is programmed, so that nothing it sends at its start is lost.
    TSerialPort port = TSerialPort::Open(*options_.Port, program.Baud);
    if (!port.IsOpen()) {
        NotRun(program, TOutcome::NotRun, "not run: Unable to open " + *options_.Port + ": " + port.Reason());
        return TDeviceEnd::OutputEnded;
    }
    const std::string log = BesideProgram(program.Path, ".upload.log");
    TChildProcess started = StartUserCommand(program, program.UploadCommand, TOutcome::NotRun);
    if (!started.Started()) {
        return TDeviceEnd::OutputEnded;
    }
    TUserCommand command(std::move(started), options_.UploadTimeoutSeconds);
    char buffer[4096];
    std::string failure;
    bool portOpen = true;
    const auto readPort = [&](int timeoutMs) {
        size_t count = 0;
        switch (port.Read(buffer, sizeof buffer, count, timeoutMs)) {
        case TPortRead::Data:
            reader.Feed({buffer, count});
            return std::optional<TDeviceEnd>();
        case TPortRead::Timeout:
            return std::optional<TDeviceEnd>();
        case TPortRead::HungUp:
            return std::optional<TDeviceEnd>(TDeviceEnd::HungUp);
        case TPortRead::Failed:
            failure = port.Reason();
            return std::optional<TDeviceEnd>(TDeviceEnd::ReadFailed);
        }
        return std::optional<TDeviceEnd>();
    };
    // What the device sends while the programmer finishes is read (and checked) already.
    std::optional<TDeviceEnd> ended;
    for (TUserCommand::TState state;
         (state = command.Pump(portOpen ? 0 : PollMs)) != TUserCommand::TState::Ended;) {
        if (state == TUserCommand::TState::TooLong) {
            command.Kill();
            NotRun(program, TOutcome::NotRun,
                   "not run: the upload command took more than " + LimitText(options_.UploadTimeoutSeconds) +
                       command.Keep(log));
            return TDeviceEnd::OutputEnded;
        }
        if (Stopping()) {
            command.Kill();
            command.Keep(log);
            NotRun(program, TOutcome::NotRun, "not run: " + StopWhy() + " while the upload command ran");
            return TDeviceEnd::Interrupted;
        }
        if (portOpen) {
            if (const auto end = readPort(PollMs); end) {
                ended = end;
                portOpen = false;
            }
        }
    }
    if (NotFound(program, command, TOutcome::NotRun)) {
        return TDeviceEnd::OutputEnded;
    }
    if (command.Child().ExitCode() != 0) {
        NotRun(program, TOutcome::NotRun,
               "not run: the upload command ended with " + command.Child().HowItEnded() + command.Keep(log));
        return TDeviceEnd::OutputEnded;
    }
    RemoveFile(log);
    auto deadline = TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                        std::chrono::duration<double>(program.BudgetSeconds));
    // Once every block has its verdict, the port is read SettleSeconds longer (within the budget), to see
    // whether the program starts again.
    std::optional<TClock::time_point> settleEnd;
    while (!ended && reader.Check().RestartedAfter() == 0) {
        if (reader.AllReported() && !settleEnd) {
            settleEnd = std::min(deadline, TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                                               std::chrono::duration<double>(SettleSeconds)));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(settleEnd.value_or(deadline) -
                                                                                TClock::now())
                              .count();
        if (left <= 0 && settleEnd) {
            break;
        }
        if (left <= 0) {
            ended = TDeviceEnd::Budget;
        } else if (Stopping()) {
            ended = TDeviceEnd::Interrupted;
        } else {
            ended = readPort(static_cast<int>(std::min<long long>(left, PollMs)));
        }
    }
    reader.Finish();
    if (ended == TDeviceEnd::ReadFailed) {
        program.Text += "reading " + EscapeControlCharacters(*options_.Port) + " failed: " + failure + "\n";
    }
    return ended.value_or(TDeviceEnd::AllReported);
}

std::string EndNote(TDeviceEnd end, const TProgramRun& program, const TRunnerOptions& options) {
    switch (end) {
    case TDeviceEnd::AllReported:
        return "";
    case TDeviceEnd::Budget:
        return "its budget of " + Seconds(program.BudgetSeconds) +
               (options.Simulate ? " of device time" : "") + " ran out";
    case TDeviceEnd::OutputEnded:
        return "the simulator stopped before its budget ran out";
    case TDeviceEnd::HungUp:
        return "the port hung up";
    case TDeviceEnd::ReadFailed:
        return "the port could not be read";
    case TDeviceEnd::WallTime:
        return "the simulator made no progress for too long";
    case TDeviceEnd::Interrupted:
        return "interrupted";
    }
    return "";
}

void TRunner::RunOne(TProgramRun& program) {
    if (program.Outcome == TOutcome::Unreadable) {
        program.Text = EscapeControlCharacters(program.Path) + ": not run: " + program.Text + "\n";
        program.Check = std::make_unique<TCheckRun>(nullptr, [](const std::string&) {});
        program.Check->BeginCapture(program.Path);
        program.Check->SetError("not run: the program cannot be read");
        return;
    }
    const std::string hex = HexPathOf(program.Path);
    if (options_.Compile && !Compile(program, hex)) {
        return;
    }
    if (!options_.Compile && PathKind(hex) != TPathKind::File) {
        NotRun(program, TOutcome::NotRun,
               "not run: there is no " + hex + " (give --compile COMMAND to make it)");
        return;
    }
    const std::string captureLog = BesideProgram(program.Path, ".capture.log");
    program.Check = std::make_unique<TCheckRun>(&program.Loaded->Program,
                                                [&](const std::string& line) { program.Text += line; });
    program.Check->BeginCapture(captureLog);
    TDeviceReader reader(*program.Check);
    const TDeviceEnd end = options_.Simulate ? Simulate(program, hex, reader) : Upload(program, reader);
    if (program.Outcome == TOutcome::NotRun) {
        return;
    }
    // A program cut short (an interrupt, a port that hung up or failed) before all its blocks reported did
    // not run to its end: its blocks without a report are errors, never failures.
    const bool cutShort =
        (end == TDeviceEnd::Interrupted || end == TDeviceEnd::HungUp || end == TDeviceEnd::ReadFailed) &&
        program.Check->Missing() > 0 && program.Check->RestartedAfter() == 0;
    if (cutShort) {
        program.Check->CutShort(EndNote(end, program, options_));
    } else {
        program.Check->End();
    }
    const TCheckRun& check = *program.Check;
    program.Outcome = cutShort                ? TOutcome::NotRun
                      : check.ExitCode() == 0 ? TOutcome::Passed
                                              : TOutcome::Failed;
    std::string line = ProgramLine(EscapeControlCharacters(program.Path), check,
                                   check.RestartedAfter() > 0        ? check.RestartText()
                                   : check.Missing() > 0 || cutShort ? EndNote(end, program, options_)
                                                                     : "");
    if (!program.SimulatorSaid.empty()) {
        line += "; " + EscapeControlCharacters(program.SimulatorSaid);
    }
    if (program.Outcome == TOutcome::Passed && check.Notes().empty()) {
        RemoveFile(captureLog);
    } else {
        try {
            TOutputFile log(captureLog);
            log.Write(reader.Capture());
            log.Commit();
        } catch (const TUserError& error) {
            line += "; " + std::string(error.what());
        }
    }
    program.Text += line + "\n";
}

void TRunner::Finished(TProgramRun& program) {
    std::string rerun;
    if (options_.RerunFolder && program.Loaded) {
        const std::string path = JoinPath(*options_.RerunFolder, program.RerunName);
        // Only a rerun program the folder's manifest lists is removed: nothing else there is the run's.
        const bool owned = rerunOwned_.count(program.RerunName) > 0;
        if (program.Outcome == TOutcome::Failed) {
            try {
                // Results out of place alone leave no block to run again.
                program.RerunBlocks = WriteRerunProgram(program.Path, *program.Check, path);
                if (program.RerunBlocks > 0) {
                    rerun = path;
                } else if (owned) {
                    program.RerunRemoved = RemoveFile(path);
                }
            } catch (const TUserError& error) {
                program.Text += EscapeControlCharacters(program.Path) + ": " + error.what() + "\n";
            }
        } else if (program.Outcome == TOutcome::Passed && owned) {
            program.RerunRemoved = RemoveFile(path); // an earlier run's rerun of a program that passes now
        }
    }
    const std::lock_guard<std::mutex> lock(printing_);
    ++done_;
    notPassed_ += program.Outcome == TOutcome::Passed ? 0 : 1;
    rerunWritten_ += rerun.empty() ? 0 : 1;
    printer_->Print(program.Text);
    printer_->Progress().Runs(done_, programs_.size(), notPassed_);
}

void TRunner::Work() {
    for (;;) {
        const size_t index = next_++;
        if (index >= programs_.size() || Stopping()) {
            return;
        }
        TProgramRun& program = programs_[index];
        const auto start = TClock::now();
        RunOne(program);
        program.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
        program.Check->SetSeconds(program.Seconds);
        Finished(program);
    }
}

std::string TRunner::Summary() const {
    size_t counts[6] = {};
    TRunTally tally;
    for (const auto& program : programs_) {
        ++counts[static_cast<size_t>(program.Outcome)];
        if (program.Check && program.Check->Error().empty()) {
            tally.Add(*program.Check);
        }
    }
    const auto count = [&](TOutcome outcome) { return counts[static_cast<size_t>(outcome)]; };
    // A campaign's program split into parts is one program in several files, as its writing counted it.
    std::set<std::string> wholes;
    for (const auto& program : programs_) {
        const std::string name = FileNameOf(program.Path);
        const auto file = options_.Campaign ? ParseCampaignFileName(name) : std::nullopt;
        wholes.insert(file ? file->Whole().Name() : program.Path);
    }
    std::string summary = ProgramsText(
        wholes.size(), programs_.size(),
        {{count(TOutcome::Passed), "passed"},
         {count(TOutcome::Failed), "failed"},
         {count(TOutcome::NotCompiled), "not compiled"},
         {count(TOutcome::NotRun) + count(TOutcome::Unreadable) + count(TOutcome::NotStarted), "not run"}});
    if (count(TOutcome::NotStarted) > 0) {
        summary += " (" + std::to_string(count(TOutcome::NotStarted)) + " after the " +
                   (StopWhy() == "interrupted" ? "interrupt" : "stop") + ")";
    }
    summary += "\n" + tally.ComparisonsLine();
    if (rerunWritten_ > 0) {
        summary += CountOf(rerunWritten_, "program", "programs") + " to run again written to " +
                   EscapeControlCharacters(*options_.RerunFolder) + "\n";
    }
    return summary;
}

// The run's files, looked at before anything is read or written: the report and the rerun programs (and the
// rerun folder's manifest) may be none of the files the run reads or writes, nor each other; the rerun
// programs may not go into the campaign's or a program's own folder, where each would take the place of the
// program it runs again (and a program that passes would lose its file with its old rerun program).
void TRunner::CheckFiles() {
    TFileRoles roles;
    if (options_.Campaign) {
        roles.Input("the campaign's manifest", JoinPath(*options_.Campaign, ManifestName));
    }
    for (const auto& program : options_.Programs) {
        roles.Input("the program", program);
        roles.Input("the hex file", HexPathOf(program));
        if (options_.Compile) {
            roles.Input("the compile log", BesideProgram(program, ".compile.log"));
        }
        if (options_.Upload) {
            roles.Input("the upload log", BesideProgram(program, ".upload.log"));
        }
        roles.Input("the capture log", BesideProgram(program, ".capture.log"));
        if (options_.Simulate) {
            roles.Input("the simulator's log", BesideProgram(program, ".sim.log"));
        }
    }
    if (options_.Report) {
        roles.Output("--report", *options_.Report);
    }
    if (options_.Junit) {
        roles.Output("--junit", *options_.Junit);
    }
    if (options_.RerunFolder) {
        CheckRerunFolder(roles);
    }
    roles.Check();
}

void TRunner::CheckRerunFolder(TFileRoles& roles) {
    const std::string& folder = *options_.RerunFolder;
    rerunNames_ = RerunFileNames(options_.Programs);
    const std::optional<TFileIdentity> rerunFolder = FileIdentity(folder);
    if (!rerunFolder || !rerunFolder->MissingName.empty()) {
        return; // a folder made by this run holds no file of the run
    }
    if (options_.Campaign && FileIdentity(*options_.Campaign) == rerunFolder) {
        throw TUserError("--rerun-dir " + ShownValue(folder) + " is the campaign folder " +
                         ShownValue(*options_.Campaign) +
                         ": its rerun programs would take its programs' places");
    }
    for (const auto& program : options_.Programs) {
        if (FileIdentity(FolderOf(program)) == rerunFolder) {
            throw TUserError("--rerun-dir " + ShownValue(folder) + " is the folder of " +
                             ShownValue(program) + ": its rerun program would take the program's place");
        }
    }
    // What the folder holds of earlier runs: the rerun programs its own manifest lists. Another manifest is
    // another campaign's, which the rerun folder's own would replace.
    const std::string manifestPath = JoinPath(folder, ManifestName);
    if (PathKind(manifestPath) != TPathKind::Missing) {
        const std::optional<std::string> manifest = ReadRegularFile(manifestPath);
        if (!manifest) {
            const std::string reason = ReadFailureReason(manifestPath);
            throw TUserError("Unable to read " + ShownValue(manifestPath) + ": " +
                             (reason.empty() ? "Not a regular file" : reason));
        }
        bool ours = true;
        ForEachManifestRow(*manifest, [&](const TManifestRow& row, size_t) {
            ours = ours && row.Result == ResultRerun;
            rerunRows_.push_back(row);
        });
        if (!ours || rerunRows_.empty()) {
            throw TUserError("--rerun-dir " + ShownValue(folder) + " holds the campaign " +
                             ShownValue(manifestPath) +
                             ", which its rerun programs' manifest would replace: give a folder of its own");
        }
        for (const auto& row : rerunRows_) {
            rerunOwned_.insert(row.File);
        }
    }
    for (const auto& name : rerunNames_) {
        const std::string path = JoinPath(folder, name);
        if (PathKind(path) != TPathKind::Missing && rerunOwned_.count(name) == 0) {
            throw TUserError("--rerun-dir " + ShownValue(folder) + " holds " + ShownValue(path) +
                             ", which is not a rerun program of it (its manifest.tsv does not list it): give "
                             "a folder of its own");
        }
        roles.Output("the rerun program", path);
    }
    roles.Output("the rerun folder's manifest", manifestPath);
}

// The rerun folder's manifest after the run: its earlier rows whose programs are still there and were not
// written again, then the rerun programs this run wrote; removed when it has none left to list.
void TRunner::WriteRerunManifest() {
    std::map<std::string, const TProgramRun*> touched;
    for (const auto& program : programs_) {
        if (program.RerunBlocks > 0 || program.RerunRemoved) {
            touched[program.RerunName] = &program;
        }
    }
    std::string text = ManifestHeader();
    size_t rows = 0;
    for (const auto& row : rerunRows_) {
        if (touched.count(row.File) == 0 &&
            PathKind(JoinPath(*options_.RerunFolder, row.File)) == TPathKind::File) {
            text += row.Line();
            ++rows;
        }
    }
    for (const auto& program : programs_) {
        if (program.RerunBlocks == 0) {
            continue;
        }
        TManifestRow row;
        if (const auto found = campaignRows_.find(FileNameOf(program.Path)); found != campaignRows_.end()) {
            row = found->second;
        }
        row.File = program.RerunName;
        row.Comparisons = std::to_string(program.RerunBlocks);
        row.Result = std::string(ResultRerun);
        row.Part = "1";
        row.Parts = "1";
        text += row.Line();
        ++rows;
    }
    const std::string path = JoinPath(*options_.RerunFolder, ManifestName);
    if (rows == 0) {
        if (!rerunRows_.empty()) {
            RemoveOldOutput(path);
        }
        return;
    }
    TOutputFile manifest(path);
    manifest.Write(text);
    manifest.Commit();
}

// The commands' placeholders and the device given for every program, before anything is read or run.
void CheckCommandsAndDevice(const TRunnerOptions& options) {
    for (const auto& [option, command] :
         {std::pair{"--compile", &options.Compile}, {"--upload", &options.Upload}}) {
        if (*command) {
            try {
                CheckPlaceholders(**command);
            } catch (const TUserError& error) {
                throw TUserError(std::string(option) + ": " + error.what());
            }
        }
    }
    if (options.Device && !IsDeviceName(*options.Device)) {
        throw TUserError("--device '" + ShownValue(*options.Device) + "' is not a device name (" +
                         std::string(DeviceNameWords) + ")");
    }
}

// Ends whatever the run's children left behind when the run ends, by any way out.
struct TLeftoversEnded {
    TLeftoversEnded() = default;
    TLeftoversEnded(const TLeftoversEnded&) = delete;
    TLeftoversEnded& operator=(const TLeftoversEnded&) = delete;
    ~TLeftoversEnded() { EndLeftoverProcesses(); }
};

int TRunner::Run() {
    const TLeftoversEnded leftovers;
    CheckCommandsAndDevice(options_);
    CheckFiles();
    Load();
    if (options_.Simulate) {
        CheckSimulatorStarts();
    }
    if (options_.Upload) {
        CheckPortOpens();
    }
    if (options_.RerunFolder && !MakeFolders(*options_.RerunFolder)) {
        throw TUserError("Unable to make the folder " + EscapeControlCharacters(*options_.RerunFolder) +
                         ": " + LastSystemError().Reason);
    }
    if (options_.RerunFolder && options_.Campaign) {
        // The campaign's rows, for the rerun programs' rows in the rerun folder's manifest.
        if (const auto manifest = ReadRegularFile(JoinPath(*options_.Campaign, ManifestName))) {
            ForEachManifestRow(
                *manifest, [&](const TManifestRow& row, size_t) { campaignRows_.emplace(row.File, row); });
        }
    }
    printer_ = std::make_unique<TReportPrinter>(options_.Format, options_.Report, options_.Junit);
    // Every step from here on leads to the end below, whatever fails: an exception that left a worker thread
    // or passed its join would end the program at once, its children still running and no report written.
    const auto step = [this](const auto& action) {
        try {
            action();
        } catch (...) {
            Fail(std::current_exception());
        }
    };
    TReportRecord record = options_.Origin;
    {
        // The watch lasts until the reports are written: on Windows a closing console waits for it.
        TInterruptWatch interrupts;
        const unsigned jobs = std::clamp<unsigned>(
            options_.Jobs, 1, std::max<unsigned>(1, static_cast<unsigned>(programs_.size())));
        std::atomic<unsigned> working{0};
        std::vector<std::thread> workers;
        step([&] {
            for (unsigned i = 0; i < jobs; ++i) {
                ++working;
                try {
                    workers.emplace_back([this, &working, &step] {
                        step([this] { Work(); });
                        --working;
                    });
                } catch (...) {
                    --working;
                    throw;
                }
            }
        });
        // The progress line keeps its time taken and left current while the programs run; a reader of
        // standard output that went away stops the run even while nothing is written (a slow compile).
        while (working > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (!stopped_ && StandardOutputReaderGone()) {
                Fail(std::make_exception_ptr(TClosedPipe()));
            }
            const std::lock_guard<std::mutex> lock(printing_);
            printer_->Progress().Runs(done_, programs_.size(), notPassed_);
        }
        for (auto& worker : workers) {
            worker.join();
        }
        step([&] {
            if (TInterruptWatch::Requested()) {
                printer_->Print("run interrupted: the programs not yet started were not run\n");
            } else if (stopped_) {
                printer_->Print("run stopped: the programs not yet started were not run\n");
            }
        });
        step([&] {
            // A program the run never came to is in every report: named in the text, skipped in the others.
            std::string notStarted;
            for (auto& program : programs_) {
                if (!program.Check) {
                    NotStarted(program);
                    notStarted +=
                        EscapeControlCharacters(program.Path) + ": " + program.Check->Error() + "\n";
                }
            }
            printer_->Print(notStarted);
        });
        step([&] { printer_->Print(Summary()); });
        std::vector<const TCheckRun*> runs;
        // The whole record (every block's key and texts, about 85 MB for a 1,572-program campaign) is made
        // only where it is written, drawn or classified: the text, TAP and JUnit reports read the runs
        // themselves.
        const bool recorded = options_.Format == TReportFormat::Json ||
                              options_.Format == TReportFormat::Html || options_.Baseline != nullptr;
        step([&] {
            for (const auto& program : programs_) {
                if (program.Check) {
                    runs.push_back(program.Check.get());
                }
                if (program.Check && recorded) {
                    TProgramRecord& added = record.Programs.emplace_back(
                        ProgramRecordOf(*program.Check, program.Path, ReadProgramComparison(program.Path)));
                    added.Seconds = program.Seconds;
                    added.Logs = LogsBeside(program.Path);
                }
            }
            if (options_.Baseline) {
                ClassifyAgainst(record, *options_.Baseline);
                printer_->Print(BaselineText(record));
            }
        });
        record.ExitCode = ExitCodeOf(record);
        step([&] { printer_->WriteFormatted(runs, recorded ? &record : nullptr, record.Command); });
        if (options_.RerunFolder) {
            step([&] { WriteRerunManifest(); });
        }
        step([&] { printer_->Commit(); });
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return record.ExitCode;
}

// 2 when a program could not be read; else 0 when every program passed (with a baseline: when no block
// failed that the baseline does not know as failing, and every program ran); else 1.
int TRunner::ExitCodeOf(const TReportRecord& record) const {
    const bool unreadable = std::any_of(programs_.begin(), programs_.end(),
                                        [](const auto& p) { return p.Outcome == TOutcome::Unreadable; });
    const bool allPassed = std::all_of(programs_.begin(), programs_.end(),
                                       [](const auto& p) { return p.Outcome == TOutcome::Passed; });
    const bool allRan = std::all_of(programs_.begin(), programs_.end(), [](const auto& p) {
        return p.Outcome == TOutcome::Passed || p.Outcome == TOutcome::Failed;
    });
    return unreadable          ? 2
           : options_.Baseline ? (CountClasses(record).Fails() || !allRan ? 1 : 0)
           : allPassed         ? 0
                               : 1;
}

} // namespace

std::vector<std::string> ShardOf(const std::vector<std::string>& programs, size_t index, size_t count) {
    const size_t total = programs.size();
    const size_t begin = total * (index - 1) / count;
    const size_t end = total * index / count;
    return {programs.begin() + static_cast<std::ptrdiff_t>(begin),
            programs.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::string HexPathOf(const std::string& programPath) {
    return BesideProgram(programPath, ".hex");
}

std::vector<std::string> RerunFileNames(const std::vector<std::string>& programs) {
    std::vector<std::string> names;
    std::map<std::string, std::vector<size_t>> byName;
    for (size_t i = 0; i < programs.size(); ++i) {
        names.push_back(FileNameOf(programs[i]));
        byName[names.back()].push_back(i);
    }
    for (const auto& [name, shared] : byName) {
        if (shared.size() < 2) {
            continue;
        }
        for (const size_t i : shared) {
            const std::string folder = FileNameOf(FolderOf(AbsolutePath(programs[i])));
            if (!folder.empty()) {
                names[i] = folder + "-" + name;
            }
        }
    }
    std::map<std::string, size_t> taken;
    for (size_t i = 0; i < programs.size(); ++i) {
        const auto [first, fresh] = taken.emplace(names[i], i);
        if (!fresh) {
            throw TUserError("--rerun-dir: the programs " + ShownValue(programs[first->second]) + " and " +
                             ShownValue(programs[i]) + " would both run again as " + ShownValue(names[i]) +
                             ": give them names of their own, or run them with separate rerun folders");
        }
    }
    return names;
}

int RunPrograms(const TRunnerOptions& options) {
    TRunner runner(options);
    return runner.Run();
}
