// The checker fed a program and a capture of any bytes (split at the first line "=====", the program before
// it; without one the whole input is a capture): reading the program, lining its blocks up with the results,
// the text report and the three reports for CI must never crash, and every report must be valid UTF-8 with
// no control character but LF, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check_report.h"
#include "errors.h"
#include "line_splitter.h"
#include "serial_check.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Valid UTF-8 with no control character but LF: what every report promises.
bool Clean(std::string_view text) {
    return PrintableUtf8(text, true) == text;
}

void Feed(TCheckRun& run, std::string_view name, std::string_view bytes) {
    run.BeginCapture(std::string(name));
    TLineSplitter lines;
    const auto visit = [&](std::string_view line, size_t number) { run.Line(line, number); };
    // In two pieces, as a port delivers them.
    const size_t half = bytes.size() / 2;
    lines.Feed(bytes.substr(0, half), visit);
    lines.Feed(bytes.substr(half), visit);
    lines.Finish(visit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view Split = "\n=====\n";
    const size_t split = input.find(Split);
    const std::string_view capture = split == std::string_view::npos ? input : input.substr(split + Split.size());

    std::optional<TCheckProgram> program;
    if (split != std::string_view::npos) {
        try {
            program = ReadCheckProgram({"p\x1B\xC2\x85.bas", std::string(input.substr(0, split))});
        } catch (const TUserError&) {
        }
    }
    std::string text;
    TCheckRun run(program ? &*program : nullptr, [&](const std::string& line) { text += line; }, true);
    Feed(run, "cap\x9B.log", capture);
    run.End();
    text += run.Summary();
    Require(run.ExitCode() == 0 || run.ExitCode() == 1);
    if (program) {
        Require(run.Counts().Reported + run.Missing() == program->Blocks().size());
    }
    for (const TReportFormat format : {TReportFormat::Tap, TReportFormat::Junit, TReportFormat::Json}) {
        std::string report;
        WriteReport(format, {&run}, [&](std::string_view bytes) { report += bytes; });
        Require(Clean(report));
    }
    return 0;
}
