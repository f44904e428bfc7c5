#include "check_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "check_report.h"
#include "cli_options.h"
#include "errors.h"
#include "output_file.h"
#include "platform_files.h"
#include "platform_input.h"
#include "platform_places.h"
#include "program_text.h"
#include "progress.h"
#include "serial_check.h"

namespace {

constexpr std::string_view StandardInputName = "standard input";
constexpr std::string_view ManifestName = "manifest.tsv";
constexpr size_t MatchResults = 64; // results read from a capture to find its program by

struct TCheckOptions {
    std::vector<std::string> Captures;
    std::optional<std::string> Program;
    std::optional<std::string> Campaign;
    std::optional<std::string> Report;
    std::optional<std::string> Rerun;
    TReportFormat Format = TReportFormat::Text;
    bool FormatGiven = false;
    bool Help = false;
};

void SetOnce(std::optional<std::string>& target, const std::string& value, std::string_view option) {
    if (target) {
        throw TUserError("check: " + std::string(option) + " can be given once");
    }
    target = value;
}

TCheckOptions ParseCheckOptions(const std::vector<std::string>& args) {
    TCheckOptions options;
    const TOptionRow rows[] = {
        {"--help", "-h", false, [&](const std::string&) { options.Help = true; }},
        {"--program", "", true, [&](const std::string& v) { SetOnce(options.Program, v, "--program"); }},
        {"--campaign", "", true, [&](const std::string& v) { SetOnce(options.Campaign, v, "--campaign"); }},
        {"--report", "", true, [&](const std::string& v) { SetOnce(options.Report, v, "--report"); }},
        {"--rerun", "", true, [&](const std::string& v) { SetOnce(options.Rerun, v, "--rerun"); }},
        {"--format", "", true,
         [&](const std::string& v) {
             const std::optional<TReportFormat> format = ParseReportFormat(v);
             if (!format) {
                 throw TUserError("check: unknown format '" + EscapeControlCharacters(v) +
                                  "' (text, tap, junit or json)");
             }
             options.Format = *format;
             options.FormatGiven = true;
         }},
    };
    ParseArguments(
        args, rows, [&](const std::string& operand) { options.Captures.push_back(operand); }, "check");
    if (options.Help) {
        return options;
    }
    if (options.Report == "-") {
        options.Report.reset(); // the report on standard output, in place of the text
    }
    if (options.Captures.empty()) {
        throw TUserError("check needs at least one capture file (see --help)");
    }
    if (options.Campaign && options.Program) {
        throw TUserError(
            "check: --campaign and --program exclude each other (a campaign names the programs)");
    }
    if (options.Rerun && !options.Program) {
        throw TUserError("check: --rerun needs --program (the program whose blocks are run again)");
    }
    return options;
}

std::string DisplayName(const std::string& path) {
    return path == "-" ? std::string(StandardInputName) : path;
}

TInputStream OpenInput(const std::string& path) {
    TInputStream stream = path == "-" ? TInputStream::StandardInput() : TInputStream::Open(path);
    if (!stream.IsOpen()) {
        throw TUserError("Unable to read " + DisplayName(path) + ": " + stream.Reason());
    }
    return stream;
}

// How a reading ended.
enum class TReadEnd { End, Stopped, Interrupted };

// Feeds the input's lines to `line` as they arrive, until its end, an interrupt, or `stop()` turning true
// after a line on a live device.
TReadEnd ReadLines(
    const std::string& path, const TLineSplitter::TVisit& line,
    const std::function<bool()>& stop = [] { return false; }) {
    TInputStream stream = OpenInput(path);
    TLineSplitter lines;
    char buffer[16384];
    for (;;) {
        size_t count = 0;
        switch (stream.Read(buffer, sizeof buffer, count)) {
        case TReadStatus::Data: {
            bool stopped = false;
            lines.Feed({buffer, count}, [&](std::string_view text, size_t number) {
                if (!stopped) {
                    line(text, number);
                    stopped = stream.IsDevice() && stop();
                }
            });
            if (stopped) {
                return TReadEnd::Stopped;
            }
            break;
        }
        case TReadStatus::End:
            lines.Finish(line);
            return TReadEnd::End;
        case TReadStatus::Interrupted:
            lines.Finish(line);
            return TReadEnd::Interrupted;
        case TReadStatus::Failed:
            throw TUserError("Unable to read " + DisplayName(path) + ": " + stream.Reason());
        }
    }
}

TCheckProgram LoadProgram(const std::string& path) {
    TProgramReader reader(path);
    ReadLines(path, [&](std::string_view text, size_t number) { reader.Line(text, number); });
    return reader.Finish();
}

// Standard output, written line by line as the report grows (so a failure shows as it arrives), with the
// progress line on standard error blanked first. With --format text and --report FILE, FILE receives the
// same text.
class TReportPrinter {
public:
    explicit TReportPrinter(const TCheckOptions& options)
        : enabled_(options.Format == TReportFormat::Text || options.Report.has_value()) {
        if (options.Format == TReportFormat::Text && options.Report) {
            copy_ = std::make_unique<TOutputFile>(*options.Report);
        }
    }
    void Print(std::string_view text) {
        progress_.Finish();
        if (enabled_) {
            out_.Write(text);
        }
        if (copy_) {
            copy_->Write(text);
        }
    }
    void Progress(size_t reported, size_t blocks) {
        const auto clamp = [](size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); };
        progress_.Blocks(clamp(reported), clamp(blocks));
    }
    void Commit() {
        progress_.Finish();
        if (copy_) {
            copy_->Commit();
        }
        out_.Commit();
    }
    TOutputFile& Out() { return out_; }

private:
    bool enabled_;
    TOutputFile out_{"-"};
    std::unique_ptr<TOutputFile> copy_; // the text report's --report FILE
    TProgressLine progress_{TProgressLine::TerminalStream(false)};
};

// Feeds the captures to the run in order; an interrupt ends the reading of them all.
TReadEnd FeedCaptures(TCheckRun& run, const std::vector<std::string>& captures, TReportPrinter& printer) {
    const size_t blocks = run.Program() != nullptr ? run.Program()->Blocks().size() : 0;
    for (const auto& path : captures) {
        run.BeginCapture(DisplayName(path));
        const TReadEnd end = ReadLines(
            path,
            [&](std::string_view text, size_t number) {
                run.Line(text, number);
                if (blocks > 0) {
                    printer.Progress(run.Counts().Reported, blocks);
                }
            },
            [&] { return run.AllReported(); });
        if (end == TReadEnd::Interrupted) {
            printer.Print("check interrupted in " + DisplayName(path) +
                          ": the rest of the input was not read\n");
            return end;
        }
    }
    return TReadEnd::End;
}

std::vector<std::string> CaptureNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const auto& path : paths) {
        names.push_back(DisplayName(path));
    }
    return names;
}

// Writes the report in a machine-readable format to --report FILE, or to standard output when there is no
// --report. (The text report went out line by line through the printer.)
void WriteFormattedReport(const TCheckOptions& options, const std::vector<const TCheckRun*>& runs,
                          TReportPrinter& printer) {
    if (options.Format == TReportFormat::Text) {
        return;
    }
    if (!options.Report) {
        WriteReport(options.Format, runs, [&](std::string_view bytes) { printer.Out().Write(bytes); });
        return;
    }
    TOutputFile file(*options.Report);
    WriteReport(options.Format, runs, [&](std::string_view bytes) { file.Write(bytes); });
    file.Commit();
}

// Writes a program of the blocks of `path` that did not pass: the lines before the first block, those blocks
// (each from the line after the separator before it through its own separator) and the lines after the last
// block. Returns how many blocks it holds; writes nothing when that is none.
size_t WriteRerunProgram(const std::string& path, const TCheckRun& run, const std::string& outPath) {
    const auto& outcomes = run.Outcomes();
    const size_t count = static_cast<size_t>(std::count_if(
        outcomes.begin(), outcomes.end(), [](const auto& o) { return o.Status != TBlockStatus::Passed; }));
    if (count == 0) {
        return 0;
    }
    TOutputFile out(outPath);
    std::string segment; // lines since the last separator (or "Main:"), each with CR LF
    bool segmentHasBlock = false;
    size_t blocksSeen = 0;
    std::string_view relation;
    ReadLines(path, [&](std::string_view line, size_t) {
        segment.append(line).append("\r\n");
        if (line.substr(0, ProgramText::ReportPrefix.size()) == ProgramText::ReportPrefix) {
            segmentHasBlock = true;
        }
        const bool separator = line == ProgramText::Separator;
        if (!separator && !(line == "Main:" && blocksSeen == 0)) {
            return;
        }
        if (segmentHasBlock) {
            if (blocksSeen < outcomes.size() && outcomes[blocksSeen].Status != TBlockStatus::Passed) {
                out.Write(segment);
            }
            ++blocksSeen;
        } else if (blocksSeen == 0) {
            out.Write(segment); // the header, declarations and subroutines
        }
        segment.clear();
        segmentHasBlock = false;
    });
    out.Write(segment); // after the last block: "    Stop"
    out.Commit();
    return count;
}

int RunSingle(const TCheckOptions& options) {
    std::optional<TCheckProgram> program;
    if (options.Program) {
        program = LoadProgram(*options.Program);
    }
    const bool keepResults = options.Format != TReportFormat::Text && !program;
    TReportPrinter printer(options);
    TCheckRun run(
        program ? &*program : nullptr, [&](const std::string& line) { printer.Print(line); }, keepResults);
    {
        TInterruptWatch interrupts;
        FeedCaptures(run, options.Captures, printer);
    }
    if (run.Counts().Results == 0) {
        throw TUserError(NoResultMessage(CaptureNames(options.Captures)));
    }
    run.End();
    printer.Print(run.Summary());
    WriteFormattedReport(options, {&run}, printer);
    if (options.Rerun) {
        const size_t count = WriteRerunProgram(*options.Program, run, *options.Rerun);
        printer.Print(count == 0
                          ? "every block passed: nothing to run again, " + *options.Rerun + " not written\n"
                          : CountOf(count, "block", "blocks") + " to run again written to " + *options.Rerun +
                                "\n");
    }
    printer.Commit();
    return run.ExitCode();
}

// --- Campaigns -----------------------------------------------------------------------------------------

std::string FileStem(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The programs of a campaign folder, as its manifest lists them (refused ones left out).
std::vector<std::string> CampaignPrograms(const std::string& folder) {
    const std::string manifestPath = JoinPath(folder, ManifestName);
    const std::optional<std::string> manifest = ReadRegularFile(manifestPath);
    if (!manifest) {
        throw TUserError("Unable to read " + manifestPath + ": " + ReadFailureReason(manifestPath));
    }
    std::vector<std::string> programs;
    TLineSplitter lines;
    const auto visit = [&](std::string_view line, size_t number) {
        if (number == 1 || line.empty()) {
            return; // the header
        }
        std::vector<std::string_view> fields;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
            if (tab == std::string_view::npos) {
                break;
            }
            start = tab + 1;
        }
        if (std::find(fields.begin(), fields.end(), "refused") == fields.end()) {
            programs.emplace_back(fields.front());
        }
    };
    lines.Feed(*manifest, visit);
    lines.Finish(visit);
    if (programs.empty()) {
        throw TUserError(manifestPath + " lists no program");
    }
    return programs;
}

struct TCampaignProgram {
    std::string File; // as the manifest names it
    std::string Path; // DIR/File
    std::vector<std::string> Captures;
    std::unique_ptr<TCheckProgram> Program;
};

void EnsureLoaded(TCampaignProgram& program) {
    if (!program.Program) {
        program.Program = std::make_unique<TCheckProgram>(LoadProgram(program.Path));
    }
}

// The program that a capture whose name does not tell ran: the one that prints most of its first results.
// Returns the index, or the text of why none can be named.
std::variant<size_t, std::string> MatchByResults(const std::string& capture,
                                                 std::vector<TCampaignProgram>& programs) {
    if (capture == "-" || PathKind(capture) != TPathKind::File) {
        return "its name does not tell its program (<kind1>_<op>_<kind2>.log), and only a file can be "
               "matched by its results";
    }
    std::vector<std::string> relations;
    ReadLines(
        capture,
        [&](std::string_view line, size_t) {
            if (const auto result = ParseResultLine(line); result && relations.size() < MatchResults) {
                relations.emplace_back(result->Relation);
            }
        },
        [&] { return relations.size() >= MatchResults; });
    if (relations.empty()) {
        return "no result line";
    }
    std::vector<size_t> best;
    size_t bestScore = 0;
    for (size_t i = 0; i < programs.size(); ++i) {
        EnsureLoaded(programs[i]);
        size_t score = 0;
        for (const auto& relation : relations) {
            score += programs[i].Program->FirstPrinting(relation, 0) ? 1 : 0;
        }
        if (score > bestScore) {
            best = {i};
            bestScore = score;
        } else if (score == bestScore && score > 0) {
            best.push_back(i);
        }
    }
    if (best.empty()) {
        return "its results are those of no program of the campaign";
    }
    if (best.size() > 1) {
        std::string names;
        for (size_t i = 0; i < best.size() && i < 3; ++i) {
            names += (i == 0 ? "" : ", ") + programs[best[i]].File;
        }
        if (best.size() > 3) {
            names += " and " + std::to_string(best.size() - 3) + " more";
        }
        return "its results fit " + names + " alike: name it after its program (<kind1>_<op>_<kind2>.log)";
    }
    return best.front();
}

int RunCampaign(const TCheckOptions& options) {
    const std::string& folder = *options.Campaign;
    std::vector<TCampaignProgram> programs;
    std::map<std::string, size_t> byStem;
    for (const auto& file : CampaignPrograms(folder)) {
        byStem.emplace(FileStem(file), programs.size());
        programs.push_back({file, JoinPath(folder, file), {}, nullptr});
    }

    TReportPrinter printer(options);
    size_t unpaired = 0;
    for (const auto& capture : options.Captures) {
        const auto named = byStem.find(FileStem(capture));
        if (named != byStem.end() && capture != "-") {
            programs[named->second].Captures.push_back(capture);
            continue;
        }
        const auto match = MatchByResults(capture, programs);
        if (const size_t* index = std::get_if<size_t>(&match)) {
            programs[*index].Captures.push_back(capture);
        } else {
            printer.Print(DisplayName(capture) + ": not checked: " + std::get<std::string>(match) + "\n");
            ++unpaired;
        }
    }

    std::vector<std::unique_ptr<TCheckRun>> runs;
    std::vector<std::string> lines;
    size_t passed = 0;
    size_t failed = 0;
    size_t withoutCapture = 0;
    TCheckCounts total;
    size_t totalMissing = 0;
    bool interrupted = false;
    for (auto& program : programs) {
        EnsureLoaded(program);
        const size_t blocks = program.Program->Blocks().size();
        if (program.Captures.empty() || interrupted) {
            runs.push_back(std::make_unique<TCheckRun>(program.Program.get(), [](const std::string&) {}));
            lines.push_back(program.Path + ": " + CountOf(blocks, "block", "blocks") + ": no capture\n");
            ++withoutCapture;
            totalMissing += blocks;
            continue;
        }
        auto run = std::make_unique<TCheckRun>(program.Program.get(),
                                               [&](const std::string& line) { printer.Print(line); });
        {
            TInterruptWatch interrupts;
            interrupted = FeedCaptures(*run, program.Captures, printer) == TReadEnd::Interrupted;
        }
        run->End();
        const TCheckCounts& counts = run->Counts();
        std::string line = program.Path + ": " + CountOf(blocks, "block", "blocks") + ": " +
                           std::to_string(counts.Results - counts.Failed) + " passed, " +
                           std::to_string(counts.Failed) + " failed, " + std::to_string(run->Missing()) +
                           " did not report";
        if (counts.OutOfPlace > 0) {
            line += ", " + CountOf(counts.OutOfPlace, "result", "results") + " out of place";
        }
        if (counts.Results == 0) {
            line += " (" + NoResultMessage(CaptureNames(program.Captures)) + ")";
        }
        lines.push_back(line + "\n");
        (run->ExitCode() == 0 ? passed : failed) += 1;
        total.Results += counts.Results;
        total.Failed += counts.Failed;
        total.Skipped += counts.Skipped;
        total.Prefixed += counts.Prefixed;
        total.OutOfPlace += counts.OutOfPlace;
        totalMissing += run->Missing();
        runs.push_back(std::move(run));
    }

    std::string summary;
    for (const auto& line : lines) {
        summary += line;
    }
    summary += CountOf(programs.size(), "program", "programs") + ": " + std::to_string(passed) + " passed, " +
               std::to_string(failed) + " failed, " + std::to_string(withoutCapture) + " without a capture";
    if (unpaired > 0) {
        summary += "; " + CountOf(unpaired, "capture", "captures") + " not checked";
    }
    summary += "\n" + CountOf(total.Results, "comparison", "comparisons") + ": " +
               std::to_string(total.Results - total.Failed) + " passed, " + std::to_string(total.Failed) +
               " failed; " + CountOf(totalMissing, "block", "blocks") + " did not report, " +
               CountOf(total.OutOfPlace, "result", "results") + " out of place\n";
    summary += CountOf(total.Skipped, "other line", "other lines") + " skipped";
    if (total.Prefixed > 0) {
        summary += ", " + CountOf(total.Prefixed, "result line", "result lines") + " carried a prefix";
    }
    printer.Print(summary + "\n");

    std::vector<const TCheckRun*> views;
    for (const auto& run : runs) {
        views.push_back(run.get());
    }
    WriteFormattedReport(options, views, printer);
    printer.Commit();
    return failed == 0 && withoutCapture == 0 && unpaired == 0 ? 0 : 1;
}

} // namespace

std::string CheckUsageText() {
    return "Usage: comparison-gen check LOG... [--program FILE] [--format F] [--report FILE]\n"
           "                        [--rerun OUT.bas]\n"
           "       comparison-gen check --campaign DIR LOG... [--format F] [--report FILE]\n"
           "\n"
           "Reads serial captures of a device running generated programs as they arrive (\"-\" is standard\n"
           "input; a serial port such as /dev/ttyUSB0 works live). A result is the relation followed by\n"
           "\" Yes\" or \" No ********\" at the end of a line, whatever stands before it (a timestamp, a\n"
           "port name); other lines are skipped and counted. Every failure is printed as it arrives, then\n"
           "the summary: at the end of the input, when every block of a live device's program has reported,\n"
           "or on Ctrl-C. On a terminal a progress line shows the blocks reported.\n"
           "\n"
           "  --program FILE     the generated program that ran (several captures are one run, in order):\n"
           "                     every block must report once and in order; a failure or a block that did\n"
           "                     not report is named by the program's line of its If and its block number\n"
           "  --campaign DIR     check a campaign folder: each capture is paired with its program by its\n"
           "                     name (DIR/<kind1>_<op>_<kind2>.bas for <kind1>_<op>_<kind2>.log) or else\n"
           "                     by its results; one line per program of DIR/manifest.tsv and a total\n"
           "  --format F         text (the default), tap, junit or json: the report for CI, on standard\n"
           "                     output in place of the text, or in --report FILE\n"
           "  --report FILE      write the --format report to FILE; the text still goes to standard output\n"
           "  --rerun OUT.bas    with --program: write a program of only the blocks that failed or did\n"
           "                     not report (same header and subroutines), to run again\n"
           "  -h, --help         show this text\n"
           "\n"
           "Exit status: 0 every comparison passed (and every block reported); 1 a failure, a block or a\n"
           "program without a report, or a capture that could not be paired; 2 no result line at all, or a\n"
           "file that cannot be read.\n";
}

int RunCheckCommand(const std::vector<std::string>& args) {
    const TCheckOptions options = ParseCheckOptions(args);
    if (options.Help) {
        TOutputFile out("-");
        out.Write(CheckUsageText());
        out.Commit();
        return 0;
    }
    return options.Campaign ? RunCampaign(options) : RunSingle(options);
}
