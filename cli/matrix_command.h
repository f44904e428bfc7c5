#pragma once

#include "cli_options.h"

// A campaign (`comparison-gen --matrix DIR`): one program for every ordered pair of the chosen kinds and
// every chosen operator, each run with the options' settings and its own kinds and operator, written
// atomically to DIR/<kind1>_<op>_<kind2>.bas, then DIR/manifest.tsv listing every combination and what became
// of it. Returns 0 when every program was written, 1 when any was refused. An error stops the campaign and is
// raised as TUserError naming the combination; the programs written before it stay, no manifest is left.
int RunMatrixCommand(const TCliOptions& options);
