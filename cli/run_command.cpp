#include "run_command.h"

#include <charconv>
#include <optional>

#include "campaign.h"
#include "check_files.h"
#include "cli_options.h"
#include "errors.h"
#include "output_file.h"
#include "output_rules.h"
#include "platform_places.h"
#include "run_program.h"
#include "runner.h"

namespace {

void SetOnce(std::optional<std::string>& target, const std::string& value, std::string_view option) {
    if (target) {
        throw TUserError("run: " + std::string(option) + " can be given once");
    }
    if (value.empty()) {
        throw TUserError("run: " + std::string(option) + " needs a value, not an empty one");
    }
    target = value;
}

// A whole number from `least` up, for an option's value.
uint32_t WholeNumber(const std::string& text, std::string_view option, uint32_t least,
                     std::string_view what) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least) {
        throw TUserError("run: " + std::string(option) + " takes " + std::string(what) + ", not '" +
                         EscapeControlCharacters(text) + "'");
    }
    return value;
}

double PositiveSeconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value > 0) ||
        value > 1e6) {
        throw TUserError("run: --timeout takes a number of seconds above 0, not '" +
                         EscapeControlCharacters(text) + "'");
    }
    return value;
}

struct TShard {
    size_t Index = 1;
    size_t Count = 1;
};

TShard ParseShard(const std::string& text) {
    const size_t slash = text.find('/');
    const auto refuse = [&] {
        return TUserError("run: --shard takes K/N, the K-th of N slices (1 <= K <= N), not '" +
                          EscapeControlCharacters(text) + "'");
    };
    if (slash == std::string::npos) {
        throw refuse();
    }
    TShard shard;
    try {
        shard.Index = WholeNumber(text.substr(0, slash), "--shard", 1, "K/N");
        shard.Count = WholeNumber(text.substr(slash + 1), "--shard", 1, "K/N");
    } catch (const TUserError&) {
        throw refuse();
    }
    if (shard.Index > shard.Count) {
        throw refuse();
    }
    return shard;
}

} // namespace

std::string RunUsageText() {
    return "Usage: comparison-gen run PROGRAM.bas... [--compile COMMAND] --simulate [options]\n"
           "       comparison-gen run --campaign DIR [--compile COMMAND] --upload COMMAND --port PORT\n"
           "\n"
           "Runs generated programs unattended: compiles each one, runs it on the simulator or on a device,\n"
           "checks what the device sends as it arrives, and reports: one line per program, then a total.\n"
           "\n"
           "  --campaign DIR      the programs of DIR/manifest.tsv (in place of PROGRAM.bas...)\n"
           "  --compile COMMAND   the compiler's command line, run through the system's shell in the\n"
           "                      program's folder: {program} is the program, {hex} where the compiled\n"
           "                      program must be (beside it, NAME.hex), {device} the device; each is\n"
           "                      quoted for the shell. Its output is kept in NAME.compile.log when it\n"
           "                      fails. Without --compile, the NAME.hex beside each program is run.\n"
           "  --simulate          run each program in the simulator (gpsim), several at once\n"
           "  --gpsim PATH        the simulator's program (default: gpsim, found on PATH)\n"
           "  --upload COMMAND    the device programmer's command line ({hex}, {device}, {program}); the\n"
           "                      port is opened and set up first, then read once it has programmed\n"
           "  --port PORT         the device's serial port (/dev/ttyUSB0, COM3), set up raw at 8 data bits,\n"
           "                      no parity, 1 stop bit; one program at a time\n"
           "  --device NAME       the device, in place of the program's \"Device = ...\"\n"
           "  --clock HZ          the clock, in place of its \"Declare Xtal = ...\" (MHz)\n"
           "  --baud N            the serial rate, in place of its \"Declare Hserial_Baud = ...\"\n"
           "  --timeout S         how long a program may take to report every block (default: twice its\n"
           "                      output's time at the baud rate, plus 2 s; device time on the simulator,\n"
           "                      wall time on a device)\n"
           "  --format F          text (the default), tap, junit or json: the report for CI, on standard\n"
           "                      output in place of the text, or in --report FILE\n"
           "  --report FILE       write the --format report to FILE; the text still goes to standard output\n"
           "  --rerun-dir DIR     write each failing program's blocks that failed or did not report to\n"
           "                      DIR/NAME.bas, to run again\n"
           "  --jobs N            programs run at once on the simulator (default: the processors here)\n"
           "  --shard K/N         run only the K-th of N equal slices of the programs (a CI job matrix)\n"
           "  -h, --help          show this text\n"
           "\n"
           "A program ends when every block has reported, when its time runs out (the blocks that did not\n"
           "report are named), or when the port hangs up. On a terminal a progress line shows the programs\n"
           "done, the failures and the time left. Ctrl-C ends the compiler, simulator or programmer at once\n"
           "and reports what ran.\n"
           "\n"
           "Exit status: 0 every program passed; 1 a failure, a block that did not report, a program not\n"
           "compiled or not run; 2 a usage error or a program that cannot be read.\n";
}

TRunArguments ParseRunArguments(const std::vector<std::string>& args) {
    TRunArguments parsed;
    TRunnerOptions& options = parsed.Options;
    std::optional<std::string>& campaign = parsed.Campaign;
    std::optional<std::string> gpsim;
    std::optional<std::string> device;
    std::optional<std::string> clock;
    std::optional<std::string> baud;
    std::optional<std::string> timeout;
    std::optional<std::string> format;
    std::optional<std::string> jobs;
    std::optional<std::string> shard;
    bool help = false;
    const auto once = [](std::optional<std::string>& target, std::string_view option) {
        return [&target, option](const std::string& value) { SetOnce(target, value, option); };
    };
    const TOptionRow rows[] = {
        {"--help", "-h", false, [&](const std::string&) { help = true; }},
        {"--campaign", "", true, once(campaign, "--campaign")},
        {"--compile", "", true, once(options.Compile, "--compile")},
        {"--simulate", "", false, [&](const std::string&) { options.Simulate = true; }},
        {"--gpsim", "", true, once(gpsim, "--gpsim")},
        {"--upload", "", true, once(options.Upload, "--upload")},
        {"--port", "", true, once(options.Port, "--port")},
        {"--device", "", true, once(device, "--device")},
        {"--clock", "", true, once(clock, "--clock")},
        {"--baud", "", true, once(baud, "--baud")},
        {"--timeout", "", true, once(timeout, "--timeout")},
        {"--format", "", true, once(format, "--format")},
        {"--report", "", true, once(options.Report, "--report")},
        {"--rerun-dir", "", true, once(options.RerunFolder, "--rerun-dir")},
        {"--jobs", "", true, once(jobs, "--jobs")},
        {"--shard", "", true, once(shard, "--shard")},
    };
    ParseArguments(
        args, rows,
        [&](const std::string& operand) {
            if (operand.empty()) {
                throw TUserError("run: a program needs a file name, not an empty one");
            }
            for (const auto& program : ExpandWildcards(operand)) {
                options.Programs.push_back(program);
            }
        },
        "run");
    if (help) {
        parsed.Help = true;
        return parsed;
    }

    if (campaign && !options.Programs.empty()) {
        throw TUserError("run: --campaign DIR names the programs; give no PROGRAM.bas with it");
    }
    if (!campaign && options.Programs.empty()) {
        throw TUserError("run needs programs: PROGRAM.bas... or --campaign DIR (see run --help)");
    }
    if (options.Simulate == options.Upload.has_value()) {
        throw TUserError(options.Simulate ? "run: --simulate and --upload exclude each other"
                                          : "run needs --simulate, or --upload COMMAND --port PORT");
    }
    if (options.Upload && !options.Port) {
        throw TUserError("run: --upload needs --port PORT, the device's serial port");
    }
    if (options.Port && !options.Upload) {
        throw TUserError("run: --port goes with --upload COMMAND");
    }
    if (gpsim && !options.Simulate) {
        throw TUserError("run: --gpsim goes with --simulate");
    }
    if (gpsim) {
        options.Simulator = *gpsim;
    }
    options.Device = device;
    if (clock) {
        options.ClockHz = WholeNumber(*clock, "--clock", 1, "a clock in Hz above 0");
    }
    if (baud) {
        options.Baud = WholeNumber(*baud, "--baud", 1, "a rate in baud above 0");
    }
    if (timeout) {
        options.TimeoutSeconds = PositiveSeconds(*timeout);
    }
    if (format) {
        const std::optional<TReportFormat> parsed = ParseReportFormat(*format);
        if (!parsed) {
            throw TUserError("run: unknown format '" + EscapeControlCharacters(*format) +
                             "' (text, tap, junit or json)");
        }
        options.Format = *parsed;
    }
    if (options.Report == "-") {
        options.Report.reset(); // the report on standard output, in place of the text
    }
    options.Jobs = options.Simulate ? ProcessorCount() : 1;
    if (jobs) {
        options.Jobs = WholeNumber(*jobs, "--jobs", 1, "a number of programs above 0");
        if (options.Upload && options.Jobs > 1) {
            throw TUserError("run: a device takes one program at a time; --jobs goes with --simulate");
        }
    }
    if (shard) {
        const TShard slice = ParseShard(*shard);
        parsed.Shard = *shard;
        parsed.ShardIndex = slice.Index;
        parsed.ShardCount = slice.Count;
    }
    return parsed;
}

int RunRunCommand(const std::vector<std::string>& args) {
    TRunArguments parsed = ParseRunArguments(args);
    if (parsed.Help) {
        TOutputFile out("-");
        out.Write(RunUsageText());
        out.Commit();
        return 0;
    }
    TRunnerOptions& options = parsed.Options;
    if (parsed.Campaign) {
        for (const auto& file : CampaignPrograms(*parsed.Campaign)) {
            options.Programs.push_back(JoinPath(*parsed.Campaign, file));
        }
    }
    if (parsed.Shard) {
        options.Programs = ShardOf(options.Programs, parsed.ShardIndex, parsed.ShardCount);
        if (options.Programs.empty()) {
            TOutputFile out("-");
            out.Write("shard " + *parsed.Shard + " holds no program\n");
            out.Commit();
            return 0;
        }
    }
    return RunPrograms(options);
}

std::string ExpectUsageText() {
    return "Usage: comparison-gen expect PROGRAM.bas [-o FILE]\n"
           "\n"
           "Writes what a device running the generated program sends over its serial port when the compiler\n"
           "is correct: for every block the relation of its branch that calls _Yes, then \" Yes\" and a\n"
           "carriage return. Check it with comparison-gen check, or compare it with a real capture.\n"
           "\n"
           "  -o, --output FILE   write it to FILE (replaced only when whole) instead of standard output\n"
           "  -h, --help          show this text\n";
}

int RunExpectCommand(const std::vector<std::string>& args) {
    std::optional<std::string> output;
    std::vector<std::string> programs;
    bool help = false;
    const TOptionRow rows[] = {
        {"--help", "-h", false, [&](const std::string&) { help = true; }},
        {"--output", "-o", true,
         [&](const std::string& value) {
             if (output) {
                 throw TUserError("expect: -o can be given once");
             }
             if (value.empty()) {
                 throw TUserError("expect: -o needs a file name, not an empty one");
             }
             output = value;
         }},
    };
    ParseArguments(
        args, rows, [&](const std::string& operand) { programs.push_back(operand); }, "expect");
    if (help) {
        TOutputFile out("-");
        out.Write(ExpectUsageText());
        out.Commit();
        return 0;
    }
    if (programs.size() != 1) {
        throw TUserError("expect takes one program (see expect --help)");
    }
    if (programs.front().empty()) {
        throw TUserError("expect: the program needs a file name, not an empty one");
    }
    if (output) {
        // What a device sends written over the program it comes from would lose the program.
        TFileRoles roles;
        roles.Input("the program", programs.front());
        roles.Output("-o", *output);
        roles.Check();
    }
    const TCheckProgram program = LoadCheckProgram(programs.front());
    TOutputFile out(output.value_or("-"));
    std::string text;
    for (const auto& block : program.Blocks()) {
        text += ExpectedLine(block);
        if (text.size() >= 65536) {
            out.Write(text);
            text.clear();
        }
    }
    out.Write(text);
    out.Commit();
    return 0;
}
