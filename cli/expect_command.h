#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

// `comparison-gen expect PROGRAM.bas [-o FILE]`: writes the capture that a device running the program sends
// when the compiler is correct (runs/run_program.h). Returns 0; errors are raised as TUserError.
int RunExpectCommand(const std::vector<std::string>& args);

// The text of `expect --help`, its options listed from ExpectOptions.
std::string ExpectUsageText();

// The options of expect, as RunExpectCommand reads them.
std::vector<TOptionRow> ExpectOptions();
