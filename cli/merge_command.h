#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

// `comparison-gen merge REPORT.json... [-o ALL.json] [--format json|text]`: one report of a campaign from the
// JSON reports of its shards (runs/merge.h). Returns 0 when merged (the merged report's own exit status is in
// it); errors, and reports that do not make one run, are raised as TUserError.
int RunMergeCommand(const std::vector<std::string>& args);

// The text of `merge --help`, its options listed from MergeOptions.
std::string MergeUsageText();

// The options of merge, as RunMergeCommand reads them.
std::vector<TOptionRow> MergeOptions();
