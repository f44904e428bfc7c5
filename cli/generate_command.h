#pragma once

#include "cli_options.h"

// Runs the generator once as the options say and returns the exit status: 0 the program was written, 1 it
// was refused. Messages go to standard error as the run writes them (with -q only a refusal). Errors are
// raised as TUserError; the reader of standard output going away as TClosedPipe.
int RunGenerateCommand(const TCliOptions& options);

// The settings the options describe: the designed state, or FILE's as the window loads it, then the --set
// options in order.
TGeneratorSettings SettingsFromOptions(const TCliOptions& options);

// Refuses, before anything is written, what the run would refuse, in the command line's words: a bound or
// step that is no integer, named by its key and tried in the run's order ("Var1Start: 'abc' is not a valid
// integer value"), then a kind text that names no kind, with the valid kinds listed, then, for the window's
// (lockstep) run, a step of 0 on the operand whose span sets the block limit, which the window reports as
// "Division by zero" after the first block ("Var2Inc: a step of 0 divides the span by zero").
void CheckSettingsForRun(const TGeneratorSettings& settings, const TRunOptions& run);

// CheckSettingsForRun without the kinds, for a campaign, whose kinds are its own.
void CheckNumbersForRun(const TGeneratorSettings& settings, const TRunOptions& run);
