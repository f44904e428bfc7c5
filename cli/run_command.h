#pragma once

#include <string>
#include <vector>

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
