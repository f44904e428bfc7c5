#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serial_check.h"

// The files a check reads and writes: captures read as they arrive (a file, standard input, a pipe, a
// terminal or a serial port), generated programs, the manifest of a campaign folder, and the rerun program.
// Failures raise TUserError with the system's reason ("Unable to read capture.log: No such file or
// directory").

// How a reading ended.
enum class TReadEnd { End, Stopped, Interrupted };

// The name a check shows for an input: "standard input" for "-", else the path.
std::string InputDisplayName(const std::string& path);

// Feeds the input's lines to `line` as they arrive, until its end, an interrupt (while a TInterruptWatch is
// in place), or `stop()` turning true after a line of a live device.
TReadEnd ReadLines(
    const std::string& path, const TLineSplitter::TVisit& line,
    const std::function<bool()>& stop = [] { return false; });

// The generated program at `path`, read for checking.
TCheckProgram LoadCheckProgram(const std::string& path);

// Writes to `outPath` a program of the blocks of the program at `programPath` that did not pass in `run`: the
// lines before the first block, those blocks (each from the line after the separator before it through its
// own separator) and the lines after the last block. Returns how many blocks it holds; writes nothing when
// that is none.
size_t WriteRerunProgram(const std::string& programPath, const TCheckRun& run, const std::string& outPath);

// The name of the manifest that a campaign folder holds.
inline constexpr std::string_view ManifestName = "manifest.tsv";

// The program files of a campaign folder, as its manifest lists them (refused programs left out), in the
// manifest's order. Raises TUserError when the manifest cannot be read or lists no program.
std::vector<std::string> CampaignPrograms(const std::string& folder);

// The file name of `path` without its folder and its last extension ("dir/a_lt_b.log" gives "a_lt_b").
std::string FileStem(const std::string& path);
