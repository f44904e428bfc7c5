/*
 * Turns the arguments of run into TRunnerOptions and starts the runner. Parsing has two stages:
 * the option rows first store what was typed, then ParseRunArguments checks how options combine
 * and converts clocks, rates, time limits and shards. RunRunCommand then does the work that needs
 * files: it loads the baseline, lists the campaign's programs and cuts the list to the requested
 * shard. RunPrograms receives the result and supplies the exit status, except for help and an
 * empty shard, which end earlier.
 */
#include "run_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "campaign.h"
#include "cli_options.h"
#include "errors.h"
#include "output_file.h"
#include "platform_places.h"
#include "report_printer.h"
#include "runner.h"

namespace {

// An option that holds a value was already given, so a repeat is an error instead of the last one
// winning. Empty values are refused here, which means later code can take a present option to be
// non-empty.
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
    // from_chars accepts no leading space or plus sign, and for an unsigned type no minus sign
    // either. Comparing `end` with the end of the text refuses trailing characters such as
    // "9600x", and a number above 4294967295 comes back as a range error instead of wrapping.
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least) {
        throw TUserError("run: " + std::string(option) + " takes " + std::string(what) + ", not '" +
                         EscapeControlCharacters(text) + "'");
    }
    return value;
}

// A clock as --clock takes it: a number with a unit (4MHz, 20MHz, 4.194304MHz, 32768Hz, 32.768kHz, in any
// case), or a plain number in Hz. A plain number below 32 kHz is taken for MHz (up to 100) or kHz written
// without its unit and refused, naming what was likely meant.
uint32_t ParseClock(const std::string& text) {
    // Builds the exception without throwing it, so each call site reads `throw refuse(...)`. `why`
    // follows the quoted text and is empty when there is no likely correction to offer.
    const auto refuse = [&](const std::string& why) {
        return TUserError("run: --clock takes a clock such as 4MHz, 20MHz, 32768Hz or a number in Hz, not '" +
                          EscapeControlCharacters(text) + "'" + why);
    };
    // Splits the text at the first character that is neither a digit nor a dot: "32.768kHz"
    // becomes "32.768" and "kHz". A sign or a leading space leaves the number part empty, which is
    // refused below.
    size_t unitAt = 0;
    while (unitAt < text.size() && ((text[unitAt] >= '0' && text[unitAt] <= '9') || text[unitAt] == '.')) {
        ++unitAt;
    }
    std::string unit;
    // Lowercases ASCII letters by hand, so the result does not depend on the locale.
    for (const char c : text.substr(unitAt)) {
        unit += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // A scale of 0 marks an unknown unit. A space before the unit is part of it, so "4 MHz" typed
    // as one argument is refused.
    const double scale = unit.empty() || unit == "hz" ? 1 : unit == "khz" ? 1e3 : unit == "mhz" ? 1e6 : 0;
    double number = 0;
    const char* const end = text.data() + unitAt;
    const auto [last, error] = std::from_chars(text.data(), end, number, std::chars_format::fixed);
    // The digit scan lets several dots through; for "1.2.3" from_chars stops at the second dot, so
    // `last` differs from `end` and the text is refused.
    if (unitAt == 0 || scale == 0 || error != std::errc() || last != end) {
        throw refuse("");
    }
    // "20" suggests 20MHz and "4000" suggests 4000kHz, while a plain 32768 passes as a
    // watch-crystal rate in hertz. Zero skips this hint and fails the range check below.
    if (unit.empty() && number > 0 && number < 32000) {
        throw refuse(", which would be " + text + " Hz: did you mean " + text +
                     (number <= 100 ? "MHz" : "kHz") + "?");
    }
    // Whole hertz: 4.194304 MHz is 4194304 Hz, although neither number is exact in binary.
    const double hz = std::round(number * scale);
    // The tolerance absorbs binary rounding but not a real fraction: 32.768kHz gives 32768,
    // whereas 32.7685kHz is half a hertz from a whole number and is refused. The upper bound keeps
    // the cast to uint32_t defined.
    if (!(hz >= 1) || hz > 4294967295.0 || std::fabs(hz - number * scale) > 1e-3) {
        throw refuse("");
    }
    return static_cast<uint32_t>(hz);
}

// Accepts fractions and exponents, such as 0.5 or 1e3. Writing the test as !(value > 0) also
// refuses "nan", which from_chars can parse, and the upper limit of 1e6 refuses "inf".
double PositiveSeconds(const std::string& text, std::string_view option) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value > 0) ||
        value > 1e6) {
        throw TUserError("run: " + std::string(option) + " takes a number of seconds above 0, not '" +
                         EscapeControlCharacters(text) + "'");
    }
    return value;
}

// The help of a time limit of a user's command, with its default ("(default: 300 s)").
std::string TimeLimitHelp(const char* command, const char* outcome, double seconds) {
    // The text must fit in 200 characters, terminator included; snprintf would cut a longer one
    // short without an error.
    char text[200];
    std::snprintf(text, sizeof text,
                  "how long the %s command may take; then it is ended, with all it\n"
                  "started, and the program is %s (default: %g s)",
                  command, outcome, seconds);
    return text;
}

// The default is read from a fresh TRunnerOptions, so the help follows a change of that default by
// itself.
const std::string CompileTimeoutHelp =
    TimeLimitHelp("compile", "not compiled", TRunnerOptions{}.CompileTimeoutSeconds);
const std::string UploadTimeoutHelp =
    TimeLimitHelp("upload", "not run", TRunnerOptions{}.UploadTimeoutSeconds);

// The defaults describe a whole run, slice 1 of 1. Index counts from 1, not 0.
struct TShard {
    size_t Index = 1;
    size_t Count = 1;
};

// Splits at the first slash: "2/5" is slice 2 of 5. In "2/5/6" the second number would be "5/6",
// which WholeNumber refuses.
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
    // WholeNumber's own message would quote only one half, so it is caught and replaced by one
    // that shows the whole K/N text. The minimum of 1 excludes "0/4" and "1/0".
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

// The command line of run as its rows read it: the arguments, and the values still to be checked as given.
struct TRunParse {
    // Parsed holds the final result. The optional strings below keep text that still needs
    // converting or checking against other options, which has to wait until the whole command line
    // is read, because options may come in any order.
    TRunArguments Parsed;
    std::optional<std::string> Gpsim;
    std::optional<std::string> Device;
    std::optional<std::string> Clock;
    std::optional<std::string> Baud;
    std::optional<std::string> Timeout;
    std::optional<std::string> CompileTimeout;
    std::optional<std::string> UploadTimeout;
    std::optional<std::string> Format;
    std::optional<std::string> Jobs;
    std::optional<std::string> Shard;
    std::optional<std::string> Baseline;
};

std::vector<TOptionRow> RunOptionRows(TRunParse& parse) {
    // Options that are plain text, such as --compile or --port, are stored directly in the
    // runner's options; the others go to the raw fields of `parse`.
    TRunnerOptions& options = parse.Parsed.Options;
    // Makes the callback for an option that may be given once. It keeps `target` by reference and
    // the option's name as a view, so `parse` must outlive the rows and the name must be a string
    // literal.
    const auto once = [](std::optional<std::string>& target, std::string_view option) {
        return [&target, option](const std::string& value) { SetOnce(target, value, option); };
    };
    return {
        {"--campaign", "", "DIR", "the programs of DIR/manifest.tsv (in place of PROGRAM.bas...)",
         once(parse.Parsed.Campaign, "--campaign")},
        {"--compile", "", "COMMAND",
         "the compiler's command line, run through the system's shell in the\n"
         "program's folder: {program} is the program, {hex} where the compiled\n"
         "program must be (beside it, NAME.hex), {device} the device, {clock}\n"
         "the clock in Hz, {baud} the serial rate. Each reaches the command\n"
         "through its environment (CG_PROGRAM, CG_HEX, CG_DEVICE, CG_CLOCK,\n"
         "CG_BAUD), never as shell text; a name that cmd.exe, or a nested shell\n"
         "in double quotes, could read as commands is refused. Its output is kept\n"
         "in NAME.compile.log when it fails. Without --compile, the NAME.hex\n"
         "beside each program is run.",
         once(options.Compile, "--compile")},
        {"--simulate", "", "", "run each program in the simulator (gpsim), several at once",
         [&options](const std::string&) { options.Simulate = true; }},
        {"--gpsim", "", "PATH", "the simulator's program (default: gpsim, found on PATH)",
         once(parse.Gpsim, "--gpsim")},
        {"--upload", "", "COMMAND",
         "the device programmer's command line (the placeholders of --compile); the\n"
         "port is opened and set up first, then read once it has programmed",
         once(options.Upload, "--upload")},
        {"--port", "", "PORT",
         "the device's serial port (/dev/ttyUSB0, COM3), set up raw at 8 data bits,\n"
         "no parity, 1 stop bit; one program at a time",
         once(options.Port, "--port")},
        {"--device", "", "NAME", "the device, in place of the program's \"Device = ...\"",
         once(parse.Device, "--device")},
        {"--clock", "", "CLOCK",
         "the clock, in place of its \"Declare Xtal = ...\": 4MHz, 20MHz, 32768Hz\n"
         "(Hz, kHz or MHz, in any case), or a plain number in Hz (20000000)",
         once(parse.Clock, "--clock")},
        {"--baud", "", "N", "the serial rate, in place of its \"Declare Hserial_Baud = ...\"",
         once(parse.Baud, "--baud")},
        {"--timeout", "", "S",
         "how long a program may take to report every block (default: twice its\n"
         "output's time at the baud rate, plus 2 s; device time on the simulator,\n"
         "wall time on a device)",
         once(parse.Timeout, "--timeout")},
        {"--compile-timeout", "", "S", CompileTimeoutHelp, once(parse.CompileTimeout, "--compile-timeout")},
        {"--upload-timeout", "", "S", UploadTimeoutHelp, once(parse.UploadTimeout, "--upload-timeout")},
        {"--format", "", "F",
         "text (the default), tap, junit, json or html (a page of the campaign): the\n"
         "report for CI, on standard output in place of the text, or in --report FILE",
         once(parse.Format, "--format")},
        {"--report", "", "FILE", "write the --format report to FILE; the text still goes to standard output",
         once(options.Report, "--report")},
        {"--junit", "", "FILE",
         "write a JUnit report to FILE as well, whatever the --format (a CI keeps\n"
         "the JSON record to merge and shows the JUnit report)",
         once(options.Junit, "--junit")},
        {"--rerun-dir", "", "DIR",
         "write each failing program's blocks that failed or did not report to\n"
         "DIR/NAME.bas (DIR/FOLDER-NAME.bas where programs share a name) and\n"
         "list them in DIR/manifest.tsv, to run again with --campaign DIR",
         once(options.RerunFolder, "--rerun-dir")},
        {"--jobs", "", "N", "programs run at once on the simulator (default: the processors here)",
         once(parse.Jobs, "--jobs")},
        {"--shard", "", "K/N", "run only the K-th of N equal slices of the programs (a CI job matrix)",
         once(parse.Shard, "--shard")},
        {"--baseline", "", "REPORT.json",
         "classify each block against an earlier JSON report by its comparison:\n"
         "regression, new failure, known, fixed; the text ends with their counts,\n"
         "and known failures do not make the exit status 1",
         once(parse.Baseline, "--baseline")},
        {"--help", "-h", "", "show this text", [&parse](const std::string&) { parse.Parsed.Help = true; }},
    };
}

// Where the help of run's options begins.
constexpr size_t RunHelpColumn = 22;

} // namespace

std::vector<TOptionRow> RunOptions() {
    // Shares the builder with ParseRunArguments, so an option added there appears in the help
    // without a second list to maintain.
    return RowsWithTarget(RunOptionRows);
}

std::string RunUsageText() {
    return std::string(
               "Usage: comparison-gen run PROGRAM.bas... [--compile COMMAND] --simulate [options]\n"
               "       comparison-gen run --campaign DIR [--compile COMMAND] --upload COMMAND --port PORT\n"
               "\n"
               "Runs generated programs unattended: compiles each one, runs it on the simulator or on a "
               "device,\n"
               "checks what the device sends as it arrives, and reports: one line per program, then a "
               "total.\n"
               "\n") +
           OptionsHelp(RunOptions(), RunHelpColumn) +
           "\n"
           "A program ends when every block has reported, when its time runs out (the blocks that did not\n"
           "report are named), or when the port hangs up. On a terminal a progress line shows the programs\n"
           "done, the failures and the time left. Ctrl-C, SIGTERM or a closed terminal (SIGHUP) ends the\n"
           "compiler, simulator or programmer at once and reports what ran; so does a closed standard "
           "output\n"
           "(| head), which then ends the program quietly. Whatever a compile or upload command starts ends\n"
           "with it, also in the background; what they print is kept in their log up to its first and last\n"
           "512 KB.\n"
           "\n"
           "Exit status: 0 every program passed; 1 a failure, a block that did not report, a program not\n"
           "compiled or not run; 2 a usage error, a program that cannot be read, or an output that cannot\n"
           "be written (a full disk). With --baseline, a failure known to the baseline does not count.\n";
}

TRunArguments ParseRunArguments(const std::vector<std::string>& args) {
    TRunParse parse;
    TRunArguments& parsed = parse.Parsed;
    TRunnerOptions& options = parsed.Options;
    ParseArguments(
        args, RunOptionRows(parse),
        [&](const std::string& operand) {
            // An empty operand typically comes from an unset shell variable, so it is named as
            // such before it can reach the wildcard expansion.
            if (operand.empty()) {
                throw TUserError("run: a program needs a file name, not an empty one");
            }
            // One operand may add several programs, in the order the expansion returns them.
            for (const auto& program : ExpandWildcards(operand)) {
                options.Programs.push_back(program);
            }
        },
        "run");
    // Returns before the checks on combinations, so `run --help` needs neither programs nor a
    // target. The remaining fields are not ready for a run in this case, and the caller must test
    // Help first.
    if (parsed.Help) {
        return parsed;
    }

    // Programs come from exactly one source, the operands or a campaign folder. The campaign's
    // list is not read here, so Programs is still empty on return when --campaign was given.
    const std::optional<std::string>& campaign = parsed.Campaign;
    if (campaign && !options.Programs.empty()) {
        throw TUserError("run: --campaign DIR names the programs; give no PROGRAM.bas with it");
    }
    if (!campaign && options.Programs.empty()) {
        throw TUserError("run needs programs: PROGRAM.bas... or --campaign DIR (see run --help)");
    }
    // Equal values mean both targets were chosen or neither was; the message then depends on
    // which. Past this point exactly one of Simulate and Upload is set, and the checks below rely
    // on it.
    if (options.Simulate == options.Upload.has_value()) {
        throw TUserError(options.Simulate ? "run: --simulate and --upload exclude each other"
                                          : "run needs --simulate, or --upload COMMAND --port PORT");
    }
    // Together with the next check this makes --upload and --port a pair: either both are present
    // or neither is.
    if (options.Upload && !options.Port) {
        throw TUserError("run: --upload needs --port PORT, the device's serial port");
    }
    if (options.Port && !options.Upload) {
        throw TUserError("run: --port goes with --upload COMMAND");
    }
    if (parse.Gpsim && !options.Simulate) {
        throw TUserError("run: --gpsim goes with --simulate");
    }
    if (parse.Gpsim) {
        // A path is taken from the folder where it was typed; each program runs in its own folder.
        options.Simulator =
            FileNameOf(*parse.Gpsim) == *parse.Gpsim ? *parse.Gpsim : AbsolutePath(*parse.Gpsim);
    }
    options.Device = parse.Device;
    // An option that is absent leaves its field in `options` untouched, so the default of
    // TRunnerOptions stays in effect; the same holds for the rate and the three time limits.
    if (parse.Clock) {
        options.ClockHz = ParseClock(*parse.Clock);
    }
    if (parse.Baud) {
        options.Baud = WholeNumber(*parse.Baud, "--baud", 1, "a rate in baud above 0");
    }
    if (parse.Timeout) {
        options.TimeoutSeconds = PositiveSeconds(*parse.Timeout, "--timeout");
    }
    if (parse.CompileTimeout) {
        options.CompileTimeoutSeconds = PositiveSeconds(*parse.CompileTimeout, "--compile-timeout");
    }
    if (parse.UploadTimeout) {
        options.UploadTimeoutSeconds = PositiveSeconds(*parse.UploadTimeout, "--upload-timeout");
    }
    if (parse.Format) {
        // This inner `parsed` is the report format and hides the outer run arguments until the
        // block ends.
        const std::optional<TReportFormat> parsed = ParseReportFormat(*parse.Format);
        if (!parsed) {
            throw TUserError("run: unknown format '" + EscapeControlCharacters(*parse.Format) +
                             "' (text, tap, junit, json or html)");
        }
        options.Format = *parsed;
    }
    if (options.Report == "-") {
        options.Report.reset(); // the report on standard output, in place of the text
    }
    // The default is chosen first so that --jobs can replace it. A device run gets 1, and an
    // explicit --jobs 1 is accepted there too.
    options.Jobs = options.Simulate ? ProcessorCount() : 1;
    if (parse.Jobs) {
        options.Jobs = WholeNumber(*parse.Jobs, "--jobs", 1, "a number of programs above 0");
        if (options.Upload && options.Jobs > 1) {
            throw TUserError("run: a device takes one program at a time; --jobs goes with --simulate");
        }
    }
    parsed.Baseline = parse.Baseline;
    // The typed text is kept beside the two numbers because the note about an empty shard quotes
    // it.
    if (parse.Shard) {
        const TShard slice = ParseShard(*parse.Shard);
        parsed.Shard = *parse.Shard;
        parsed.ShardIndex = slice.Index;
        parsed.ShardCount = slice.Count;
    }
    return parsed;
}

int RunRunCommand(const std::vector<std::string>& args) {
    TRunArguments parsed = ParseRunArguments(args);
    if (parsed.Help) {
        return PrintHelp(RunUsageText());
    }
    TRunnerOptions& options = parsed.Options;
    options.Origin.Command = "comparison-gen run";
    // A baseline that cannot be read raises its error here, before a program has been compiled or
    // run. The record is shared as const, so the runner can only read it.
    if (parsed.Baseline) {
        options.Baseline = std::make_shared<const TReportRecord>(ReadJsonRecord(*parsed.Baseline));
    }
    if (parsed.Campaign) {
        options.Campaign = parsed.Campaign;
        // The manifest's names are relative to the campaign folder and are joined to it, so the
        // run works from another current directory.
        for (const auto& file : CampaignPrograms(*parsed.Campaign)) {
            options.Programs.push_back(JoinPath(*parsed.Campaign, file));
        }
        SetRecordCampaign(options.Origin, *parsed.Campaign);
    }
    // Slicing has to follow the campaign step, because ShardOf needs the complete list; cutting
    // earlier would find no programs in a --campaign run. The shard's position is also stored in
    // Origin, which goes into the report.
    if (parsed.Shard) {
        options.Origin.Shard = parsed.ShardIndex;
        options.Origin.Shards = parsed.ShardCount;
        options.Programs = ShardOf(options.Programs, parsed.ShardIndex, parsed.ShardCount);
        if (options.Programs.empty()) {
            // A CI job of an empty slice still leaves the report it was asked for: valid, of no tests.
            TReportPrinter printer(options.Format, options.Report);
            printer.Note("shard " + *parsed.Shard + " holds no program\n");
            // No results are passed, only the origin, so the report can still carry which shard it
            // belongs to.
            printer.WriteFormatted({}, &options.Origin);
            printer.Commit();
            return 0;
        }
    }
    // From here on the exit status is the runner's, while errors raised above travel as exceptions
    // to main, which prints them and returns 2.
    return RunPrograms(options);
}
