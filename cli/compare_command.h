#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

// `comparison-gen compare BEFORE.json AFTER.json [--format text|json] [-o FILE]`: classifies every block of
// AFTER against the same comparison in BEFORE (runs/baseline.h) without running anything, and writes the
// classification (text: the blocks that changed, regressions and new failures first, then the counts; json:
// AFTER's record with each block's class). Returns 1 when there is a regression or a new failure, else 0;
// errors are raised as TUserError.
int RunCompareCommand(const std::vector<std::string>& args);

// The text of `compare --help`, its options listed from CompareOptions.
std::string CompareUsageText();

// The options of compare, as RunCompareCommand reads them.
std::vector<TOptionRow> CompareOptions();
