/*
 * Captures and programs are read through one loop, which splits the bytes of a file, standard
 * input or device into numbered lines and hands each to a callback. Loading a program feeds those
 * lines to a parser, while writing a rerun gathers them into segments and copies the ones it
 * wants. The rerun matches blocks to the run's outcomes by position alone, so it needs the same
 * program, in the same block order, that the run was made from.
 */
#include "check_files.h"

#include <algorithm>
#include <string_view>

#include "errors.h"
#include "message_text.h"
#include "output_file.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_input.h"
#include "program_text.h"

namespace {

// A failure to read, raised or handed back as the caller asked.
TReadEnd ReadFailed(const std::string& path, const std::string& reason, std::string* failure) {
    // A null `failure` means the caller wants the exception, so with it this function never
    // returns.
    if (failure == nullptr) {
        throw TUserError("Unable to read " + ShownValue(InputDisplayName(path)) +
                         (reason.empty() ? "" : ": " + reason));
    }
    *failure = reason;
    return TReadEnd::Failed;
}

} // namespace

std::string InputDisplayName(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

std::string CaptureReadFailure(const std::string& path) {
    if (path == "-") {
        return "";
    }
    const TPathKind kind = PathKind(path);
    if (kind == TPathKind::Other) {
        return ""; // a port, a FIFO: opened when its turn comes
    }
    return ReadFailureReason(path);
}

TReadEnd ReadLines(const std::string& path, const TLineSplitter::TVisit& line,
                   const std::function<bool()>& stop, std::string* failure) {
    TInputStream stream = path == "-" ? TInputStream::StandardInput() : TInputStream::Open(path);
    if (!stream.IsOpen()) {
        return ReadFailed(path, stream.Reason(), failure);
    }
    TLineSplitter lines;
    char buffer[16384];
    for (;;) {
        size_t count = 0;
        switch (stream.Read(buffer, sizeof buffer, count)) {
        case TReadStatus::Data: {
            // One read can hold several lines, and Feed goes through them all. Once `stop()` has
            // turned true, this flag drops the later lines of the same buffer. `stop()` is asked
            // only for a device, so a file is read to its end.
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
            // Hands on a last line that has no line end, which Feed alone would hold back.
            lines.Finish(line);
            return TReadEnd::End;
        case TReadStatus::Interrupted:
            lines.Finish(line);
            return TReadEnd::Interrupted;
        case TReadStatus::Failed:
            // What was read counts, as at an end of the input.
            lines.Finish(line);
            return ReadFailed(path, stream.Reason(), failure);
        }
    }
}

TCheckProgram LoadCheckProgram(const std::string& path) {
    // Opening a FIFO to read it waits for a writer, and a device never ends.
    if (path != "-" && PathKind(path) != TPathKind::File) {
        const std::string reason = ReadFailureReason(path);
        // An empty reason means the path could be read but is of the wrong kind, so the message
        // supplies its own words.
        ReadFailed(path, reason.empty() ? "Not a regular file" : reason, nullptr);
    }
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
        // The main label closes a segment only before the first block, which parts the preamble
        // from block 0. Later, an equal line is ordinary text.
        if (!separator && !(line == ProgramText::MainLabel && blocksSeen == 0)) {
            return;
        }
        if (segmentHasBlock) {
            // With outcomes passed, failed, passed, the segments at positions 0 and 2 are dropped
            // and position 1 is written, so the function returns 1.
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
