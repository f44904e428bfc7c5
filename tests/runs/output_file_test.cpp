// An output that cannot be replaced when its bytes are all written (another program holds the file open,
// as a viewer holds a report a run is about to rewrite) loses none of them: they are kept beside it under a
// name that the error gives, and the file stays as it was.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "errors.h"
#include "output_file.h"
#include "report_printer.h"
#include "temp_folder.h"

namespace {

// Holds the file at `path` so that nothing can take its place while this lives: on Windows it is opened
// without sharing its deletion, as a viewer or a spreadsheet opens a report; elsewhere, where an open file
// can always be replaced, a folder takes its place (a rename puts no file over a folder).
class THeldFile {
public:
    explicit THeldFile(const std::string& path) {
#ifdef _WIN32
        handle_ = CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
#else
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
#endif
    }
    ~THeldFile() {
#ifdef _WIN32
        CloseHandle(handle_);
#endif
    }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

// The message of the TUserError that `write` raises; "" when it raises none.
template <typename TWrite> std::string ErrorOf(TWrite write) {
    try {
        write();
    } catch (const TUserError& error) {
        return error.what();
    }
    return "";
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct TKeptCase {
    const char* Name;
    std::string File;               // in the test's folder
    std::vector<std::string> Taken; // names beside it that exist already
    std::string Kept;               // where the bytes are kept
};

TEST(OutputFile, ThatCannotBeReplacedKeepsWhatWasWrittenBesideIt) {
    const std::vector<TKeptCase> rows = {
        {"a report", "run.xml", {}, "run (1).xml"},
        {"the first number taken", "run.xml", {"run (1).xml"}, "run (2).xml"},
        {"a name without an extension", "report", {}, "report (1)"},
        {"a dot in the folder's name only", "out.d/report", {}, "out.d/report (1)"},
        {"a name that starts with a dot", ".report", {}, ".report (1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TTempFolder folder;
        std::filesystem::create_directories(std::filesystem::path(folder / row.File).parent_path());
        const std::string path = folder / row.File;
        WriteFileBytes(path, "the old report\n");
        for (const auto& taken : row.Taken) {
            WriteFileBytes(folder / taken, "someone else's\n");
        }
        TOutputFile out(path);
        out.Write("the whole new report\n");
        const std::string message = [&] {
            const THeldFile held(path);
            return ErrorOf([&] { out.Commit(); });
        }();
        const std::string kept = folder / row.Kept;
        EXPECT_TRUE(StartsWith(message, "Unable to write to " + path + ": ")) << message;
        EXPECT_TRUE(EndsWith(message, "; what was written is kept in " + kept)) << message;
        EXPECT_EQ(ReadFileBytes(kept), "the whole new report\n");
        for (const auto& taken : row.Taken) {
            EXPECT_EQ(ReadFileBytes(folder / taken), "someone else's\n") << taken;
        }
#ifdef _WIN32
        EXPECT_EQ(ReadFileBytes(path), "the old report\n");
#endif
        // Nothing else beside it: no temporary file left.
        const std::set<std::string> entries = [&] {
            std::set<std::string> names;
            for (const auto& entry :
                 std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
                names.insert(entry.path().filename().string());
            }
            return names;
        }();
        std::set<std::string> expected = {std::filesystem::path(path).filename().string(),
                                          std::filesystem::path(kept).filename().string()};
        for (const auto& taken : row.Taken) {
            expected.insert(taken);
        }
        EXPECT_EQ(entries, expected);
    }
}

TEST(OutputFile, ThatCanBeReplacedAgainIsReplaced) {
    TTempFolder folder;
    const std::string path = folder / "run.xml";
    WriteFileBytes(path, "the old report\n");
    TOutputFile out(path);
    out.Write("the new report\n");
    out.Commit();
    EXPECT_EQ(ReadFileBytes(path), "the new report\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"run.xml"});
}

// A report file that another program opens while the run goes on, and holds when the run ends: the report
// is kept beside it. (It used to be looked at only when the run ended, and refused then: the report was
// lost.)
TEST(ReportPrinter, KeepsAReportWhoseFileWasTakenDuringTheRun) {
    TTempFolder folder;
    const std::string path = folder / "run.xml";
    WriteFileBytes(path, "the last run's report\n");
    TReportPrinter printer(TReportFormat::Junit, path);
    const THeldFile held(path); // opened in a viewer while the programs run
    const std::string message = ErrorOf([&] {
        printer.WriteFormatted({});
        printer.Commit();
    });
    const std::string kept = folder / "run (1).xml";
    EXPECT_TRUE(StartsWith(message, "Unable to write to " + path + ": ")) << message;
    EXPECT_TRUE(EndsWith(message, "; what was written is kept in " + kept)) << message;
    const std::string report = ReadFileBytes(kept);
    EXPECT_TRUE(StartsWith(report, "<?xml")) << report;
    EXPECT_TRUE(EndsWith(report, "</testsuites>\n")) << report;
}

#ifndef _WIN32
// A report file that fails (a full disk) is said once, where it fails, and then left alone: the run that
// stops for it still writes its other outputs and ends without a second error.
TEST(ReportPrinter, AFailedOutputIsSaidOnceAndThenLeftAlone) {
    TReportPrinter printer(TReportFormat::Text, std::string("/dev/full"));
    EXPECT_EQ(ErrorOf([&] { printer.Print(""); }), "");
    EXPECT_EQ(ErrorOf([&] { printer.Print("a program's line\n"); }),
              "Unable to write to /dev/full: No space left on device");
    EXPECT_EQ(ErrorOf([&] { printer.Print("the summary\n"); }), "");
    EXPECT_EQ(ErrorOf([&] { printer.Commit(); }), "");
}
#endif

} // namespace
