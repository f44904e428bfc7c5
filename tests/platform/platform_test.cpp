#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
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
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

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
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"new.ini"});
}

TEST(AtomicReplace, ReplacesAnOldFileLeavingNoTemporaryFile) {
    const TTempFolder folder;
    const std::string path = folder / "old.ini";
    WriteFileBytes(path, "a much longer old text than the new one\r\n");
    ASSERT_EQ(ReplaceFileAtomically(path, "new\r\n"), TReplaceResult::Replaced);
    EXPECT_EQ(ReadRegularFile(path), "new\r\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"old.ini"});
}

TEST(AtomicReplace, AFolderIsNeverReplaced) {
    const TTempFolder folder;
    const std::string path = folder / "taken";
    ASSERT_TRUE(MakeFolders(path));
    EXPECT_EQ(ReplaceFileAtomically(path, "x"), TReplaceResult::Failed);
    EXPECT_EQ(PathKind(path), TPathKind::Folder);
}

TEST(AtomicReplace, AMissingFolderTakesNoTemporaryFile) {
    const TTempFolder folder;
    EXPECT_EQ(ReplaceFileAtomically(folder / "missing/new.ini", "x"), TReplaceResult::NoTemporary);
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(InPlaceWrite, WritesTheWholeFileAndCutsWhatWasLonger) {
    const TTempFolder folder;
    const std::string path = folder / "kept.ini";
    WriteFileBytes(path, std::string(100, 'x'));
    ASSERT_TRUE(WriteFileInPlace(path, AwkwardBytes));
    EXPECT_EQ(ReadRegularFile(path), AwkwardBytes);
    EXPECT_FALSE(WriteFileInPlace(folder / "absent.ini", "x")) << "only an existing file is written in place";
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"kept.ini"});
}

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
    EXPECT_EQ(ReadRegularFile(device), std::nullopt);
    TFileWriter writer = TFileWriter::Rewrite(device);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.Write(AwkwardBytes));
    EXPECT_TRUE(writer.Sync());
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(PathKind(device), TPathKind::Other);
}

TEST(Writer, CreateNewRefusesAFileThatExists) {
    const TTempFolder folder;
    const std::string path = folder / "there";
    WriteFileBytes(path, "mine");
    EXPECT_FALSE(TFileWriter::CreateNew(path).IsOpen());
    EXPECT_EQ(ReadRegularFile(path), "mine");
}

TEST(Places, ExecutableFolderIsTheTestProgramsOwn) {
    // Windows spells the same folder with backslashes and any case of drive letter.
#ifdef _WIN32
    EXPECT_EQ(Lower(WithBackslashes(ExecutableFolder())), Lower(WithBackslashes(CG_TEST_BINARY_DIR)));
#else
    EXPECT_EQ(ExecutableFolder(), std::filesystem::canonical(CG_TEST_BINARY_DIR).string());
#endif
    EXPECT_TRUE(FolderWritable(ExecutableFolder()));
}

TEST(Places, FolderWritableSaysNoForAFolderThatIsNotThere) {
    const TTempFolder folder;
    EXPECT_TRUE(FolderWritable(folder.Path().string()));
    EXPECT_FALSE(FolderWritable(folder / "missing"));
    EXPECT_TRUE(folder.Entries().empty()) << "looking leaves nothing behind";
}

struct TPathCase {
    const char* Name;
    std::string Folder;
    std::string FileName;
    std::string Joined;
    std::string FolderOfJoined;
    bool Absolute;
};

void CheckPathCases(const std::vector<TPathCase>& rows) {
    for (const auto& row : rows) {
        EXPECT_EQ(JoinPath(row.Folder, row.FileName), row.Joined) << row.Name;
        EXPECT_EQ(FolderOf(row.Joined), row.FolderOfJoined) << row.Name;
        EXPECT_EQ(IsAbsolutePath(row.Joined), row.Absolute) << row.Name;
    }
}

#ifdef _WIN32

TEST(PlacesWindowsOnly, UserConfigFolderIsAppData) {
    const TEnvironmentVariable appData("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
    EXPECT_EQ(UserConfigFolder(), "C:\\Users\\u\\AppData\\Roaming");
}

TEST(PlacesWindowsOnly, UserConfigFolderWithoutAppDataAsksTheSystem) {
    const TEnvironmentVariable appData("APPDATA", nullptr);
    const std::string folder = UserConfigFolder();
    EXPECT_TRUE(IsAbsolutePath(folder)) << folder;
    EXPECT_EQ(PathKind(folder), TPathKind::Folder) << folder;
}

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
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadRegularFile(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"locked.ini"});
}

TEST(AtomicReplaceWindowsOnly, AFileHeldOpenByAnotherProgramStaysWhole) {
    const TTempFolder folder;
    const std::string path = folder / "held.ini";
    WriteFileBytes(path, "old");
    const HANDLE other =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReplaceFileAtomically(path, "new"), TReplaceResult::Failed);
    CloseHandle(other);
    EXPECT_EQ(ReadRegularFile(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"held.ini"});
}

#else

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
        const TEnvironmentVariable configHome("XDG_CONFIG_HOME", row.ConfigHome);
        const TEnvironmentVariable home("HOME", row.Home);
        EXPECT_EQ(UserConfigFolder(), row.Expected) << row.Name;
    }
}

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

#endif

} // namespace
