#include "check_files.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "errors.h"
#include "output_file.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_input.h"
#include "platform_places.h"
#include "program_text.h"

namespace {

TInputStream OpenInput(const std::string& path) {
    TInputStream stream = path == "-" ? TInputStream::StandardInput() : TInputStream::Open(path);
    if (!stream.IsOpen()) {
        throw TUserError("Unable to read " + InputDisplayName(path) + ": " + stream.Reason());
    }
    return stream;
}

} // namespace

std::string InputDisplayName(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

TReadEnd ReadLines(const std::string& path, const TLineSplitter::TVisit& line,
                   const std::function<bool()>& stop) {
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
            throw TUserError("Unable to read " + InputDisplayName(path) + ": " + stream.Reason());
        }
    }
}

TCheckProgram LoadCheckProgram(const std::string& path) {
    TProgramReader reader(path);
    ReadLines(path, [&](std::string_view text, size_t number) { reader.Line(text, number); });
    return reader.Finish();
}

size_t WriteRerunProgram(const std::string& programPath, const TCheckRun& run, const std::string& outPath) {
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
    ReadLines(programPath, [&](std::string_view line, size_t) {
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

std::string FileStem(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
