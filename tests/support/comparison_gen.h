#pragma once

// comparison-gen as the command-line tests run it: as a process, with an argument list, and the platform's
// spelling of what its messages hold. A test target that includes this defines COMPARISON_GEN, the path of
// the program under test.

#include <string>
#include <vector>

#include "child_process.h"

using TArgs = std::vector<std::string>;

// Runs comparison-gen with `args`, feeding it `input` on standard input, and collects its status and both
// output streams.
inline TProcessResult Gen(const TArgs& args, const std::string& input = {}) {
    return RunProcess(COMPARISON_GEN, args, input);
}

// `args` followed by `more`: a command line made from a common part.
inline TArgs With(TArgs args, const TArgs& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// What comparison-gen puts between a folder and a file's name in the paths it prints, and the name of the
// null device.
#ifdef _WIN32
inline const std::string Sep = "\\";
inline const std::string NullDevice = "NUL";
#else
inline const std::string Sep = "/";
inline const std::string NullDevice = "/dev/null";
#endif
