#pragma once

// comparison-gen run through the peak_memory launcher, for the memory tests (POSIX only).

#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

// Runs comparison-gen with `args`; `peakKilobytes` receives its largest resident size (0 when unknown). The
// launcher writes it into `folder`.
inline TProcessResult GenWithPeak(const std::vector<std::string>& args, const TTempFolder& folder,
                                  long& peakKilobytes) {
    const std::string peakFile = folder / "peak-kilobytes.txt";
    std::vector<std::string> launched = {peakFile, COMPARISON_GEN};
    launched.insert(launched.end(), args.begin(), args.end());
    TProcessResult result = RunProcess(PEAK_MEMORY, launched);
    const std::string peak = ReadFileBytes(peakFile);
    peakKilobytes = peak.empty() ? 0 : std::stol(peak);
    return result;
}
