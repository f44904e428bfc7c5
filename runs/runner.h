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
//   {program}, {hex} and {device} filled in and quoted (command_template.h); its output goes to
//   NAME.compile.log beside the program, kept when the compile fails (exit status other than 0, or no hex
//   left), removed when it succeeds. Without a compile command, the hex beside the program is run.
// - Simulate: the hex runs in the simulator (simulator.h) for a budget of device time.
// - Upload: the runner opens the port and sets it up, runs the user's programmer command (its output in
//   NAME.upload.log, kept when it fails), then reads the port for a budget of wall time. One program at a
//   time.
// - A program ends when every block has reported, when its budget runs out (missing blocks are then named),
//   or when the device's output ends (the port hung up, the simulator stopped). The budget is by default
//   twice the time its expected output takes at the baud rate (ten bits a byte), plus 2 s.
// - What the device sent is kept in NAME.capture.log beside a program that did not pass, so that the lines
//   the report names can be read; a program that passed leaves none (an old one is removed).
// - Ctrl-C (SIGTERM) ends the children at once and reports what ran.
//
// Memory: one program's check (its blocks) for every program run, as the reports need them; the device's
// output is read as it arrives, a capture kept for its log up to MaxCaptureLog bytes.

struct TRunnerOptions {
    std::vector<std::string> Programs;  // the program files, in order
    std::optional<std::string> Compile; // the compiler's command line, with placeholders
    bool Simulate = false;
    std::string Simulator = "gpsim";   // the simulator's program: a name on PATH or a path
    std::optional<std::string> Upload; // the programmer's command line, with placeholders
    std::optional<std::string> Port;   // with Upload
    std::optional<std::string> Device; // in place of the program's "Device = ..."
    std::optional<uint32_t> ClockHz;   // in place of its "Declare Xtal = ..."
    std::optional<uint32_t> Baud;      // in place of its "Declare Hserial_Baud = ..."
    std::optional<double> TimeoutSeconds;
    TReportFormat Format = TReportFormat::Text;
    std::optional<std::string> Report;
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
// for what makes the run impossible: no device, clock or baud rate for a program that needs one, a device the
// simulator does not model, a simulator that does not start.
int RunPrograms(const TRunnerOptions& options);

// The hex file that belongs to a program: beside it, with its extension (if any) replaced by ".hex".
std::string HexPathOf(const std::string& programPath);

// The bytes of a device's capture kept for NAME.capture.log at most.
inline constexpr size_t MaxCaptureLog = 16 << 20;
