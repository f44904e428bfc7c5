/*
 * Exercises the platform layer on real files, devices, environment variables and process limits,
 * and checks what is left on disk afterwards as well as what the calls return. The file tests work
 * in a TTempFolder of their own and often compare its whole list of entries, so that a forgotten
 * temporary file fails the test. Path functions are checked by tables of rows, with separate
 * tables where Windows and POSIX differ. The check that lowers a process limit runs in a child
 * process, because the limit would otherwise hold for the tests after it.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "environment.h"
#include "platform_files.h"
#include "platform_places.h"
#include "temp_folder.h"

namespace {

// Bytes that a text-mode stream would change: CR LF, a lone LF and CR, a Ctrl-Z, a NUL, 8-bit bytes.
const std::string AwkwardBytes =
    std::string("[Options]\r\nA=1\nB=\x1A\r\r\n\xFF\xFE", 19) + std::string(1, '\0');

// A name outside every ANSI code page: Greek, Cyrillic and Japanese letters, in UTF-8.
const std::string WideName = "\xCE\xA9mega-\xD0\x96-\xE6\x97\xA5\xE6\x9C\xAC";

#ifdef _WIN32
// Used on both sides of a comparison, as Windows file names differ in case without naming
// different files. The lambda takes unsigned char because std::tolower is undefined for the
// negative values that a plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// With Lower it brings two spellings of a folder to one form: "C:/Build" and "c:\build" both end
// as "c:\build".
std::string WithBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
#endif

TEST(AtomicReplace, MakesANewFileWithTheExactBytes) {
    const TTempFolder folder;
    const std::string path = folder / "new.ini";
    ASSERT_EQ(ReplaceFileAtomically(path, AwkwardBytes), TReplaceResult::Replaced);
    EXPECT_EQ(ReadRegularFile(path), AwkwardBytes);
    // The whole listing is compared, so a temporary file left beside the new one fails here even
    // though the content is right.
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"new.ini"});
}

TEST(AtomicReplace, ReplacesAnOldFileLeavingNoTemporaryFile) {
    const TTempFolder folder;
    const std::string path = folder / "old.ini";
    // The old text is longer than the new on purpose: were the file merely overwritten from its
    // start, the rest of the old text would show in the read below.
    WriteFileBytes(path, "a much longer old text than the new one\r\n");
    ASSERT_EQ(ReplaceFileAtomically(path, "new\r\n"), TReplaceResult::Replaced);
    EXPECT_EQ(ReadRegularFile(path), "new\r\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"old.ini"});
}

// A folder in the target's place gives Failed, not NoTemporary, and is still a folder afterwards.
TEST(AtomicReplace, AFolderIsNeverReplaced) {
    const TTempFolder folder;
    const std::string path = folder / "taken";
    ASSERT_TRUE(MakeFolders(path));
    EXPECT_EQ(ReplaceFileAtomically(path, "x"), TReplaceResult::Failed);
    EXPECT_EQ(PathKind(path), TPathKind::Folder);
}

TEST(AtomicReplace, AMissingFolderTakesNoTemporaryFile) {
    const TTempFolder folder;
    // The temporary file is made beside the target, so a missing parent folder already stops that
    // first step, which has a result of its own. The parent is not created on the way, as the
    // empty listing shows.
    EXPECT_EQ(ReplaceFileAtomically(folder / "missing/new.ini", "x"), TReplaceResult::NoTemporary);
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(InPlaceWrite, WritesTheWholeFileAndCutsWhatWasLonger) {
    const TTempFolder folder;
    const std::string path = folder / "kept.ini";
    // A hundred bytes are overwritten by twenty, so without the cut at the end eighty of the old
    // ones would remain.
    WriteFileBytes(path, std::string(100, 'x'));
    ASSERT_TRUE(WriteFileInPlace(path, AwkwardBytes));
    EXPECT_EQ(ReadRegularFile(path), AwkwardBytes);
    EXPECT_FALSE(WriteFileInPlace(folder / "absent.ini", "x")) << "only an existing file is written in place";
    // Also shows that the refused write did not create absent.ini.
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"kept.ini"});
}

// Both folder levels and the file carry the wide name, so each call must convert UTF-8 for every
// part of the path. The first replacement creates the file and the second meets an existing one,
// so both cases are tried with such a name.
TEST(WideNames, FilesAndFoldersNamedOutsideTheAnsiCodePage) {
    const TTempFolder folder;
    const std::string inner = JoinPath(folder / WideName, WideName);
    ASSERT_TRUE(MakeFolders(inner));
    const std::string path = JoinPath(inner, WideName + ".ini");
    EXPECT_EQ(PathKind(path), TPathKind::Missing);
    ASSERT_EQ(ReplaceFileAtomically(path, AwkwardBytes), TReplaceResult::Replaced);
    EXPECT_EQ(PathKind(path), TPathKind::File);
    EXPECT_EQ(ReadRegularFile(path), AwkwardBytes);
    ASSERT_EQ(ReplaceFileAtomically(path, "second"), TReplaceResult::Replaced);
    EXPECT_EQ(ReadRegularFile(path), "second");
    EXPECT_TRUE(RemoveFile(path));
    EXPECT_EQ(PathKind(path), TPathKind::Missing);
    EXPECT_TRUE(RemoveFile(path)) << "a file that is already gone counts as removed";
}

TEST(Devices, TheNullDeviceIsWrittenAsItIs) {
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    EXPECT_EQ(PathKind(device), TPathKind::Other);
    // Only regular files are read as files; a device gives no value rather than an empty text,
    // which would look like an empty file.
    EXPECT_EQ(ReadRegularFile(device), std::nullopt);
    TFileWriter writer = TFileWriter::Rewrite(device);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.Write(AwkwardBytes));
    // A device has nothing to bring to a disk, yet Sync must still report success, or output sent
    // to the null device would count as failed.
    EXPECT_TRUE(writer.Sync());
    EXPECT_TRUE(writer.Close());
    // The device must still be a device: a write that went by a temporary file and a rename could
    // put a regular file in its place when the tests run as root.
    EXPECT_EQ(PathKind(device), TPathKind::Other);
}

TEST(Writer, CreateNewRefusesAFileThatExists) {
    const TTempFolder folder;
    const std::string path = folder / "there";
    WriteFileBytes(path, "mine");
    EXPECT_FALSE(TFileWriter::CreateNew(path).IsOpen());
    // The refusal alone is not enough: opening must not have emptied the file either.
    EXPECT_EQ(ReadRegularFile(path), "mine");
}

TEST(Places, ExecutableFolderIsTheTestProgramsOwn) {
    // Windows spells the same folder with backslashes and any case of drive letter.
#ifdef _WIN32
    EXPECT_EQ(Lower(WithBackslashes(ExecutableFolder())), Lower(WithBackslashes(CG_TEST_BINARY_DIR)));
#else
    // The build folder may be reached through a symbolic link; canonical resolves it, since
    // ExecutableFolder is expected to give the path without links.
    EXPECT_EQ(ExecutableFolder(), std::filesystem::canonical(CG_TEST_BINARY_DIR).string());
#endif
    // Holds only where the tests run from a build folder that the current user may write to.
    EXPECT_TRUE(FolderWritable(ExecutableFolder()));
}

// The expected name is that of the test program itself, so renaming the program in the build means
// changing it here too.
TEST(Places, ExecutablePathIsTheTestProgramInItsFolder) {
    const std::string path = ExecutablePath();
#ifdef _WIN32
    EXPECT_EQ(Lower(FileNameOf(path)), "platform_tests.exe");
#else
    EXPECT_EQ(FileNameOf(path), "platform_tests");
#endif
    // Compared without Lower or WithBackslashes: the two functions must agree on the spelling, not
    // just on the folder.
    EXPECT_EQ(FolderOf(path), ExecutableFolder());
}

TEST(Places, FolderWritableSaysNoForAFolderThatIsNotThere) {
    const TTempFolder folder;
    EXPECT_TRUE(FolderWritable(folder.Path().string()));
    EXPECT_FALSE(FolderWritable(folder / "missing"));
    EXPECT_TRUE(folder.Entries().empty()) << "looking leaves nothing behind";
}

// One row checks three functions: Folder and FileName are joined, and the result is then taken
// apart again. FolderOfJoined is a column of its own because the way back need not give Folder:
// "/opt/cg/" comes back as "/opt/cg", and an empty folder as ".".
struct TPathCase {
    const char* Name;
    std::string Folder;
    std::string FileName;
    std::string Joined;
    std::string FolderOfJoined;
    bool Absolute;
};

// Shared by the Windows and the POSIX table. The functions get the expected Joined text, not the
// result of JoinPath, so a fault in joining does not spread to the other two checks.
void CheckPathCases(const std::vector<TPathCase>& rows) {
    for (const auto& row : rows) {
        EXPECT_EQ(JoinPath(row.Folder, row.FileName), row.Joined) << row.Name;
        EXPECT_EQ(FolderOf(row.Joined), row.FolderOfJoined) << row.Name;
        EXPECT_EQ(IsAbsolutePath(row.Joined), row.Absolute) << row.Name;
    }
}

// The parts of a file's name, the same on every system: "/" and "\\" both end a folder.
TEST(Places, FileNamesStemsAndExtensions) {
    // In each row FileName is Stem followed by Extension, and Path is WithoutIt followed by
    // Extension; a new row should keep to that. The extension includes its dot, so "dir/x." has
    // the extension "." and "dir/test" has none.
    struct TRow {
        const char* Name;
        std::string Path;
        std::string FileName;
        std::string Extension;
        std::string WithoutIt;
        std::string Stem;
    };
    const TRow rows[] = {
        {"a program in a folder", "camp/a_lt_b.bas", "a_lt_b.bas", ".bas", "camp/a_lt_b", "a_lt_b"},
        {"a Windows folder", "C:\\caps\\a_lt_b.log", "a_lt_b.log", ".log", "C:\\caps\\a_lt_b", "a_lt_b"},
        {"no folder", "test.BAS", "test.BAS", ".BAS", "test", "test"},
        {"the last extension", "dir/a.capture.log", "a.capture.log", ".log", "dir/a.capture", "a.capture"},
        {"no extension", "dir/test", "test", "", "dir/test", "test"},
        {"a dot in the folder only", "a.dir/test", "test", "", "a.dir/test", "test"},
        {"a name that starts with its only dot", "dir/.bas", ".bas", "", "dir/.bas", ".bas"},
        {"a dot alone", ".", ".", "", ".", "."},
        {"a name that ends in a dot", "dir/x.", "x.", ".", "dir/x", "x"},
        {"a folder", "camp/", "", "", "camp/", ""},
        {"nothing", "", "", "", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FileNameOf(row.Path), row.FileName) << row.Name;
        EXPECT_EQ(ExtensionOf(row.Path), row.Extension) << row.Name;
        EXPECT_EQ(WithoutExtension(row.Path), row.WithoutIt) << row.Name;
        EXPECT_EQ(FileStemOf(row.Path), row.Stem) << row.Name;
    }
}

// Process ids that name no process: far beyond the largest the system hands out.
#ifdef _WIN32
const std::string EndedProcess = "4294967292";
const std::string ThisProcess = std::to_string(GetCurrentProcessId());
#else
const std::string EndedProcess = "2147483646";
const std::string ThisProcess = std::to_string(getpid());
#endif

// What a save finds beside its file, and whether it is still there afterwards.
struct TStaleCase {
    const char* Name;
    std::string Entry;
    bool Kept;
};

// Only the full pattern may be removed: the file's own name, ".tmp", the id of an ended process,
// "-" and a number, with nothing after it. The clearing is a side effect of the replacement, so
// one call is made with all the entries already in place.
TEST(StaleTemporaries, AReplacementRemovesOnlyThoseOfEndedProcesses) {
    const std::vector<TStaleCase> rows = {
        {"an ended process's", "settings.ini.tmp" + EndedProcess + "-0", false},
        {"an ended process's later one", "settings.ini.tmp" + EndedProcess + "-17", false},
        {"this process's own", "settings.ini.tmp" + ThisProcess + "-5", true},
#ifndef _WIN32
        {"a running process's", "settings.ini.tmp" + std::to_string(getppid()) + "-0", true},
#endif
        {"another file's", "other.ini.tmp" + EndedProcess + "-0", true},
        {"no process id", "settings.ini.tmpx-0", true},
        {"no number", "settings.ini.tmp" + EndedProcess, true},
        {"more after the number", "settings.ini.tmp" + EndedProcess + "-0.bak", true},
        {"the user's backup", "settings.ini.bak", true},
    };
    const TTempFolder folder;
    const std::string path = folder / "settings.ini";
    WriteFileBytes(path, "old");
    // Starts with the replaced file itself, which must be there afterwards beside the entries
    // marked Kept.
    std::set<std::string> kept = {"settings.ini"};
    for (const auto& row : rows) {
        WriteFileBytes(folder / row.Entry, "left behind");
        if (row.Kept) {
            kept.insert(row.Entry);
        }
    }
    // A folder of that name is nobody's temporary file.
    const std::string folderEntry = "settings.ini.tmp" + EndedProcess + "-9";
    ASSERT_TRUE(MakeFolders(folder / folderEntry));
    kept.insert(folderEntry);

    ASSERT_EQ(ReplaceFileAtomically(path, "new"), TReplaceResult::Replaced);
    EXPECT_EQ(ReadRegularFile(path), "new");
    // The exact set catches an entry removed too many, one left over and the replacement's own
    // temporary file. The loop after it then tells which row was wrong.
    EXPECT_EQ(folder.Entries(), kept);
    for (const auto& row : rows) {
        EXPECT_EQ(PathKind(folder / row.Entry) == TPathKind::File, row.Kept) << row.Name;
    }
}

// The file program.bas does not exist here: clearing goes by the name alone, so it also works
// before the first successful write.
TEST(StaleTemporaries, RemovedAlsoByTheCallOfItsOwn) {
    const TTempFolder folder;
    const std::string path = folder / "program.bas";
    WriteFileBytes(folder / ("program.bas.tmp" + EndedProcess + "-3"), "74 MB of a killed run");
    RemoveStaleTemporaries(path);
    EXPECT_TRUE(folder.Entries().empty());
    RemoveStaleTemporaries(folder / "missing/program.bas"); // a folder that is not there: nothing to do
}

TEST(Places, MemoryForThisProcessIsAtMostThePhysicalMemory) {
    const uint64_t memory = MemoryForThisProcess();
    // 64 shifted left by 20 is 67,108,864 bytes, or 64 MiB. The lower bound catches a zero and a
    // figure given in a larger unit than bytes.
    EXPECT_GT(memory, uint64_t{64} << 20);
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the size of the structure is filled in before the call.
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_LE(memory, status.ullTotalPhys);
#else
    // Both factors are widened before they are multiplied, because the product in bytes can exceed
    // a 32-bit long.
    EXPECT_LE(memory,
              static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
#endif
}

#ifdef _WIN32

// The value comes back as it was set; the folder need not exist for that.
TEST(PlacesWindowsOnly, UserConfigFolderIsAppData) {
    const TEnvironmentVariable appData("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
    EXPECT_EQ(UserConfigFolder(), "C:\\Users\\u\\AppData\\Roaming");
}

// A null value stands for a variable that is not set. The answer depends on the account that runs
// the tests, so only its kind is checked: an absolute path to an existing folder.
TEST(PlacesWindowsOnly, UserConfigFolderWithoutAppDataAsksTheSystem) {
    const TEnvironmentVariable appData("APPDATA", nullptr);
    const std::string folder = UserConfigFolder();
    EXPECT_TRUE(IsAbsolutePath(folder)) << folder;
    EXPECT_EQ(PathKind(folder), TPathKind::Folder) << folder;
}

// JoinPath adds a backslash only when the folder does not end in a separator already, and FolderOf
// drops that separator again. The drive root is the exception: "C:\" keeps its backslash, because
// "C:" alone means the current folder of that drive.
TEST(PlacesWindowsOnly, PathsTakeBothSeparators) {
    CheckPathCases({
        {"drive folder", "C:\\Tools\\cg", "Comparison_Gen.ini", "C:\\Tools\\cg\\Comparison_Gen.ini",
         "C:\\Tools\\cg", true},
        {"forward slashes", "C:/Tools/cg/", "x.ini", "C:/Tools/cg/x.ini", "C:/Tools/cg", true},
        {"trailing backslash", "C:\\Tools\\", "x.ini", "C:\\Tools\\x.ini", "C:\\Tools", true},
        {"drive root", "C:\\", "x.ini", "C:\\x.ini", "C:\\", true},
        {"server share", "\\\\server\\share", "x.ini", "\\\\server\\share\\x.ini", "\\\\server\\share", true},
        {"relative", "out", "x.bas", "out\\x.bas", "out", false},
        {"no folder", "", "x.bas", "x.bas", ".", false},
    });
}

TEST(AtomicReplaceWindowsOnly, AReadOnlyFileIsNeverReplaced) {
    const TTempFolder folder;
    const std::string path = folder / "locked.ini";
    WriteFileBytes(path, "old");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(FileWritable(path));
    EXPECT_EQ(ReplaceFileAtomically(path, "new"), TReplaceResult::Failed);
    EXPECT_FALSE(WriteFileInPlace(path, "new"));
    // DeleteFile refuses a file with the read-only attribute, so the attribute comes off before
    // the test's folder is cleaned up. The checks above are EXPECT, not ASSERT, so this line is
    // reached even when one of them fails.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadRegularFile(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"locked.ini"});
}

TEST(AtomicReplaceWindowsOnly, AFileHeldOpenByAnotherProgramStaysWhole) {
    const TTempFolder folder;
    const std::string path = folder / "held.ini";
    WriteFileBytes(path, "old");
    // The share mode 0 shuts out every other open of the file, even by this same process, so a
    // second handle is enough to act as the other program.
    const HANDLE other =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReplaceFileAtomically(path, "new"), TReplaceResult::Failed);
    // Must come before the read below, which the exclusive handle would refuse as well.
    CloseHandle(other);
    EXPECT_EQ(ReadRegularFile(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"held.ini"});
}

#else

// XDG_CONFIG_HOME counts only when it is an absolute path and is then used as it stands. Otherwise
// the folder is ".config" under HOME, joined without doubling a slash that HOME already ends in.
TEST(PlacesPosixOnly, UserConfigFolderFollowsXdgThenHome) {
    struct TRow {
        const char* Name;
        const char* ConfigHome;
        const char* Home;
        std::string Expected;
    };
    const TRow rows[] = {
        {"absolute XDG_CONFIG_HOME", "/x/conf", "/home/u", "/x/conf"},
        {"relative XDG_CONFIG_HOME ignored", "conf", "/home/u", "/home/u/.config"},
        {"empty XDG_CONFIG_HOME ignored", "", "/home/u", "/home/u/.config"},
        {"no XDG_CONFIG_HOME", nullptr, "/home/u", "/home/u/.config"},
        {"home with trailing slash", nullptr, "/home/u/", "/home/u/.config"},
    };
    for (const auto& row : rows) {
        // Both variables are set anew for each row and live until its end, so the result does not
        // depend on the environment of whoever runs the tests. A null value leaves the variable
        // unset, which is a different case from the empty one.
        const TEnvironmentVariable configHome("XDG_CONFIG_HOME", row.ConfigHome);
        const TEnvironmentVariable home("HOME", row.Home);
        EXPECT_EQ(UserConfigFolder(), row.Expected) << row.Name;
    }
}

// The root keeps its slash, as "/x.ini" without it would leave an empty folder name. A name
// without a folder gives ".", which can itself be used as a folder.
TEST(PlacesPosixOnly, PathsTakeSlashes) {
    CheckPathCases({
        {"folder", "/opt/cg", "Comparison_Gen.ini", "/opt/cg/Comparison_Gen.ini", "/opt/cg", true},
        {"trailing slash", "/opt/cg/", "x.ini", "/opt/cg/x.ini", "/opt/cg", true},
        {"root", "/", "x.ini", "/x.ini", "/", true},
        {"backslash is a letter", "a\\b", "x.ini", "a\\b/x.ini", "a\\b", false},
        {"relative", "out", "x.bas", "out/x.bas", "out", false},
        {"no folder", "", "x.bas", "x.bas", ".", false},
    });
}

// A rename brings the new file's permissions with it, so the old ones must be carried over to the
// temporary file. The mode here is 0640, which the usual umask of 022 would not produce for a new
// file, so a match is no accident.
TEST(AtomicReplacePosixOnly, KeepsThePermissionsOfTheOldFile) {
    const TTempFolder folder;
    const std::string path = folder / "mode.ini";
    WriteFileBytes(path, "old");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_EQ(ReplaceFileAtomically(path, "new"), TReplaceResult::Replaced);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

// A symbolic link is written through: the target takes the bytes (its temporary file made beside it, not
// beside the link) and the link stays a link.
struct TLinkCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links; // (link, what it points to), made in order
    std::string Written;                                    // the path the replacement is given
    std::string Target;                                     // the file that must receive the bytes
};

TEST(AtomicReplacePosixOnly, WritesThroughSymbolicLinks) {
    const std::vector<TLinkCase> rows = {
        {"absolute link",
         {{"home/Comparison_Gen.ini", "@dotfiles/cg.ini"}},
         "home/Comparison_Gen.ini",
         "dotfiles/cg.ini"},
        {"relative link into another folder",
         {{"home/Comparison_Gen.ini", "../dotfiles/cg.ini"}},
         "home/Comparison_Gen.ini",
         "dotfiles/cg.ini"},
        {"chain of links",
         {{"dotfiles/middle.ini", "cg.ini"}, {"home/Comparison_Gen.ini", "../dotfiles/middle.ini"}},
         "home/Comparison_Gen.ini",
         "dotfiles/cg.ini"},
        {"link to a file not made yet",
         {{"home/Comparison_Gen.ini", "../dotfiles/new.ini"}},
         "home/Comparison_Gen.ini",
         "dotfiles/new.ini"},
    };
    for (const auto& row : rows) {
        const TTempFolder folder;
        ASSERT_TRUE(MakeFolders(folder / "home") && MakeFolders(folder / "dotfiles"));
        WriteFileBytes(folder / "dotfiles/cg.ini", "old");
        for (const auto& [link, to] : row.Links) {
            // The "@" marks a path under the test's folder, whose place is known only at run time.
            // Other texts go into the link unchanged and are resolved from the link's own folder:
            // "../dotfiles/cg.ini" in "home" leads to "dotfiles/cg.ini".
            const std::string pointsTo = to.starts_with('@') ? folder / to.substr(1) : to;
            ASSERT_EQ(symlink(pointsTo.c_str(), (folder / link).c_str()), 0) << row.Name;
        }

        ASSERT_EQ(ReplaceFileAtomically(folder / row.Written, "new"), TReplaceResult::Replaced) << row.Name;
        EXPECT_EQ(ReadRegularFile(folder / row.Target), "new") << row.Name;
        // Following a relative link can leave a ".." in the path, as in "home/../dotfiles/cg.ini",
        // so the result is normalised before it is compared.
        EXPECT_EQ(std::filesystem::path(FollowLinks(folder / row.Written)).lexically_normal(),
                  std::filesystem::path(folder / row.Target))
            << row.Name;
        for (const auto& [link, to] : row.Links) {
            struct stat status {};
            // lstat looks at the link itself; stat would follow it and report the target, hiding a
            // link that had been kept or lost.
            ASSERT_EQ(lstat((folder / link).c_str(), &status), 0) << row.Name;
            EXPECT_TRUE(S_ISLNK(status.st_mode)) << row.Name << ": " << link << " is no longer a link";
        }
        // Makes sure that the loop below has something to check, since it would pass without a
        // word on an empty folder.
        EXPECT_EQ(std::filesystem::is_empty(folder / "home"), false) << row.Name;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "home")) {
            EXPECT_TRUE(entry.is_symlink()) << row.Name << ": " << entry.path();
        }
    }
}

TEST(AtomicReplacePosixOnly, ALinkInACircleIsNeverReplaced) {
    const TTempFolder folder;
    ASSERT_EQ(symlink("b.ini", (folder / "a.ini").c_str()), 0);
    ASSERT_EQ(symlink("a.ini", (folder / "b.ini").c_str()), 0);
    // Each link leads to the other, so there is no final target. FollowLinks must end all the
    // same, and it gives back the path it was given.
    EXPECT_EQ(FollowLinks(folder / "a.ini"), folder / "a.ini");
    EXPECT_EQ(ReplaceFileAtomically(folder / "a.ini", "new"), TReplaceResult::Failed);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "a.ini"));
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"a.ini", "b.ini"}));
}

// A write beyond the file-size limit: with PrepareFileWrites it fails as on a full disk; without, SIGXFSZ
// would end the process. The child exits 0 when the write reported its failure.
void WriteBeyondTheFileSizeLimit(const std::string& path) {
    PrepareFileWrites();
    // The soft and the hard limit are both 16 bytes, so the 100 bytes written below cannot fit.
    // The first 16 may still be accepted, and the writer must report the failure of the rest.
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        // Exit code 2 means that the limit could not be set, and 1 that the write claimed to
        // succeed. std::_Exit ends the child without running destructors or exit handlers, so the
        // child does not clean up the folder that the parent still uses.
        std::_Exit(2);
    }
    TFileWriter writer = TFileWriter::CreateNew(path);
    const bool written = writer.IsOpen() && writer.Write(std::string(100, 'x'));
    std::_Exit(written ? 1 : 0);
}

TEST(PlacesPosixOnly, AFileSizeLimitMakesAWriteFailInsteadOfEndingTheProcess) {
    const TTempFolder folder;
    // EXPECT_EXIT runs the call in a child, which keeps the limit and the signal setting away from
    // the other tests. A child ended by SIGXFSZ has no exit code, so it fails the check for 0.
    EXPECT_EXIT(WriteBeyondTheFileSizeLimit(folder / "big.bas"), ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
