#pragma once

#include "cli_options.h"

// Runs the generator once as the options say and returns the exit status: 0 the program was written, 1 it
// was refused. Errors are raised as TUserError.
int RunGenerateCommand(const TCliOptions& options);

// The settings the options describe: the designed state, or FILE's as the window loads it, then the --set
// options in order.
TGeneratorSettings SettingsFromOptions(const TCliOptions& options);
