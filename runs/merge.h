#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report_record.h"

// One record from the records of a campaign's shards (`run --shard K/N`, a CI job matrix): their programs in
// the campaign's order (shard 1's first), as the record of the campaign run whole holds them.

struct TNamedRecord {
    std::string Name; // the report's file, as errors name it
    TReportRecord Record;
};

// Merges `reports`. Raises TUserError, naming the reports, for reports of different commands or campaigns,
// a mix of shards and whole runs, shards of different splits (2/3 and 1/4), the same shard twice, a shard
// missing ("shard 2/3 is missing"), and a program that two reports both hold. The merged record is of no
// shard; its exit status is the worst of theirs.
TReportRecord MergeRecords(std::vector<TNamedRecord> reports);
