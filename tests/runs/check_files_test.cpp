// The files a check reads, from their bytes: a campaign's manifest, and the results that a report without a
// program keeps beyond memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign.h"
#include "check_files.h"
#include "check_report.h"
#include "errors.h"
#include "serial_check.h"

namespace {

const std::string Header = "file\tkind 1\toperator\tkind 2\tcomparisons\tresult\n";

struct TManifestCase {
    const char* Name;
    std::string Rows;
    std::vector<std::string> Programs; // when read
    std::string Error;                 // else
};

TEST(Manifest, ListsTheFolderOwnProgramsAndRefusesAnyOtherPath) {
    // A row whose last field is "refused" is left out, whether it has two fields or six, and its
    // name is not held to the folder rule. Empty lines between rows name no program and are no
    // error.
    const std::vector<TManifestCase> rows = {
        {"written rows in order",
         "b.bas\tx\n"
         "a.bas\ty\n",
         {"b.bas", "a.bas"},
         ""},
        {"refused rows left out", "a.bas\tbyte\t<\tbyte\t255\trefused\nb.bas\twritten\n", {"b.bas"}, ""},
        {"CR LF and empty lines", "a.bas\r\n\r\nb.bas\r\n", {"a.bas", "b.bas"}, ""},
        {"a refused row may name anything", "../x.bas\trefused\na.bas\n", {"a.bas"}, ""},
        {"a parent folder",
         "a.bas\n../x.bas\n",
         {},
         "m/manifest.tsv:3: '../x.bas' is not a file of the campaign folder"},
        {"an absolute path",
         "/etc/passwd\n",
         {},
         "m/manifest.tsv:2: '/etc/passwd' is not a file of the campaign folder"},
        {"a sub-folder",
         "sub/a.bas\n",
         {},
         "m/manifest.tsv:2: 'sub/a.bas' is not a file of the campaign folder"},
        {"a Windows path",
         "..\\x.bas\n",
         {},
         "m/manifest.tsv:2: '..\\x.bas' is not a file of the campaign folder"},
        {"a drive", "C:x.bas\n", {}, "m/manifest.tsv:2: 'C:x.bas' is not a file of the campaign folder"},
        {"the folder itself", ".\tx\n", {}, "m/manifest.tsv:2: '.' is not a file of the campaign folder"},
        {"an empty name", "\tx\n", {}, "m/manifest.tsv:2: '' is not a file of the campaign folder"},
        {"a control character shown escaped",
         "\x1B[2J/x\n",
         {},
         "m/manifest.tsv:2: '\\x1B[2J/x' is not a file of the campaign folder"},
        {"no program", "a.bas\trefused\n", {}, "m/manifest.tsv lists no program"},
    };
    for (const auto& row : rows) {
        try {
            EXPECT_EQ(CampaignProgramsFromManifest(Header + row.Rows, "m/manifest.tsv"), row.Programs)
                << row.Name;
            // Reached when nothing was thrown. A case that expects an error also has an empty
            // program list, so a call that wrongly returned an empty list would pass the
            // comparison above and is caught here.
            EXPECT_EQ(row.Error, "") << row.Name;
        } catch (const TUserError& error) {
            EXPECT_EQ(error.what(), row.Error) << row.Name;
        }
    }
}

// More results than memory holds go to a scratch file and come back whole, in order, as often as asked.
TEST(ResultStore, GivesBackEveryResultInOrderBeyondWhatMemoryHolds) {
    TResultStore store;
    const size_t count = TResultStore::HeldInMemory * 3 + 17;
    for (size_t i = 0; i < count; ++i) {
        store.Add({static_cast<uint32_t>(i % 3), i + 1, std::to_string(i) + " < " + std::string(i % 40, '9'),
                   i % 7 == 0});
    }
    EXPECT_EQ(store.Size(), count);
    for (int pass = 0; pass < 2; ++pass) {
        size_t seen = 0;
        store.ForEach([&](const TResultRecord& record) {
            EXPECT_EQ(record.Capture, seen % 3);
            EXPECT_EQ(record.Line, seen + 1);
            EXPECT_EQ(record.Relation, std::to_string(seen) + " < " + std::string(seen % 40, '9'));
            EXPECT_EQ(record.Passed, seen % 7 == 0);
            ++seen;
        });
        // The checks inside the callback say nothing about results that never arrive; this count
        // does.
        EXPECT_EQ(seen, count) << "pass " << pass;
    }
}

// A report of such a run holds every result, as it would with all of them in memory.
TEST(ResultStore, AReportOfManyResultsHoldsEveryOne) {
    TCheckRun run(
        nullptr, [](const std::string&) {}, true);
    run.BeginCapture("c.log");
    const size_t count = TResultStore::HeldInMemory * 2 + 5;
    for (size_t i = 0; i < count; ++i) {
        run.Line(i == count - 1 ? "1 < 0 No ********" : "-1 < 0 Yes", i + 1);
    }
    std::string tap;
    WriteTapReport({&run}, [&](std::string_view bytes) { tap += bytes; });
    EXPECT_TRUE(tap.starts_with("TAP version 13\n1.." + std::to_string(count) +
                                "\n# c.log\nok 1 - c.log:1: -1 < 0\n"));
    // The last line alone fails, so the end of the report must show both kinds of result. The
    // leading line end keeps "ok N" from matching inside "not ok N".
    EXPECT_NE(tap.find("\nok " + std::to_string(count - 1) + " - c.log:" + std::to_string(count - 1) +
                       ": -1 < 0\nnot ok " + std::to_string(count) + " - c.log:" + std::to_string(count) +
                       ": 1 < 0\n"),
              std::string::npos);
}

} // namespace
