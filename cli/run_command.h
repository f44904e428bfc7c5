#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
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
    std::optional<std::string> Baseline; // --baseline REPORT.json, read when the run starts
};

// Reads and checks the options of `run`; usage errors are raised as TUserError.
TRunArguments ParseRunArguments(const std::vector<std::string>& args);

// `comparison-gen run PROGRAM.bas... | --campaign DIR [options]`: reads the options of an unattended run and
// hands them to RunPrograms (runs/runner.h). Returns the exit status; usage errors are raised as TUserError.
int RunRunCommand(const std::vector<std::string>& args);

// The text of `run --help`, its options listed from RunOptions.
std::string RunUsageText();

// The options of run, as ParseRunArguments reads them.
std::vector<TOptionRow> RunOptions();
