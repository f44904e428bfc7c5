#include "check_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <variant>

#include "baseline.h"
#include "campaign.h"
#include "check_files.h"
#include "errors.h"
#include "message_text.h"
#include "output_file.h"
#include "output_rules.h"
#include "platform_files.h"
#include "platform_input.h"
#include "platform_places.h"
#include "progress.h"
#include "report_printer.h"
#include "serial_check.h"

namespace {

constexpr size_t MatchResults = 64; // results read from a capture to find its program by

std::vector<std::string> CaptureNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const auto& path : paths) {
        names.push_back(InputDisplayName(path));
    }
    return names;
}

// How feeding captures to a run ended: at their end (or a live device's last block), on an interrupt, or
// where a capture could not be opened or read.
struct TFeedEnd {
    TReadEnd End = TReadEnd::End;
    std::string Capture; // the capture that failed
    std::string Reason;  // the system's words
};

// "<capture>: <reason>: the rest of the input was not read".
std::string CutShortNote(const TFeedEnd& end) {
    return ShownValue(InputDisplayName(end.Capture)) + ": " + end.Reason +
           ": the rest of the input was not read\n";
}

// Feeds the captures to the run in order; an interrupt ends the reading of them all, and so does a capture
// that cannot be opened or read (what was read before still counts).
TFeedEnd FeedCaptures(TCheckRun& run, const std::vector<std::string>& captures, TReportPrinter& printer) {
    const size_t blocks = run.Program() != nullptr ? run.Program()->Blocks().size() : 0;
    for (const auto& path : captures) {
        run.BeginCapture(InputDisplayName(path));
        TFeedEnd end;
        end.End = ReadLines(
            path,
            [&](std::string_view text, size_t number) {
                run.Line(text, number);
                if (blocks > 0) {
                    const auto clamp = [](size_t n) {
                        return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
                    };
                    printer.Progress().Blocks(clamp(run.Counts().Reported), clamp(blocks));
                }
            },
            [&] { return run.AllReported(); }, &end.Reason);
        if (end.End == TReadEnd::Interrupted) {
            printer.Note("check interrupted in " + ShownValue(InputDisplayName(path)) +
                         ": the rest of the input was not read\n");
            return end;
        }
        if (end.End == TReadEnd::Failed) {
            end.Capture = path;
            return end;
        }
    }
    return {};
}

// The inputs and outputs of a check, refused before anything is read when an output may not be written or
// would overwrite an input or another output.
void CheckFileRoles(const TCheckOptions& options, const std::string& manifest = {},
                    const std::vector<std::string>& programs = {}) {
    TFileRoles roles;
    for (const auto& capture : options.Captures) {
        roles.Input("the capture", capture);
    }
    if (options.Program) {
        roles.Input("--program", *options.Program);
    }
    if (!manifest.empty()) {
        roles.Input("the campaign's manifest", manifest);
    }
    for (const auto& program : programs) {
        roles.Input("the campaign's program", program);
    }
    if (options.Report) {
        roles.Output("--report", *options.Report);
    }
    if (options.Junit) {
        roles.Output("--junit", *options.Junit);
    }
    if (options.Rerun) {
        roles.Output("--rerun", *options.Rerun);
    }
    roles.Check();
}

int RunSingle(const TCheckOptions& options) {
    CheckFileRoles(options);
    std::optional<TCheckProgram> program;
    if (options.Program) {
        program = LoadCheckProgram(*options.Program);
    }
    const bool keepResults = options.Format != TReportFormat::Text && !program;
    TReportPrinter printer(options.Format, options.Report, options.Junit);
    TCheckRun run(
        program ? &*program : nullptr, [&](const std::string& line) { printer.Print(line); }, keepResults);
    TFeedEnd end;
    {
        TInterruptWatch interrupts;
        end = FeedCaptures(run, options.Captures, printer);
    }
    if (run.Counts().Results == 0) {
        if (end.End == TReadEnd::Failed) {
            throw TUserError("Unable to read " + ShownValue(InputDisplayName(end.Capture)) + ": " +
                             end.Reason);
        }
        throw TUserError(NoResultMessage(CaptureNames(options.Captures)));
    }
    // A read that failed ends the input like its end: what was read is reported, and the status says that
    // it was not all.
    if (end.End == TReadEnd::Failed) {
        printer.Note(CutShortNote(end));
    }
    run.End();
    printer.Print(run.Summary());
    TReportRecord record;
    record.Command = "comparison-gen check";
    const std::string programPath = options.Program.value_or("");
    record.Programs.push_back(ProgramRecordOf(run, programPath, ReadProgramComparison(programPath)));
    if (options.Baseline) {
        ClassifyAgainst(record, *options.Baseline);
        printer.Print(BaselineText(record));
    }
    record.ExitCode = end.End == TReadEnd::Failed ? 2
                      : options.Baseline          ? (CountClasses(record).Fails() ? 1 : 0)
                                                  : run.ExitCode();
    printer.WriteFormatted({&run}, &record);
    if (options.Rerun) {
        const size_t count = WriteRerunProgram(*options.Program, run, *options.Rerun);
        const std::string rerun = ShownValue(*options.Rerun);
        if (count > 0) {
            printer.Print(CountOf(count, "block", "blocks") + " to run again written to " + rerun + "\n");
        } else if (RemoveOldOutput(*options.Rerun)) {
            // An old rerun program left there would run blocks that have passed since.
            printer.Print("every block passed: nothing to run again, the old " + rerun + " removed\n");
        } else {
            printer.Print("every block passed: nothing to run again, " + rerun + " not written\n");
        }
    }
    printer.Commit();
    return record.ExitCode;
}

// --- Campaigns -----------------------------------------------------------------------------------------

struct TCampaignProgram {
    std::string File; // as the manifest names it
    std::string Path; // DIR/File
    std::vector<std::string> Captures;
    std::unique_ptr<TCheckProgram> Program;
};

void EnsureLoaded(TCampaignProgram& program) {
    if (!program.Program) {
        program.Program = std::make_unique<TCheckProgram>(LoadCheckProgram(program.Path));
    }
}

// A capture that could not be read, and the system's reason.
struct TUnreadable {
    std::string Reason;
};

// The program that a capture whose name does not tell ran: the one that prints most of its first results.
// Returns the index, the text of why none can be named, or why the capture could not be read.
std::variant<size_t, std::string, TUnreadable> MatchByResults(const std::string& capture,
                                                              std::vector<TCampaignProgram>& programs) {
    if (capture == "-" || PathKind(capture) != TPathKind::File) {
        return "its name does not tell its program (<kind1>_<op>_<kind2>.log), and only a file can be "
               "matched by its results";
    }
    std::vector<std::string> relations;
    std::string failure;
    const TReadEnd end = ReadLines(
        capture,
        [&](std::string_view line, size_t) {
            if (const auto result = ParseResultLine(line); result && relations.size() < MatchResults) {
                relations.emplace_back(result->Relation);
            }
        },
        [&] { return relations.size() >= MatchResults; }, &failure);
    if (end == TReadEnd::Failed) {
        return TUnreadable{failure};
    }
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
            names += (i == 0 ? "" : ", ") + ShownValue(programs[best[i]].File);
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
    std::vector<std::string> paths;
    for (const auto& file : CampaignPrograms(folder)) {
        byStem.emplace(FileStemOf(file), programs.size());
        programs.push_back({file, JoinPath(folder, file), {}, nullptr});
        paths.push_back(programs.back().Path);
    }
    CheckFileRoles(options, JoinPath(folder, ManifestName), paths);

    TReportPrinter printer(options.Format, options.Report, options.Junit);
    size_t unpaired = 0;
    size_t unreadable = 0; // captures that could not be opened or read to their end
    for (const auto& capture : options.Captures) {
        // A capture that cannot be read is named with the system's reason (a glob that matched nothing
        // names a file "*.log" that is not there); the others are checked all the same.
        if (const std::string reason = CaptureReadFailure(capture); !reason.empty()) {
            printer.Note(ShownValue(capture) + ": " + reason + "\n");
            ++unreadable;
            continue;
        }
        const auto named = byStem.find(FileStemOf(capture));
        if (named != byStem.end() && capture != "-") {
            programs[named->second].Captures.push_back(capture);
            continue;
        }
        const auto match = MatchByResults(capture, programs);
        if (const size_t* index = std::get_if<size_t>(&match)) {
            programs[*index].Captures.push_back(capture);
        } else if (const auto* failed = std::get_if<TUnreadable>(&match)) {
            printer.Note(ShownValue(capture) + ": " + failed->Reason + "\n");
            ++unreadable;
        } else {
            printer.Note(ShownValue(InputDisplayName(capture)) +
                         ": not checked: " + std::get<std::string>(match) + "\n");
            ++unpaired;
        }
    }
    const bool anyCapture = std::any_of(programs.begin(), programs.end(),
                                        [](const auto& program) { return !program.Captures.empty(); });

    std::vector<std::unique_ptr<TCheckRun>> runs;
    std::string lines;
    size_t passed = 0;
    size_t failed = 0;
    size_t withoutCapture = 0;
    TRunTally tally;
    bool interrupted = false;
    for (auto& program : programs) {
        EnsureLoaded(program);
        const size_t blocks = program.Program->Blocks().size();
        if (program.Captures.empty() || interrupted) {
            runs.push_back(std::make_unique<TCheckRun>(program.Program.get(), [](const std::string&) {}));
            // Where no capture was paired at all, a line per program would say only that.
            if (anyCapture) {
                lines +=
                    ShownValue(program.Path) + ": " + CountOf(blocks, "block", "blocks") + ": no capture\n";
            }
            ++withoutCapture;
            tally.AddUnreported(blocks);
            continue;
        }
        auto run = std::make_unique<TCheckRun>(program.Program.get(),
                                               [&](const std::string& line) { printer.Print(line); });
        TFeedEnd end;
        {
            TInterruptWatch interrupts;
            end = FeedCaptures(*run, program.Captures, printer);
        }
        interrupted = end.End == TReadEnd::Interrupted;
        if (end.End == TReadEnd::Failed) {
            printer.Note(CutShortNote(end));
            ++unreadable;
        }
        run->End();
        const bool noResult = run->Counts().Results == 0;
        lines += ProgramLine(ShownValue(program.Path), *run,
                             noResult ? NoResultMessage(CaptureNames(program.Captures)) : "") +
                 "\n";
        (run->ExitCode() == 0 ? passed : failed) += 1;
        tally.Add(*run);
        runs.push_back(std::move(run));
    }

    std::string summary =
        lines + ProgramsText(programs.size(),
                             {{passed, "passed"}, {failed, "failed"}, {withoutCapture, "without a capture"}});
    if (unpaired > 0) {
        summary += "; " + CountOf(unpaired, "capture", "captures") + " not checked";
    }
    if (unreadable > 0) {
        summary += "; " + CountOf(unreadable, "capture", "captures") + " could not be read";
    }
    summary += "\n" + tally.ComparisonsLine() + tally.SkippedText();
    printer.Print(summary + "\n");

    std::vector<const TCheckRun*> views;
    TReportRecord record;
    record.Command = "comparison-gen check";
    SetRecordCampaign(record, folder);
    for (size_t i = 0; i < runs.size(); ++i) {
        views.push_back(runs[i].get());
        record.Programs.push_back(
            ProgramRecordOf(*runs[i], programs[i].Path, ReadProgramComparison(programs[i].Path)));
    }
    if (options.Baseline) {
        ClassifyAgainst(record, *options.Baseline);
        printer.Print(BaselineText(record));
    }
    record.ExitCode = unreadable > 0     ? 2
                      : options.Baseline ? (CountClasses(record).Fails() || unpaired > 0 ? 1 : 0)
                      : failed == 0 && withoutCapture == 0 && unpaired == 0 ? 0
                                                                            : 1;
    printer.WriteFormatted(views, &record);
    printer.Commit();
    return record.ExitCode;
}

} // namespace

int RunCheck(const TCheckOptions& options) {
    return options.Campaign ? RunCampaign(options) : RunSingle(options);
}
