#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "check_report.h"
#include "report_record.h"

// Unattended runs of generated programs: for each program, compile it with the user's compiler command,
// run it on the simulator or on a real device, check what the device sends as it arrives (the checker of
// `check --program`), and report; a campaign from its folder to a verdict with one command.
//
// - Compile (optional): the user's command line through the system's shell, in the program's folder, with
//   {program}, {hex}, {device}, {clock} and {baud} handed over as command_template.h says; what it prints is
//   read by the runner and kept (bounded: child_log.h) in NAME.compile.log beside the program when the
//   compile fails (exit status other than 0, no hex left, more than its time limit, interrupted); an old log
//   is removed when it succeeds. Without a compile command, the hex beside the program is run.
// - Simulate: the hex runs in the simulator (simulator.h) for a budget of device time, given by its file name
//   in its own folder. A hex it cannot load is "not run: the simulator could not load NAME.hex: <its words>";
//   when it could not load the hex, stopped before its budget or printed an error, what it printed is kept
//   in NAME.sim.log (bounded as a compile log is) and its first error is quoted in the program's line.
// - A compile or upload command that the shell cannot find (sh's exit status 127, cmd.exe's 9009) or that
//   cannot be started fails every program alike: the run stops at once and raises "the compile command was
//   not found: NAME" (or "the upload command ..."), once.
// - Upload: the runner opens the port and sets it up, runs the user's programmer command (its output in
//   NAME.upload.log, kept as the compile's is), then reads the port for a budget of wall time. One program
//   at a time.
// - Every child has a time limit: the compile and the upload command their own (a command that takes longer
//   is ended: "not compiled: the compile command took more than 300 s"), the simulator its budget of device
//   time turned into wall time. When a child ends, whatever it started ends with it (platform_process.h),
//   and when the run ends, however it ends, nothing it started is left running.
// - A program ends when every block has reported, when its budget runs out (missing blocks are then named),
//   or when the device's output ends (the port hung up, the simulator stopped). The budget is by default
//   twice the time its expected output takes at the baud rate (ten bits a byte), plus 2 s.
// - What the device sent is kept in NAME.capture.log beside a program that did not pass, or whose lines the
//   report names (a restart, a line repeated), so that they can be read; a program that passed without such
//   a note leaves none (an old one is removed).
// - A program ends when every block has its verdict, read a little longer to see whether it starts again
//   (two steps of the simulator's device time, or 0.5 s on a device); a program that starts again is judged
//   by its first pass. A program cut short (an interrupt, a port that hung up) has its blocks without a
//   report in error, never failed; a program the run never came to is in every report, skipped.
// - Every way out ends the children and writes the reports asked for: Ctrl-C, SIGTERM and SIGHUP (a closed
//   terminal) end them at once and report what ran. Standard output closed ("| head") stops the run the same
//   way, then ends the program quietly (TClosedPipe, as the generator does); an output that fails (a full
//   disk, /dev/full) stops it and raises its TUserError; either way the outputs that still work (the
//   --report, the rerun folder) are written first.
// - The report and the rerun programs may be none of the files the run reads or writes (the manifest, the
//   programs, their hex files, compile, upload and capture logs), refused before anything runs. Rerun
//   programs are named after their programs; where two programs share a name, each rerun program takes its
//   program's folder's name before it ("dupA-x.bas"), and names still shared are refused before the run. The
//   rerun folder holds its own manifest.tsv (result "rerun"), so that `run --campaign DIR` runs it again; a
//   rerun program is removed (once its program passes) or replaced only when that manifest lists it, and a
//   rerun folder that holds another manifest, or a file of a rerun program's name that it does not list, is
//   refused before the run, as is a rerun folder that is the campaign's or a program's own folder.
//
// Memory: one program's check (its blocks) for every program run, as the reports need them; the device's
// output is read as it arrives, a capture kept for its log up to MaxCaptureLog bytes.

struct TRunnerOptions {
    std::vector<std::string> Programs;   // the program files, in order
    std::optional<std::string> Campaign; // the campaign folder the programs come from, if any
    std::optional<std::string> Compile;  // the compiler's command line, with placeholders
    bool Simulate = false;
    std::string Simulator = "gpsim";   // the simulator's program: a name on PATH or a path
    std::optional<std::string> Upload; // the programmer's command line, with placeholders
    std::optional<std::string> Port;   // with Upload
    std::optional<std::string> Device; // in place of the program's "Device = ..."
    std::optional<uint32_t> ClockHz;   // in place of its "Declare Xtal = ..."
    std::optional<uint32_t> Baud;      // in place of its "Declare Hserial_Baud = ..."
    std::optional<double> TimeoutSeconds;
    double CompileTimeoutSeconds = 300; // the compile command's time limit
    double UploadTimeoutSeconds = 300;  // the upload command's
    TReportFormat Format = TReportFormat::Text;
    std::optional<std::string> Report;
    std::optional<std::string> Junit; // a JUnit report besides, whatever the format
    std::optional<std::string> RerunFolder;
    unsigned Jobs = 1; // programs run at once on the simulator
    // The record's command, campaign and shard (its programs are the run's own).
    TReportRecord Origin;
    // --baseline: the record the run's blocks are classified against; the text ends with the classification
    // and the exit status follows it.
    std::shared_ptr<const TReportRecord> Baseline;
};

// The part of `programs` that shard `index` of `count` (counted from 1) takes: the programs split in `count`
// runs that follow each other, as equal as can be (their sizes differ by one at most).
std::vector<std::string> ShardOf(const std::vector<std::string>& programs, size_t index, size_t count);

// Runs every program and writes the reports. Returns the exit status: 0 every program passed; 1 a failure, a
// block that did not report, a program not compiled or not run (also when interrupted); 2 a program that
// could not be read (the others still run). With a baseline, failures known to it do not count: 1 is a
// regression or a new failure, or a program not compiled or not run. Raises TUserError before anything runs
// for what makes the run impossible: no device, clock or baud rate for a program that needs one (all that
// it lacks named together), a device the simulator does not model, a simulator that does not start, a port
// that cannot be opened; and once the run has stopped, for a compile or upload command that is not found.
int RunPrograms(const TRunnerOptions& options);

// The file names of the rerun programs of `programs` in the rerun folder, in their order: each program's own
// name, or, for names that several programs share, the name of the program's folder, "-" and its name.
// Raises TUserError before anything runs when names are still shared after that.
std::vector<std::string> RerunFileNames(const std::vector<std::string>& programs);

// The hex file that belongs to a program: beside it, with its extension (if any) replaced by ".hex".
std::string HexPathOf(const std::string& programPath);

// The bytes of a device's capture kept for NAME.capture.log at most.
inline constexpr size_t MaxCaptureLog = 16 << 20;
