#pragma once

#include "cli_options.h"

// A campaign (`comparison-gen --matrix DIR`): reads --kinds and --ops, hands the campaign to WriteCampaign
// (runs/campaign.h), which writes it into DIR, and prints what became of it on standard error: each refused
// program, the programs with warnings, and the count. Returns 0 when every program was written, 1 when any
// was refused (or, with --strict, has a warning). Errors are raised as TUserError.
int RunMatrixCommand(const TCliOptions& options);
