#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runner.h"

// The options of `run` as the command line gives them, checked, before any file is read: the programs named
// (on Windows with their wildcards expanded), or the campaign whose manifest names them.
struct TRunArguments {
    bool Help = false;
    TRunnerOptions Options;
    std::optional<std::string> Campaign;
    std::optional<std::string> Shard; // "K/N" as given, with K and N below
    size_t ShardIndex = 1;
    size_t ShardCount = 1;
};

// Reads and checks the options of `run`; usage errors are raised as TUserError.
TRunArguments ParseRunArguments(const std::vector<std::string>& args);

// `comparison-gen run PROGRAM.bas... | --campaign DIR [options]`: reads the options of an unattended run and
// hands them to RunPrograms (runs/runner.h). Returns the exit status; usage errors are raised as TUserError.
int RunRunCommand(const std::vector<std::string>& args);

// The text of `run --help`.
std::string RunUsageText();

// `comparison-gen expect PROGRAM.bas [-o FILE]`: writes the capture that a device running the program sends
// when the compiler is correct (runs/run_program.h). Returns 0; errors are raised as TUserError.
int RunExpectCommand(const std::vector<std::string>& args);

// The text of `expect --help`.
std::string ExpectUsageText();
