// The files comparison-gen writes, used as a careless user would: links, inputs named as outputs, parts of
// earlier runs and runs at once, read-only files, empty and long names, names with control characters,
// folders named as files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include "unprivileged.h"
#endif

#include "comparison_gen.h"
#include "golden.h"
#include "platform_files.h"
#include "refused_options.h"
#include "temp_folder.h"

namespace {

const std::string FirstStart = "halvern_sbyte_ge_sbyte_first_start.bas";

// Two blocks a program, with values every kind holds: a campaign without warnings.
const TArgs Small = {"--set", "Var1Start=0", "--set", "Var1End=2",
                     "--set", "Var2Start=0", "--set", "Var2End=2"};

// Every file of a folder (and of the folders in it) with its bytes: what a refused command must leave alone.
std::map<std::string, std::string> Snapshot(const TTempFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        const std::string name = std::filesystem::relative(entry.path(), folder.Path()).generic_string();
        files[name] = entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "<folder>";
    }
    return files;
}

// A capture, its program (three blocks) and a settings file, as the same-file cases need them.
void MakeInputs(const TTempFolder& folder) {
    WriteFileBytes(folder / "p.bas", ReadGolden("vesmar_core14_constant_le_constant.bas"));
    WriteFileBytes(folder / "f.log", "1 <= 0 No ********\r\n-1 <= 0 Yes\r\n");
    WriteFileBytes(folder / "s.ini", "[Options]\r\nVar1End=-127\r\nVar2End=-127\r\n");
    WriteFileBytes(folder / "m-3.bas", "a part of an earlier run\r\n");
    std::filesystem::create_directory(folder.Path() / "sub");
    std::filesystem::create_hard_link(folder.Path() / "s.ini", folder.Path() / "hard.ini");
}

// --- An output that is one of the command's inputs, or another of its outputs ---------------------------

struct TSameFileCase {
    const char* Name;
    TArgs Args;      // "@x" is the file x of the test's folder
    std::string Err; // with "@x" the same
};

void PrintTo(const TSameFileCase& row, std::ostream* os) {
    *os << row.Name;
}

const TSameFileCase SameFileCases[] = {
    {"RerunOverTheProgram",
     {"check", "@f.log", "--program", "@p.bas", "--rerun", "@p.bas"},
     "--rerun @p.bas is the same file as --program @p.bas"},
    {"ReportOverTheCapture",
     {"check", "@f.log", "--report", "@f.log"},
     "--report @f.log is the same file as the capture @f.log"},
    {"ProgramOverTheSettings",
     {"--settings", "@s.ini", "-o", "@s.ini"},
     "-o @s.ini is the same file as --settings @s.ini"},
    {"ReportAndRerunOneFile",
     {"check", "@f.log", "--program", "@p.bas", "--report", "@x", "--rerun", "@x"},
     "--report @x is the same file as --rerun @x"},
    {"SavedSettingsAndProgramOneFile",
     {"--save-settings", "@x", "-o", "@x"},
     "-o @x is the same file as --save-settings @x"},
    {"ThroughAHardLink",
     {"--settings", "@s.ini", "-o", "@hard.ini"},
     "-o @hard.ini is the same file as --settings @s.ini"},
    {"ThroughDotDot",
     {"--settings", "@s.ini", "-o", "@sub/../s.ini"},
     "-o @sub/../s.ini is the same file as --settings @s.ini"},
    {"APartOverTheSettings",
     {"--settings", "@m-3.bas", "-o", "@m.bas", "--max-blocks", "5"},
     "--settings @m-3.bas is one of the files of -o @m.bas"},
    {"ACampaignProgramOverTheSettings",
     {"--matrix", "@sub", "--kinds", "byte", "--ops", "lt", "--settings", "@sub/byte_lt_byte.bas"},
     "the campaign's program @sub" + Sep +
         "byte_lt_byte.bas is the same file as --settings @sub/byte_lt_byte.bas"},
};

class SameFileTest : public ::testing::TestWithParam<TSameFileCase> {};

// Refused before anything is read or written, naming both roles: every file stays as it was.
TEST_P(SameFileTest, IsRefusedBeforeAnythingIsReadOrWritten) {
    const TSameFileCase& row = GetParam();
    TTempFolder folder;
    MakeInputs(folder);
    if (std::string(row.Name) == "ACampaignProgramOverTheSettings") {
        WriteFileBytes(folder / "sub/byte_lt_byte.bas", "[Options]\r\n");
    }
    const auto resolve = [&](std::string text) {
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
            const std::string prefix = folder.Path().string() + Sep;
            text.replace(at, 1, prefix);
            at += prefix.size();
        }
        return text;
    };
    TArgs args;
    for (const auto& arg : row.Args) {
        args.push_back(resolve(arg));
    }
    const auto before = Snapshot(folder);
    const TProcessResult result = Gen(args);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "comparison-gen: " + resolve(row.Err) + "\n");
    EXPECT_EQ(Snapshot(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Table, SameFileTest, ::testing::ValuesIn(SameFileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The one file that an output may be: --save-settings updates the file --settings read.
TEST(SameFile, SavedSettingsMayUpdateTheSettingsRead) {
    TTempFolder folder;
    WriteFileBytes(folder / "s.ini", "[Options]\r\nVar1End=-127\r\nVar2End=-127\r\n");
    const TProcessResult result =
        Gen({"--settings", folder / "s.ini", "--save-settings", folder / "s.ini", "--set", "Var1Type=word"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(ReadFileBytes(folder / "s.ini").find("Var1Type=word\r\n"), std::string::npos);
}

// --- Names -------------------------------------------------------------------------------------------

const TRefusedOptions EmptyNameCases[] = {
    {"Settings", {"--settings", ""}, "comparison-gen: --settings needs a file name, not an empty one\n"},
    {"SaveSettings",
     {"--save-settings", ""},
     "comparison-gen: --save-settings needs a file name, not an empty one\n"},
    {"Matrix", {"--matrix", ""}, "comparison-gen: --matrix needs a folder name, not an empty one\n"},
    {"Output", {"-o", ""}, "comparison-gen: -o needs a file name, not an empty one\n"},
    {"OutputAfterEquals", {"--output="}, "comparison-gen: -o needs a file name, not an empty one\n"},
    {"Campaign",
     {"check", "--campaign", "", "@"},
     "comparison-gen: check: --campaign needs a folder name, not an empty one\n"},
    {"Capture", {"check", ""}, "comparison-gen: check: a capture needs a file name, not an empty one\n"},
    {"Program",
     {"check", "@", "--program", ""},
     "comparison-gen: check: --program needs a file name, not an empty one\n"},
    {"Report",
     {"check", "@", "--report="},
     "comparison-gen: check: --report needs a file name, not an empty one\n"},
    {"Rerun",
     {"check", "@", "--program", "@", "--rerun", ""},
     "comparison-gen: check: --rerun needs a file name, not an empty one\n"},
};

class EmptyNameTest : public ::testing::TestWithParam<TRefusedOptions> {};

// An empty name is an error naming the option, never a run as if the option were absent.
TEST_P(EmptyNameTest, IsAnErrorNamingTheOption) {
    ExpectRefusedBeforeAnythingIsWritten(GetParam(), "x");
}

INSTANTIATE_TEST_SUITE_P(Table, EmptyNameTest, ::testing::ValuesIn(EmptyNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Any name the system takes works, up to the longest: the temporary name beside it is made to fit.
TEST(Names, TheLongestNamesTheSystemTakesAreWritten) {
    TTempFolder folder;
    for (const size_t length : {246u, 251u, 255u}) {
        const std::string program = folder / (std::string(length - 4, 'p') + ".bas");
        const std::string settings = folder / (std::string(length - 4, 's') + ".ini");
        for (int time = 0; time < 2; ++time) { // made, then replaced
            const TProcessResult result = Gen({"-o", program, "--save-settings", settings});
            EXPECT_EQ(result.ExitCode, 0) << length << ": " << result.Err;
            EXPECT_EQ(ReadFileBytes(program), ReadGolden(FirstStart)) << length;
            EXPECT_TRUE(ReadFileBytes(settings).starts_with("[Options]\r\n")) << length;
        }
    }
    EXPECT_EQ(folder.Entries().size(), 6u) << "no temporary file is left";
}

// A value longer than 200 characters is shown cut, with its length.
TEST(Names, ALongValueIsShownCutWithItsLength) {
    const std::string xs(99, 'x');
    const TProcessResult result = Gen({"--set", "Var1Start=1" + xs + xs + xs + "x2"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Var1Start: '1" + xs + "..." + xs +
                              "2 (300 characters)' is not a valid integer value\n");

    // The operator, in the run's messages and its warning.
    const TProcessResult warned = Gen({"--set", "ComparisonType=<" + xs + xs + xs + "x>", "--set",
                                       "Var1End=-127", "--set", "Var2End=-127", "-o", NullDevice});
    EXPECT_EQ(warned.ExitCode, 0);
    const std::string shown = "<" + xs + "..." + xs + "> (300 characters)";
    EXPECT_EQ(warned.Err,
              "sbyte " + shown + " sbyte\n1 comparison written to " + NullDevice + "\n'" + shown +
                  "' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing "
                  "on the device\n");
}

// C1 controls are escaped, as characters (U+009B, which NTFS names may hold) and on POSIX systems as bytes
// outside UTF-8 too.
TEST(Names, ControlCharactersInNamesAreShownEscaped) {
    TTempFolder folder;
    // Joined as text: a path made of a std::string on Windows would take it in the ANSI code page.
    const auto in = [&](const std::string& name) { return folder.Path().string() + Sep + name; };
    const std::string c1 = "\xC2\x9B";
    const TProcessResult written = Gen({"-o", in("ok" + c1 + ".bas")});
    EXPECT_EQ(written.ExitCode, 0);
    EXPECT_EQ(written.Err, "sbyte >= sbyte\n255 comparisons written to " + in("ok\\xC2\\x9B.bas") + "\n");
    const TProcessResult failed = Gen({"-o", in("no" + c1 + Sep + "x.bas")});
    EXPECT_EQ(failed.ExitCode, 2);
    EXPECT_EQ(failed.Err.find(c1), std::string::npos) << failed.Err;
    EXPECT_NE(failed.Err.find("no\\xC2\\x9B"), std::string::npos) << failed.Err;

    const std::string campaign = in("c" + c1);
    const TProcessResult summary = Gen(With(Small, {"--matrix", campaign, "--kinds", "byte", "--ops", "lt"}));
    EXPECT_EQ(summary.ExitCode, 0) << summary.Err;
    EXPECT_EQ(summary.Err, "1 program: 1 written, 0 refused (" + in("c\\xC2\\x9B") + Sep + "manifest.tsv)\n");
}

// --- Folders named as files ------------------------------------------------------------------------------

TEST(Folders, AFolderGivenAsAFileIsRefusedBeforeTheRun) {
    TTempFolder folder;
    std::filesystem::create_directory(folder.Path() / "adir");
    for (const std::string& name :
         {std::string("adir"), std::string("adir") + Sep, std::string("nodir") + Sep}) {
        for (const std::string& option : {std::string("-o"), std::string("--save-settings")}) {
            const TProcessResult result = Gen({option, folder / name});
            EXPECT_EQ(result.ExitCode, 2) << option << " " << name;
            EXPECT_EQ(result.Out, "");
            EXPECT_EQ(result.Err,
                      "comparison-gen: Unable to write to " + folder / name + ": Is a directory\n")
                << option << " " << name;
        }
    }
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"adir"});
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "adir"));
}

TEST(Folders, AFileGivenAsTheCampaignFolderIsAnErrorWithItsReason) {
    TTempFolder folder;
    WriteFileBytes(folder / "file", "x");
    const TProcessResult result = Gen({"--matrix", folder / "file", "--kinds", "byte", "--ops", "lt"});
    EXPECT_EQ(result.ExitCode, 2);
#ifdef _WIN32
    EXPECT_TRUE(result.Err.starts_with("comparison-gen: Unable to make the folder " + folder / "file" + ": "))
        << result.Err;
    EXPECT_GT(result.Err.size(),
              ("comparison-gen: Unable to make the folder " + folder / "file" + ": \n").size());
#else
    EXPECT_EQ(result.Err,
              "comparison-gen: Unable to make the folder " + folder / "file" + ": Not a directory\n");
#endif
    EXPECT_EQ(ReadFileBytes(folder / "file"), "x");
}

// --- Parts of earlier runs, and runs at once ---------------------------------------------------------------

std::set<std::string> Parts(const std::string& stem, int from, int to) {
    std::set<std::string> names;
    for (int part = from; part <= to; ++part) {
        names.insert(stem + "-" + std::to_string(part) + ".bas");
    }
    return names;
}

std::set<std::string> Joined(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A run with -o and --max-blocks leaves the folder as it wrote it: the parts an earlier run left beyond its
// last, or all of them when it fits, go, and so does the whole program when it is split. Files of other
// names stay, however alike.
TEST(Parts, AnEarlierRunsPartsAndWholeProgramGo) {
    TTempFolder folder;
    const std::set<std::string> others = {"m-notes.bas", "m-01.bas", "m-0.bas",
                                          "m-2.txt",     "mm-5.bas", "m.bas.bak"};
    for (const auto& name : others) {
        WriteFileBytes(folder / name, "mine");
    }
    const std::string program = folder / "m.bas";
    ASSERT_EQ(Gen({"-o", program, "--max-blocks", "5"}).ExitCode, 0);
    EXPECT_EQ(folder.Entries(), Joined(Parts("m", 1, 51), others));

    const TProcessResult fewer = Gen({"-o", program, "--max-blocks", "100"});
    EXPECT_EQ(fewer.ExitCode, 0);
    EXPECT_EQ(fewer.Err, "sbyte >= sbyte\n255 comparisons written to 3 programs, " + folder / "m-1.bas" +
                             " to " + folder / "m-3.bas" + "\n");
    EXPECT_EQ(folder.Entries(), Joined(Parts("m", 1, 3), others));

    ASSERT_EQ(Gen({"-o", program, "--max-blocks", "255"}).ExitCode, 0);
    EXPECT_EQ(folder.Entries(), Joined({"m.bas"}, others));
    EXPECT_EQ(ReadFileBytes(program), ReadGolden(FirstStart));

    ASSERT_EQ(Gen({"-o", program, "--max-blocks", "200"}).ExitCode, 0);
    EXPECT_EQ(folder.Entries(), Joined(Parts("m", 1, 2), others));
    for (const auto& name : others) {
        EXPECT_EQ(ReadFileBytes(folder / name), "mine") << name;
    }
}

// A run onto a name that another run is writing waits for it, saying so, and then writes its own parts.
TEST(Parts, ARunOntoANameBeingWrittenWaitsForIt) {
    TTempFolder folder;
    const std::string program = folder / "m.bas";
    TProcessResult result;
    std::thread run;
    {
        const TNameLock other = TNameLock::Take(program, {});
        ASSERT_TRUE(other.Held());
        run = std::thread([&] { result = Gen({"-o", program, "--max-blocks", "100"}); });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"m.bas.lock"}) << "nothing written while it waits";
    }
    run.join();
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, program +
                              " is being written by another run: waiting for it to end\nsbyte >= sbyte\n"
                              "255 comparisons written to 3 programs, " +
                              folder / "m-1.bas" + " to " + folder / "m-3.bas" + "\n");
    EXPECT_EQ(folder.Entries(), Parts("m", 1, 3));
}

// Two runs onto the same name at once, split differently: the folder ends with the parts of one of them,
// each part exactly as that run writes it, never a mix.
TEST(Parts, TwoRunsAtOnceNeverMix) {
    const TArgs wide = {"--max-blocks", "5"};                                                 // 51 parts
    const TArgs narrow = {"--max-blocks", "5", "--set", "Var1End=27", "--set", "Var2End=27"}; // fewer
    TTempFolder reference;
    ASSERT_EQ(Gen(With(wide, {"-o", reference / "w.bas"})).ExitCode, 0);
    ASSERT_EQ(Gen(With(narrow, {"-o", reference / "n.bas"})).ExitCode, 0);
    const auto count = [&](const std::string& stem) {
        int parts = 0;
        while (std::filesystem::exists(reference / (stem + "-" + std::to_string(parts + 1) + ".bas"))) {
            ++parts;
        }
        return parts;
    };
    const int wideParts = count("w");
    const int narrowParts = count("n");
    ASSERT_EQ(wideParts, 51);
    ASSERT_LT(narrowParts, wideParts);
    ASSERT_EQ(reference.Entries().size(), static_cast<size_t>(wideParts + narrowParts));

    for (int attempt = 0; attempt < 4; ++attempt) {
        TTempFolder folder;
        const std::string program = folder / "m.bas";
        TProcessResult first;
        TProcessResult second;
        std::thread one([&] { first = Gen(With(wide, {"-o", program})); });
        std::thread two([&] { second = Gen(With(narrow, {"-o", program})); });
        one.join();
        two.join();
        ASSERT_EQ(first.ExitCode, 0) << first.Err;
        ASSERT_EQ(second.ExitCode, 0) << second.Err;
        const bool wideLast = folder.Entries().size() == static_cast<size_t>(wideParts);
        const int parts = wideLast ? wideParts : narrowParts;
        const std::string stem = wideLast ? "w" : "n";
        ASSERT_EQ(folder.Entries(), Parts("m", 1, parts)) << attempt;
        for (int part = 1; part <= parts; ++part) {
            EXPECT_EQ(ReadFileBytes(folder / ("m-" + std::to_string(part) + ".bas")),
                      ReadFileBytes(reference / (stem + "-" + std::to_string(part) + ".bas")))
                << attempt << ": part " << part;
        }
    }
}

#ifdef _WIN32

TEST(ReadOnlyWindowsOnly, AReadOnlyFileIsRefusedAndKept) {
    TTempFolder folder;
    const std::string path = folder / "ro.bas";
    WriteFileBytes(path, "old\r\n");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const TProcessResult result = Gen({"-o", path});
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Unable to write to " + path + ": Access denied\n");
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
}

#else

// --- Links -------------------------------------------------------------------------------------------

struct TLinkCase {
    const char* Name;
    TArgs Args;           // "@L" is the link, "@x" the file x of the folder
    std::string Expected; // what the link's target then holds
};

void PrintTo(const TLinkCase& row, std::ostream* os) {
    *os << row.Name;
}

const TLinkCase LinkCases[] = {
    {"Output", {"-o", "@L"}, "' Halvern Comparison test\r\n"},
    {"SaveSettings", {"--save-settings", "@L", "-o", "/dev/null"}, "[Options]\r\n"},
    {"Report",
     {"check", "@f.log", "--program", "@p.bas", "--format", "tap", "--report", "@L"},
     "TAP version 13\n"},
    {"Rerun", {"check", "@f.log", "--program", "@p.bas", "--rerun", "@L"}, "' Vesmar Comparison test"},
};

class LinkTestPosixOnly : public ::testing::TestWithParam<TLinkCase> {};

// Every output is written through a link: its target takes the bytes and the link stays.
TEST_P(LinkTestPosixOnly, IsWrittenThroughAndStays) {
    const TLinkCase& row = GetParam();
    TTempFolder folder;
    MakeInputs(folder);
    std::filesystem::create_directory(folder.Path() / "real");
    WriteFileBytes(folder / "real/target", "old");
    ASSERT_EQ(symlink("real/target", (folder / "L").c_str()), 0);
    TArgs args;
    for (const auto& arg : row.Args) {
        args.push_back(arg.starts_with('@') ? folder / arg.substr(1) : arg);
    }
    const TProcessResult result = Gen(args);
    EXPECT_LE(result.ExitCode, 1) << result.Err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "L"));
    EXPECT_NE(ReadFileBytes(folder / "real/target").find(row.Expected), std::string::npos)
        << ReadFileBytes(folder / "real/target");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "real"), {}), 1)
        << "no temporary file";
}

INSTANTIATE_TEST_SUITE_P(Table, LinkTestPosixOnly, ::testing::ValuesIn(LinkCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A link to /proc/self/fd/1 and /dev/stdout name whatever standard output is: written in place, as a shell's
// ">" would, and never replaced. Run as the unprivileged user, so that a fault could not replace /dev/stdout
// (standard output is a file that user may write).
TEST(LinksPosixOnly, WhatLeadsToStandardOutputIsWrittenInPlace) {
    TTempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    ASSERT_EQ(symlink("/proc/self/fd/1", (folder / "L").c_str()), 0);
    const std::string real = folder / "real.txt";
    for (const std::string& output : {folder / "L", std::string("/dev/stdout")}) {
        WriteFileBytes(real, "old");
        std::filesystem::permissions(real, std::filesystem::perms::all);
        const TProcessResult result = RunChild(COMPARISON_GEN, {"-o", output}, true, real);
        if (result.ExitCode == -1) {
            GTEST_SKIP() << "only root is available, and it cannot become the unprivileged user nobody";
        }
        EXPECT_EQ(result.ExitCode, 0) << output << ": " << result.Err;
        EXPECT_EQ(ReadFileBytes(real), ReadGolden(FirstStart)) << output;
    }
    // Standard output a pipe: the same bytes reach its reader.
    const TProcessResult piped = Gen({"-o", folder / "L"});
    EXPECT_EQ(piped.ExitCode, 0) << piped.Err;
    EXPECT_EQ(piped.Out, ReadGolden(FirstStart));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "L"));
    EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"L", "real.txt"}));
}

// --- Files that may not be written, and the mode of those replaced --------------------------------------

TEST(ReadOnlyPosixOnly, AReadOnlyFileIsRefusedAndKept) {
    TTempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    const std::string path = folder / "ro.bas";
    WriteFileBytes(path, "old\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const TProcessResult result = RunChild(COMPARISON_GEN, {"-o", path}, true);
    if (result.ExitCode == -1) {
        GTEST_SKIP() << "only root is available, and it cannot become the unprivileged user nobody";
    }
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: Unable to write to " + path + ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"ro.bas"});
}

// A new file in a folder that takes none is refused before the run, with the folder's reason, for every
// output alike.
TEST(ReadOnlyPosixOnly, ANewFileInAFolderThatTakesNoneIsRefused) {
    TTempFolder folder;
    const std::string closed = folder / "closed";
    std::filesystem::create_directory(closed);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    for (const std::string& option : {std::string("-o"), std::string("--save-settings")}) {
        const TProcessResult result = RunChild(COMPARISON_GEN, {option, closed + "/new"}, true);
        if (result.ExitCode == -1) {
            GTEST_SKIP() << "only root is available, and it cannot become the unprivileged user nobody";
        }
        EXPECT_EQ(result.ExitCode, 2) << option;
        EXPECT_EQ(result.Err, "comparison-gen: Unable to write to " + closed + "/new: Permission denied\n")
            << option;
    }
    chmod(closed.c_str(), 0755);
    EXPECT_TRUE(std::filesystem::is_empty(closed));
}

// A replaced file keeps its mode (a program private to its group stays so), and its owner and group where
// the process may set them: as root, a file of another user stays that user's.
TEST(ReadOnlyPosixOnly, AReplacedFileKeepsItsModeOwnerAndGroup) {
    TTempFolder folder;
    const std::string path = folder / "mode.bas";
    WriteFileBytes(path, "old\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), NobodyId, NobodyId), 0);
    }
    ASSERT_EQ(Gen({"-o", path}).ExitCode, 0);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(status.st_uid, NobodyId);
        EXPECT_EQ(status.st_gid, NobodyId);
    }
    EXPECT_EQ(ReadFileBytes(path), ReadGolden(FirstStart));
}

// --- Reasons and control characters of POSIX names ---------------------------------------------------------

// A campaign file that cannot be removed is named with the system's reason. In a folder that takes new files
// from everyone but keeps each file to its owner (the sticky bit, as /tmp has), the unprivileged user may
// write a manifest that root left there and not remove it.
TEST(ReasonsPosixOnly, AFileThatCannotBeRemovedIsNamedWithTheReason) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs a file of another user: root makes one for the unprivileged user";
    }
    TTempFolder folder;
    const std::string dir = folder / "campaign";
    std::filesystem::create_directory(dir);
    WriteFileBytes(dir + "/manifest.tsv", "an earlier campaign's\n");
    std::filesystem::permissions(dir + "/manifest.tsv", std::filesystem::perms::all);
    ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
    const TProcessResult result =
        RunChild(COMPARISON_GEN, With(Small, {"--matrix", dir, "--kinds", "byte", "--ops", "lt"}), true);
    ASSERT_NE(result.ExitCode, -1) << "root cannot become the unprivileged user nobody";
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err,
              "comparison-gen: Unable to remove " + dir + "/manifest.tsv: Operation not permitted\n");
    EXPECT_EQ(ReadFileBytes(dir + "/manifest.tsv"), "an earlier campaign's\n");
}

// CR, ESC and a C1 byte outside UTF-8 in names: shown escaped in the count, in errors and in the checker's
// lines, so that they cannot rewrite the terminal.
TEST(NamesPosixOnly, RawControlBytesInNamesAreShownEscaped) {
    TTempFolder folder;
    const TProcessResult written = Gen({"-o", folder / "ok\r\x1B.bas"});
    EXPECT_EQ(written.ExitCode, 0);
    EXPECT_EQ(written.Err, "sbyte >= sbyte\n255 comparisons written to " + folder / "ok\\r\\x1B.bas" + "\n");

    const TProcessResult failed = Gen({"-o", folder / "no\x9B/x.bas"});
    EXPECT_EQ(failed.Err, "comparison-gen: Unable to write to " + folder / "no\\x9B/x.bas" +
                              ": No such file or directory\n");

    const TProcessResult campaign =
        Gen(With(Small, {"--matrix", folder / "c\x1B[2J", "--kinds", "byte", "--ops", "lt"}));
    EXPECT_EQ(campaign.Err, "1 program: 1 written, 0 refused (" + folder / "c\\x1B[2J/manifest.tsv" + ")\n");

    const std::string capture = folder / "cap\x1B]0;x\x07\x85.log";
    WriteFileBytes(capture, "1 < 0 No ********\r\n");
    const TProcessResult check = Gen({"check", capture});
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_TRUE(check.Out.starts_with(folder / "cap\\x1B]0;x\\x07\\x85.log" + ":1: failed: 1 < 0\n"))
        << check.Out;
}

#endif

} // namespace
