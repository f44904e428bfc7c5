#include "runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "baseline.h"
#include "campaign.h"
#include "check_files.h"
#include "command_template.h"
#include "errors.h"
#include "message_text.h"
#include "output_file.h"
#include "output_rules.h"
#include "platform_files.h"
#include "platform_input.h"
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

    TOutcome Outcome = TOutcome::NotStarted;
    double Seconds = 0; // wall time from its compile's start to its end
    std::unique_ptr<TCheckRun> Check;
    std::string Text; // printed when it ends: its failures, then its line
};

// A file beside the program: its name with the extension replaced by `extension` (".compile.log").
std::string BesideProgram(const std::string& path, std::string_view extension) {
    return WithoutExtension(path) + std::string(extension);
}

bool UsesPlaceholder(const std::optional<std::string>& command, std::string_view placeholder) {
    return command && command->find(placeholder) != std::string::npos;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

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
    TChildProcess StartUserCommand(TProgramRun& program, const std::string& command, const std::string& hex,
                                   const std::string& log, TOutcome outcome);
    bool Compile(TProgramRun& program, const std::string& hex);
    TDeviceEnd Simulate(TProgramRun& program, const std::string& hex, TDeviceReader& reader);
    TDeviceEnd Upload(TProgramRun& program, const std::string& hex, TDeviceReader& reader);
    void NotRun(TProgramRun& program, TOutcome outcome, const std::string& why);
    void Finished(TProgramRun& program);
    void CheckSimulatorStarts() const;
    std::string Summary() const;

    const TRunnerOptions& options_;
    std::vector<TProgramRun> programs_;
    std::atomic<size_t> next_{0};
    std::mutex printing_;
    std::unique_ptr<TReportPrinter> printer_;
    size_t done_ = 0;
    size_t notPassed_ = 0;
    size_t rerunWritten_ = 0;
};

void TRunner::Load() {
    for (const auto& path : options_.Programs) {
        TProgramRun program;
        program.Path = path;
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

// The device, clock and baud rate of a program: the options' where given, else its header's. What the run
// cannot do without is refused before anything runs.
void TRunner::Resolve(TProgramRun& program) const {
    const TProgramHeader& header = program.Loaded->Header;
    const auto missing = [&](const std::string& what, const std::string& option) {
        return TUserError(EscapeControlCharacters(program.Path) + " declares no " + what +
                          " (a Halvern program declares none): give " + option);
    };
    program.Device = options_.Device.value_or(header.Device.value_or(""));
    const bool needsDevice = options_.Simulate || UsesPlaceholder(options_.Compile, "{device}") ||
                             UsesPlaceholder(options_.Upload, "{device}");
    if (needsDevice && program.Device.empty()) {
        throw missing("device", "--device NAME");
    }
    if (const auto baud = options_.Baud ? options_.Baud : header.Baud) {
        program.Baud = *baud;
    } else {
        throw missing("baud rate", "--baud N");
    }
    if (program.Baud == 0) {
        throw TUserError(EscapeControlCharacters(program.Path) + ": a baud rate of 0 sends nothing");
    }
    if (options_.Simulate) {
        if (const auto clock = options_.ClockHz ? options_.ClockHz : header.ClockHz; clock && *clock > 0) {
            program.ClockHz = *clock;
        } else {
            throw missing("clock (Declare Xtal)", "--clock HZ");
        }
        program.Simulated = FindSimulatedDevice(program.Device);
        if (program.Simulated == nullptr) {
            throw TUserError(EscapeControlCharacters(program.Path) + ": " +
                             UnmodelledDeviceMessage(EscapeControlCharacters(program.Device)));
        }
    }
    const double expected = static_cast<double>(ExpectedCaptureSize(program.Loaded->Program));
    program.BudgetSeconds = options_.TimeoutSeconds.value_or(2 * expected * 10 / program.Baud + 2);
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

void TRunner::NotRun(TProgramRun& program, TOutcome outcome, const std::string& why) {
    program.Outcome = outcome;
    if (!program.Check) {
        program.Check = std::make_unique<TCheckRun>(&program.Loaded->Program, [](const std::string&) {});
    }
    program.Check->SetError(why);
    program.Text += EscapeControlCharacters(program.Path) + ": " + EscapeControlCharacters(why) + "\n";
}

// The user's command line (the compiler's or the programmer's) with the program's placeholders filled in,
// started through the shell in the program's folder, its output into `log`. When it does not start, the
// program is left with `outcome` and why, and the child returned has not started.
TChildProcess TRunner::StartUserCommand(TProgramRun& program, const std::string& command,
                                        const std::string& hex, const std::string& log, TOutcome outcome) {
    const std::string why = outcome == TOutcome::NotCompiled ? "not compiled: " : "not run: ";
    const std::string what = outcome == TOutcome::NotCompiled ? "the compile command" : "the upload command";
    TChildSetup setup;
    setup.Folder = FolderOf(AbsolutePath(program.Path));
    setup.LogPath = log;
    TChildProcess child;
    try {
        child = TChildProcess::StartShell(
            ExpandCommand(command, {AbsolutePath(program.Path), AbsolutePath(hex), program.Device}), setup);
    } catch (const TUserError& error) {
        NotRun(program, outcome, why + error.what());
        return child;
    }
    if (!child.Started()) {
        NotRun(program, outcome, why + what + " did not start: " + child.Reason());
    }
    return child;
}

bool TRunner::Compile(TProgramRun& program, const std::string& hex) {
    const std::string log = BesideProgram(program.Path, ".compile.log");
    if (!RemoveFile(hex)) {
        NotRun(program, TOutcome::NotCompiled,
               "not compiled: the old " + hex + " cannot be removed: " + LastSystemError().Reason);
        return false;
    }
    TChildProcess child = StartUserCommand(program, *options_.Compile, hex, log, TOutcome::NotCompiled);
    if (!child.Started()) {
        return false;
    }
    while (!child.Wait(PollMs)) {
        if (TInterruptWatch::Requested()) {
            child.Kill();
            NotRun(program, TOutcome::NotCompiled, "not compiled: interrupted");
            return false;
        }
    }
    if (child.ExitCode() != 0) {
        NotRun(program, TOutcome::NotCompiled,
               "not compiled: the compile command ended with " + child.HowItEnded() + " (its output: " + log +
                   ")");
        return false;
    }
    if (PathKind(hex) != TPathKind::File) {
        NotRun(program, TOutcome::NotCompiled,
               "not compiled: the compile command left no " + hex + " (its output: " + log + ")");
        return false;
    }
    RemoveFile(log);
    return true;
}

TDeviceEnd TRunner::Simulate(TProgramRun& program, const std::string& hex, TDeviceReader& reader) {
    const uint64_t cycles = CyclesIn(program.BudgetSeconds, program.ClockHz);
    TChildSetup setup;
    setup.Folder = FolderOf(AbsolutePath(program.Path));
    setup.CaptureOutput = true;
    setup.Input = SimulatorScript(*program.Simulated, program.ClockHz, program.Baud, cycles);
    TChildProcess child = TChildProcess::Start(
        options_.Simulator, SimulatorArguments(*program.Simulated, AbsolutePath(hex)), setup);
    if (!child.Started()) {
        NotRun(program, TOutcome::NotRun, "not run: the simulator did not start: " + child.Reason());
        return TDeviceEnd::OutputEnded;
    }
    const auto wallLimit = std::chrono::duration<double>(SimulatorWallSeconds + static_cast<double>(cycles) /
                                                                                    SimulatorCyclesPerSecond);
    const auto start = TClock::now();
    TSimulatorConsole console;
    TDeviceEnd end = TDeviceEnd::OutputEnded;
    char buffer[16384];
    std::string bytes;
    for (;;) {
        size_t count = 0;
        const TChildRead read = child.ReadOutput(buffer, sizeof buffer, count, PollMs);
        if (read == TChildRead::Data) {
            bytes.clear();
            console.Feed({buffer, count}, bytes);
            reader.Feed(bytes);
            if (reader.AllReported()) {
                end = TDeviceEnd::AllReported;
                break;
            }
        } else if (read == TChildRead::End) {
            end = console.BudgetRanOut() ? TDeviceEnd::Budget : TDeviceEnd::OutputEnded;
            break;
        } else if (TInterruptWatch::Requested()) {
            end = TDeviceEnd::Interrupted;
            break;
        } else if (TClock::now() - start > wallLimit) {
            end = TDeviceEnd::WallTime;
            break;
        }
    }
    child.Kill(); // at its end already, or no longer needed
    reader.Finish();
    if (!console.Ran() && program.Check->Counts().Results == 0 && end != TDeviceEnd::Interrupted) {
        const std::string error = console.FirstError();
        NotRun(program, TOutcome::NotRun,
               "not run: the simulator did not run it" +
                   (error.empty() ? std::string(" (it printed no error)") : ": " + error));
    }
    return end;
}

TDeviceEnd TRunner::Upload(TProgramRun& program, const std::string& hex, TDeviceReader& reader) {
    // The port is set up before the device is programmed, so that nothing it sends at its start is lost.
    TSerialPort port = TSerialPort::Open(*options_.Port, program.Baud);
    if (!port.IsOpen()) {
        NotRun(program, TOutcome::NotRun, "not run: Unable to open " + *options_.Port + ": " + port.Reason());
        return TDeviceEnd::OutputEnded;
    }
    const std::string log = BesideProgram(program.Path, ".upload.log");
    TChildProcess child = StartUserCommand(program, *options_.Upload, hex, log, TOutcome::NotRun);
    if (!child.Started()) {
        return TDeviceEnd::OutputEnded;
    }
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
    while (!child.Wait(0)) {
        if (TInterruptWatch::Requested()) {
            child.Kill();
            NotRun(program, TOutcome::NotRun, "not run: interrupted while the upload command ran");
            return TDeviceEnd::Interrupted;
        }
        if (portOpen) {
            if (const auto end = readPort(PollMs); end) {
                ended = end;
                portOpen = false;
            }
        } else {
            child.Wait(PollMs);
        }
    }
    if (child.ExitCode() != 0) {
        NotRun(program, TOutcome::NotRun,
               "not run: the upload command ended with " + child.HowItEnded() + " (its output: " + log + ")");
        return TDeviceEnd::OutputEnded;
    }
    RemoveFile(log);
    const auto deadline = TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                              std::chrono::duration<double>(program.BudgetSeconds));
    while (!ended && !reader.AllReported()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0) {
            ended = TDeviceEnd::Budget;
        } else if (TInterruptWatch::Requested()) {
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
    const TDeviceEnd end = options_.Simulate ? Simulate(program, hex, reader) : Upload(program, hex, reader);
    if (program.Outcome == TOutcome::NotRun) {
        return;
    }
    program.Check->End();
    const TCheckRun& check = *program.Check;
    program.Outcome = check.ExitCode() == 0 ? TOutcome::Passed : TOutcome::Failed;
    std::string line = ProgramLine(EscapeControlCharacters(program.Path), check,
                                   check.Missing() > 0 ? EndNote(end, program, options_) : "");
    if (program.Outcome == TOutcome::Passed) {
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
        const std::string path = JoinPath(*options_.RerunFolder, FileNameOf(program.Path));
        if (program.Outcome == TOutcome::Failed) {
            try {
                // Results out of place alone leave no block to run again.
                if (WriteRerunProgram(program.Path, *program.Check, path) > 0) {
                    rerun = path;
                } else {
                    RemoveFile(path);
                }
            } catch (const TUserError& error) {
                program.Text += EscapeControlCharacters(program.Path) + ": " + error.what() + "\n";
            }
        } else if (program.Outcome == TOutcome::Passed) {
            RemoveFile(path); // an earlier run's rerun of a program that passes now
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
        if (index >= programs_.size() || TInterruptWatch::Requested()) {
            return;
        }
        TProgramRun& program = programs_[index];
        const auto start = TClock::now();
        RunOne(program);
        program.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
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
    std::string summary = ProgramsText(
        programs_.size(),
        {{count(TOutcome::Passed), "passed"},
         {count(TOutcome::Failed), "failed"},
         {count(TOutcome::NotCompiled), "not compiled"},
         {count(TOutcome::NotRun) + count(TOutcome::Unreadable) + count(TOutcome::NotStarted), "not run"}});
    if (count(TOutcome::NotStarted) > 0) {
        summary += " (" + std::to_string(count(TOutcome::NotStarted)) + " after the interrupt)";
    }
    summary += "\n" + tally.ComparisonsLine();
    if (rerunWritten_ > 0) {
        summary += CountOf(rerunWritten_, "program", "programs") + " to run again written to " +
                   EscapeControlCharacters(*options_.RerunFolder) + "\n";
    }
    return summary;
}

// The run's files, looked at before anything is read or written: the report may not be one of the programs,
// and the rerun programs may not go into a program's own folder, where each would take the place of the
// program it runs again (and a program that passes would lose its file with its old rerun program).
void CheckRunFiles(const TRunnerOptions& options) {
    TFileRoles roles;
    for (const auto& program : options.Programs) {
        roles.Input("the program", program);
    }
    if (options.Report) {
        roles.Output("--report", *options.Report);
    }
    roles.Check();
    if (!options.RerunFolder) {
        return;
    }
    const std::optional<TFileIdentity> rerunFolder = FileIdentity(*options.RerunFolder);
    if (!rerunFolder || !rerunFolder->MissingName.empty()) {
        return; // a folder made by this run holds no program
    }
    for (const auto& program : options.Programs) {
        if (FileIdentity(FolderOf(program)) == rerunFolder) {
            throw TUserError("--rerun-dir " + ShownValue(*options.RerunFolder) + " is the folder of " +
                             ShownValue(program) + ": its rerun program would take the program's place");
        }
    }
}

int TRunner::Run() {
    CheckRunFiles(options_);
    Load();
    if (options_.Simulate) {
        CheckSimulatorStarts();
    }
    if (options_.RerunFolder && !MakeFolders(*options_.RerunFolder)) {
        throw TUserError("Unable to make the folder " + EscapeControlCharacters(*options_.RerunFolder) +
                         ": " + LastSystemError().Reason);
    }
    printer_ = std::make_unique<TReportPrinter>(options_.Format, options_.Report);
    {
        TInterruptWatch interrupts;
        const unsigned jobs = std::clamp<unsigned>(options_.Jobs, 1, static_cast<unsigned>(programs_.size()));
        std::atomic<unsigned> working{jobs};
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < jobs; ++i) {
            workers.emplace_back([this, &working] {
                Work();
                --working;
            });
        }
        // The progress line keeps its time taken and left current while the programs run.
        while (working > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const std::lock_guard<std::mutex> lock(printing_);
            printer_->Progress().Runs(done_, programs_.size(), notPassed_);
        }
        for (auto& worker : workers) {
            worker.join();
        }
        if (TInterruptWatch::Requested()) {
            printer_->Print("run interrupted: the programs not yet started were not run\n");
        }
    }
    printer_->Print(Summary());
    std::vector<const TCheckRun*> runs;
    TReportRecord record = options_.Origin;
    for (const auto& program : programs_) {
        if (program.Check) {
            runs.push_back(program.Check.get());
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

    const bool unreadable = std::any_of(programs_.begin(), programs_.end(),
                                        [](const auto& p) { return p.Outcome == TOutcome::Unreadable; });
    const bool allPassed = std::all_of(programs_.begin(), programs_.end(),
                                       [](const auto& p) { return p.Outcome == TOutcome::Passed; });
    const bool allRan = std::all_of(programs_.begin(), programs_.end(), [](const auto& p) {
        return p.Outcome == TOutcome::Passed || p.Outcome == TOutcome::Failed;
    });
    record.ExitCode = unreadable          ? 2
                      : options_.Baseline ? (CountClasses(record).Fails() || !allRan ? 1 : 0)
                      : allPassed         ? 0
                                          : 1;
    printer_->WriteFormatted(runs, &record);
    printer_->Commit();
    return record.ExitCode;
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

int RunPrograms(const TRunnerOptions& options) {
    TRunner runner(options);
    return runner.Run();
}
