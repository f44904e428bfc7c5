/*
 * Joins the records of several reports into one, after checking that they belong together.
 * MergeRecords first holds the reports against the front one, then, for shards, sorts by shard
 * number and looks for doubles and gaps, and only then moves the programs over. The sort has to
 * come before those two checks: it makes equal numbers neighbours and lets one pass find the gaps.
 * A failed check throws TUserError, so no partly merged record is returned.
 */
#include "merge.h"

#include <algorithm>
#include <map>

#include "errors.h"
#include "message_text.h"

namespace {

std::string CampaignName(const TReportRecord& record) {
    return record.Campaign.empty() ? "programs named alone" : "campaign " + ShownValue(record.Campaign);
}

std::string ShardName(size_t shard, size_t shards) {
    return "shard " + std::to_string(shard) + "/" + std::to_string(shards);
}

} // namespace

TReportRecord MergeRecords(std::vector<TNamedRecord> reports) {
    if (reports.empty()) {
        throw TUserError("merge needs reports to merge");
    }
    // A reference to the front element, not to one fixed report: once shards are sorted below, it
    // names the one with the lowest number, and the merged Campaign comes from there.
    const TNamedRecord& first = reports.front();
    for (const TNamedRecord& report : reports) {
        const auto refuse = [&](const std::string& why) {
            return TUserError("merge: " + ShownValue(first.Name) + " and " + ShownValue(report.Name) + " " +
                              why);
        };
        if (report.Record.Command != first.Record.Command) {
            throw refuse("are reports of different commands (" + first.Record.Command + ", " +
                         report.Record.Command + ")");
        }
        if (report.Record.CampaignDigest != first.Record.CampaignDigest ||
            report.Record.CampaignPrograms != first.Record.CampaignPrograms) {
            throw refuse("are reports of different campaigns (" + CampaignName(first.Record) + ", " +
                         CampaignName(report.Record) + ")");
        }
        // Shards is 0 for a report that is not of a shard. Testing this first keeps a total of 0
        // out of the next message.
        if ((report.Record.Shards == 0) != (first.Record.Shards == 0)) {
            throw refuse("are not both shards of a run");
        }
        if (report.Record.Shards != first.Record.Shards) {
            throw refuse("are shards of different splits (" +
                         ShardName(first.Record.Shard, first.Record.Shards) + ", " +
                         ShardName(report.Record.Shard, report.Record.Shards) + ")");
        }
    }
    const size_t shards = first.Record.Shards;
    if (shards > 0) {
        std::stable_sort(reports.begin(), reports.end(),
                         [](const auto& a, const auto& b) { return a.Record.Shard < b.Record.Shard; });
        for (size_t i = 1; i < reports.size(); ++i) {
            if (reports[i].Record.Shard == reports[i - 1].Record.Shard) {
                throw TUserError("merge: " + ShownValue(reports[i - 1].Name) + " and " +
                                 ShownValue(reports[i].Name) + " are both " +
                                 ShardName(reports[i].Record.Shard, shards));
            }
        }
        // next moves on only when the expected shard is found. With shards 1 and 3 of 4, shard 2
        // meets 3 and is noted, shard 3 matches, and shard 4 finds the list used up: "shard 2/4
        // and shard 4/4 are missing".
        std::vector<std::string> missing;
        size_t next = 0;
        for (size_t shard = 1; shard <= shards; ++shard) {
            if (next < reports.size() && reports[next].Record.Shard == shard) {
                ++next;
            } else {
                missing.push_back(ShardName(shard, shards));
            }
        }
        if (!missing.empty()) {
            std::string names;
            for (size_t i = 0; i < missing.size(); ++i) {
                names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
            }
            throw TUserError("merge: " + names + (missing.size() == 1 ? " is" : " are") +
                             " missing: merge every shard of the run");
        }
    }

    TReportRecord merged;
    merged.Command = first.Record.Command;
    merged.Campaign = first.Record.Campaign;
    merged.CampaignDigest = first.Record.CampaignDigest;
    merged.CampaignPrograms = first.Record.CampaignPrograms;
    std::map<std::string, const std::string*> holder; // each program's report
    for (TNamedRecord& report : reports) {
        for (TProgramRecord& program : report.Record.Programs) {
            // emplace leaves an existing entry alone, so on a double, place still leads to the
            // report that held the program first. The key is a copy, which the move below does not
            // touch.
            const auto [place, added] = holder.emplace(program.Program, &report.Name);
            if (!added) {
                throw TUserError("merge: " + ShownValue(*place->second) + " and " + ShownValue(report.Name) +
                                 " both hold " + ShownValue(program.Program));
            }
            merged.Programs.push_back(std::move(program));
        }
        merged.ExitCode = std::max(merged.ExitCode, report.Record.ExitCode);
    }
    return merged;
}
