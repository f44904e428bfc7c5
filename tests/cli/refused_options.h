#pragma once

// A table row of a command line that comparison-gen refuses before it writes anything, and the check that
// runs it. "@" in the arguments stands for a path in the test's own empty folder.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

struct TRefusedOptions {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err; // all of standard error
};

inline void PrintTo(const TRefusedOptions& row, std::ostream* os) {
    *os << row.Name;
}

// Runs the row with "@" standing for `target` in an empty folder: status 2, nothing on standard output,
// the row's message on standard error, and the folder still empty afterwards.
inline void ExpectRefusedBeforeAnythingIsWritten(const TRefusedOptions& row, const std::string& target) {
    TTempFolder folder;
    std::vector<std::string> args = row.Args;
    for (auto& arg : args) {
        if (arg == "@") {
            arg = folder / target;
        }
    }
    const TProcessResult result = RunProcess(COMPARISON_GEN, args);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, row.Err);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{}) << "nothing written, not even a folder";
}
