#pragma once

#include <functional>
#include <string>
#include <vector>

#include "line_splitter.h"
#include "serial_check.h"

// The files a check reads and writes: captures read as they arrive (a file, standard input, a pipe, a
// terminal or a serial port), generated programs, and the rerun program. (A campaign's manifest is read by
// campaign.h.)
// Failures raise TUserError with the system's reason ("Unable to read capture.log: No such file or
// directory").

// How a reading ended.
enum class TReadEnd {
    End,         // the end of the input
    Stopped,     // `stop()` turned true after a line of a live device
    Interrupted, // Ctrl-C or SIGTERM, while a TInterruptWatch was in place
    Failed,      // the input could not be opened, or reading it failed (a port hung up): see `failure`
};

// The name a check gives an input: "standard input" for "-", else the path (messages show it by ShownValue).
std::string InputDisplayName(const std::string& path);

// Feeds the input's lines to `line` as they arrive, until its end, an interrupt, or `stop()` turning true
// after a line of a live device. When the input cannot be opened or a read fails, the lines read so far
// (and a last one without its end) have been handed on; with `failure` the reading then ends as Failed,
// `failure` set to the system's reason, else TUserError "Unable to read <name>: <reason>" is raised.
TReadEnd ReadLines(
    const std::string& path, const TLineSplitter::TVisit& line,
    const std::function<bool()>& stop = [] { return false; }, std::string* failure = nullptr);

// Why the capture at `path` cannot be read, in the system's words ("No such file or directory"), looked at
// without opening it (a port or a FIFO is not opened and so not waited on); "" when it may be read.
std::string CaptureReadFailure(const std::string& path);

// The generated program at `path` ("-": standard input), read for checking. Only a regular file is opened:
// a FIFO or a device is refused rather than waited on.
TCheckProgram LoadCheckProgram(const std::string& path);

// Writes to `outPath` a program of the blocks of the program at `programPath` that did not pass in `run`: the
// lines before the first block, those blocks (each from the line after the separator before it through its
// own separator) and the lines after the last block. Returns how many blocks it holds; writes nothing when
// that is none.
size_t WriteRerunProgram(const std::string& programPath, const TCheckRun& run, const std::string& outPath);
