#include "check_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "campaign.h"
#include "message_text.h"
#include "report_html.h"
#include "report_record.h"

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

void AppendHexEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 0xF];
}

// The length of the UTF-8 sequence that starts `text` (at least two bytes), or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    uint32_t min = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

std::string XmlText(std::string_view text) {
    return MarkupText(text, true);
}

// TAP descriptions end at a "#" (a directive follows): keep them out.
std::string TapText(std::string_view text) {
    std::string out = PrintableUtf8(text);
    for (char& c : out) {
        if (c == '#') {
            c = '_';
        }
    }
    return out;
}

// One test of a run, as every format shows it.
struct TTest {
    std::string Name;    // "block 51: -1 < 0", or "cap.log:3: -1 < 0" without a program
    std::string File;    // "test.bas", or the capture "cap.log"
    std::string Status;  // "passed", "failed", "did not report", "out of place", "error", "not started"
    std::string Message; // for a test that did not pass: what went wrong
    std::string Capture; // where its report stands ("cap.log:3"), "" when none
    size_t Line = 0;     // in File: the block's If, or the result's line; 0 when none
    TBaselineClass Class = TBaselineClass::None;
    double Seconds = 0; // from the result before its report to its report

    // "test.bas:412", "cap.log:3", or the file alone.
    std::string Where() const { return Line == 0 ? File : File + ":" + std::to_string(Line); }
};

// The record of the run at `index`, where there is one.
const TProgramRecord* RecordOf(const TReportRecord* record, size_t index) {
    return record != nullptr && index < record->Programs.size() ? &record->Programs[index] : nullptr;
}

std::string CaptureWhere(const TCheckRun& run, uint32_t capture, size_t line) {
    if (line == 0 || capture >= run.Captures().size()) {
        return "";
    }
    return run.Captures()[capture] + ":" + std::to_string(line);
}

// Calls `visit` for every test of the run, in order: with a program, a test for every block whatever
// happened to it (a run that could not happen has every block in error, or skipped when it never started).
// A run without a program that could not happen is one test, in error.
template <typename TVisit>
void ForEachTest(const TCheckRun& run, TVisit visit, const TProgramRecord* record = nullptr) {
    const std::string whole = run.NotStarted() ? "not started" : "error";
    if (!run.Error().empty() && run.Program() == nullptr) {
        visit(TTest{run.Error(), run.Captures().empty() ? "" : run.Captures().front(), whole, run.Error(), "",
                    0});
        return;
    }
    if (const TCheckProgram* program = run.Program()) {
        const auto& blocks = program->Blocks();
        for (size_t i = 0; i < blocks.size(); ++i) {
            const TProgramBlock& block = blocks[i];
            const TBlockOutcome& outcome = run.Outcomes()[i];
            const std::string relation = ProgramRelation(block);
            TTest test{
                "block " + std::to_string(block.Number) + ": " + relation, program->Name(), "passed", "",
                CaptureWhere(run, outcome.Capture, outcome.CaptureLine),   block.IfLine};
            if (!run.Error().empty()) {
                test.Status = whole;
                test.Message = run.Error();
            } else if (outcome.Status == TBlockStatus::Failed) {
                test.Status = "failed";
                test.Message = "failed: " + relation;
            } else if (outcome.Status == TBlockStatus::NotReported) {
                test.Status = "did not report";
                test.Message = "did not report: " + relation;
            } else if (outcome.Status == TBlockStatus::CutShort) {
                test.Status = "error";
                test.Message = "cut short (" + run.CutShortWhy() + "): " + relation;
            }
            if (record != nullptr && i < record->Blocks.size()) {
                test.Class = record->Blocks[i].Class;
            }
            test.Seconds = outcome.Seconds;
            visit(test);
        }
        if (run.Counts().OutOfPlace > 0) {
            std::string notes;
            for (const auto& note : run.Notes()) {
                notes += note + "\n";
            }
            visit(TTest{program->Name() + ": results out of place", program->Name(), "out of place",
                        CountOf(run.Counts().OutOfPlace, "result", "results") + " out of place\n" + notes, "",
                        0});
        }
        return;
    }
    run.Results().ForEach([&](const TResultRecord& result) {
        const std::string where = CaptureWhere(run, result.Capture, result.Line);
        const bool known = result.Capture < run.Captures().size();
        TTest test{where + ": " + result.Relation,
                   known ? run.Captures()[result.Capture] : "",
                   result.Passed ? "passed" : "failed",
                   result.Passed ? "" : "failed: " + result.Relation,
                   where,
                   known ? result.Line : 0};
        visit(test);
    });
}

std::string RunName(const TCheckRun& run) {
    if (run.Program() != nullptr) {
        return run.Program()->Name();
    }
    std::string names;
    for (const auto& capture : run.Captures()) {
        names += (names.empty() ? "" : ", ") + capture;
    }
    return names;
}

struct TTotals {
    size_t Tests = 0;
    size_t Failures = 0;
    size_t Errors = 0;
    size_t Skipped = 0; // known failures of the baseline, and tests of programs never started
    double Seconds = 0;
};

TTotals CountTests(const TCheckRun& run, const TProgramRecord* record = nullptr) {
    TTotals totals;
    if (run.Program() == nullptr && run.Error().empty()) {
        // One test per result line: the counts say it without reading the results back.
        return {run.Results().Size(), run.Counts().Failed, 0, 0, run.Seconds()};
    }
    ForEachTest(
        run,
        [&](const TTest& test) {
            ++totals.Tests;
            const bool known = test.Class == TBaselineClass::Known;
            const bool skipped = known || test.Status == "not started";
            totals.Failures += test.Status == "passed" || test.Status == "error" || skipped ? 0 : 1;
            totals.Errors += test.Status == "error" ? 1 : 0;
            totals.Skipped += skipped ? 1 : 0;
            totals.Seconds += test.Seconds;
        },
        record);
    totals.Seconds = std::max(totals.Seconds, run.Seconds());
    return totals;
}

// Seconds as JUnit's "time" attribute: "0.125".
std::string TimeText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

} // namespace

std::string PrintableUtf8(std::string_view text, bool keepLineEnds) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if ((byte < 0x20 || byte == 0x7F) && !(keepLineEnds && byte == '\n')) {
            AppendHexEscape(out, byte);
            text.remove_prefix(1);
        } else if (byte < 0x80) {
            out += text[0];
            text.remove_prefix(1);
        } else if (const size_t length = Utf8SequenceLength(text); length > 0) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        } else {
            AppendHexEscape(out, byte);
            text.remove_prefix(1);
        }
    }
    return out;
}

std::optional<TReportFormat> ParseReportFormat(std::string_view given) {
    std::string text; // in any case: "JUNIT" is junit
    for (const char c : given) {
        text += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (text == "text") {
        return TReportFormat::Text;
    }
    if (text == "tap") {
        return TReportFormat::Tap;
    }
    if (text == "junit") {
        return TReportFormat::Junit;
    }
    if (text == "json") {
        return TReportFormat::Json;
    }
    if (text == "html") {
        return TReportFormat::Html;
    }
    return std::nullopt;
}

void WriteTapReport(const std::vector<const TCheckRun*>& runs, const TReportSink& out,
                    const TReportRecord* record) {
    size_t total = 0;
    for (const TCheckRun* run : runs) {
        total += CountTests(*run).Tests;
    }
    out("TAP version 13\n1.." + std::to_string(total) + "\n");
    size_t number = 0;
    for (size_t index = 0; index < runs.size(); ++index) {
        const TCheckRun* run = runs[index];
        out("# " + TapText(RunName(*run)) + "\n");
        ForEachTest(
            *run,
            [&](const TTest& test) {
                const bool passed = test.Status == "passed";
                const bool skipped = test.Status == "not started";
                // A test named by its place already ("cap.log:3: -1 < 0") is not preceded by it again.
                const bool namedByPlace = test.Name.starts_with(test.Where() + ": ");
                std::string line =
                    std::string(passed || skipped ? "ok " : "not ok ") + std::to_string(++number) + " - " +
                    (namedByPlace ? "" : TapText(test.Where()) + ": ") + TapText(test.Name) +
                    (skipped                                         ? " # SKIP " + TapText(test.Message)
                     : passed || test.Class != TBaselineClass::Known ? ""
                                                                     : " # TODO known failure") +
                    "\n";
                if (!passed && !skipped) {
                    // A YAML block that TAP 13 readers show with the failure.
                    line +=
                        "  ---\n  message: " + JsonString(test.Message.substr(0, test.Message.find('\n'))) +
                        "\n  status: " + JsonString(test.Status) + "\n";
                    if (!test.Capture.empty()) {
                        line += "  capture: " + JsonString(test.Capture) + "\n";
                    }
                    line += "  ...\n";
                }
                out(line);
            },
            RecordOf(record, index));
    }
}

void WriteJunitReport(const std::vector<const TCheckRun*>& runs, const TReportSink& out,
                      const TReportRecord* record, std::string_view command) {
    TTotals all;
    for (size_t index = 0; index < runs.size(); ++index) {
        const TTotals totals = CountTests(*runs[index], RecordOf(record, index));
        all.Tests += totals.Tests;
        all.Failures += totals.Failures;
        all.Errors += totals.Errors;
        all.Skipped += totals.Skipped;
        all.Seconds += totals.Seconds;
    }
    out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" + XmlText(command) + "\" tests=\"" +
        std::to_string(all.Tests) + "\" failures=\"" + std::to_string(all.Failures) + "\" errors=\"" +
        std::to_string(all.Errors) + "\"" +
        (all.Skipped > 0 ? " skipped=\"" + std::to_string(all.Skipped) + "\"" : "") + " time=\"" +
        TimeText(all.Seconds) + "\">\n");
    for (size_t index = 0; index < runs.size(); ++index) {
        const TCheckRun* run = runs[index];
        const TTotals totals = CountTests(*run, RecordOf(record, index));
        const std::string suite = XmlText(RunName(*run));
        out("  <testsuite name=\"" + suite + "\" tests=\"" + std::to_string(totals.Tests) + "\" failures=\"" +
            std::to_string(totals.Failures) + "\" errors=\"" + std::to_string(totals.Errors) +
            "\" skipped=\"" + std::to_string(totals.Skipped) + "\" time=\"" + TimeText(totals.Seconds) +
            "\">\n");
        if (!run->Notes().empty() && run->Counts().OutOfPlace == 0) {
            std::string notes;
            for (const auto& note : run->Notes()) {
                notes += note + "\n";
            }
            out("    <system-out>" + XmlText(notes) + "</system-out>\n");
        }
        ForEachTest(
            *run,
            [&](const TTest& test) {
                std::string element = "    <testcase classname=\"" + suite + "\" name=\"" +
                                      XmlText(test.Name) + "\" file=\"" + XmlText(test.File) + "\"" +
                                      (test.Line > 0 ? " line=\"" + std::to_string(test.Line) + "\"" : "") +
                                      " time=\"" + TimeText(test.Seconds) + "\"";
                if (test.Status == "not started") {
                    element +=
                        ">\n      <skipped message=\"" + XmlText(test.Message) + "\"/>\n    </testcase>\n";
                } else if (test.Status == "passed" && test.Class == TBaselineClass::Fixed) {
                    element += ">\n      <system-out>fixed: it failed in the baseline</system-out>\n    "
                               "</testcase>\n";
                } else if (test.Class == TBaselineClass::Known && test.Status != "passed") {
                    element += ">\n      <skipped message=\"" +
                               XmlText("known failure: " + test.Message.substr(0, test.Message.find('\n'))) +
                               "\"/>\n    </testcase>\n";
                } else if (test.Status == "passed") {
                    element += "/>\n";
                } else {
                    std::string detail = test.Message;
                    if (!test.Capture.empty()) {
                        detail += "\nreported at " + test.Capture;
                    }
                    const std::string kind = test.Status == "error" ? "error" : "failure";
                    element += ">\n      <" + kind + " type=\"" + XmlText(test.Status) + "\" message=\"" +
                               XmlText(test.Message.substr(0, test.Message.find('\n'))) + "\">" +
                               XmlText(detail) + "</" + kind + ">\n    </testcase>\n";
                }
                out(element);
            },
            RecordOf(record, index));
        out("  </testsuite>\n");
    }
    out("</testsuites>\n");
}

std::string MarkupText(std::string_view text, bool keepLineEnds) {
    std::string out;
    for (const char c : PrintableUtf8(text, keepLineEnds)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void WriteReport(TReportFormat format, const std::vector<const TCheckRun*>& runs, const TReportSink& out,
                 const TReportRecord* record, std::string_view command) {
    switch (format) {
    case TReportFormat::Tap:
        WriteTapReport(runs, out, record);
        break;
    case TReportFormat::Junit:
        WriteJunitReport(runs, out, record, command);
        break;
    case TReportFormat::Json:
    case TReportFormat::Html: {
        TReportRecord made;
        if (record == nullptr) {
            made.Command = command;
            for (const TCheckRun* run : runs) {
                const std::string name = run->Program() != nullptr ? run->Program()->Name() : "";
                made.Programs.push_back(ProgramRecordOf(*run, name, ReadProgramComparison(name)));
                made.ExitCode = std::max(made.ExitCode, run->ExitCode());
            }
        }
        const TReportRecord& written = record != nullptr ? *record : made;
        if (format == TReportFormat::Json) {
            WriteJsonRecord(written, out);
        } else {
            WriteHtmlReport(written, out);
        }
        break;
    }
    case TReportFormat::Text:
        for (const TCheckRun* run : runs) {
            out(run->Summary());
        }
        break;
    }
}
