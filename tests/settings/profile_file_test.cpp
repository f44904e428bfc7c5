/*
 * Checks how TProfileFile reads and rewrites a settings file of [section] headers and key=value
 * lines, down to the single byte. A table of rows drives one parameterised test: a row's starting
 * bytes go into a temporary folder, one read or write runs, and the outcome is compared with the
 * value or the file bytes that the row expects. Separate tests make writes fail through a missing
 * folder, a folder in the file's place, a file size limit on POSIX, and a read-only or held file
 * on Windows. They share FailureOfWrite, which turns the raised error into text, and WriteFailure,
 * which builds the text to compare it with. After a failure they also check that the old content
 * stands and that nothing extra lies in the folder.
 */
#include "profile_file.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "errors.h"
#include "platform_places.h"
#include "settings_keys.h"
#include "temp_folder.h"
#include "utf16.h"

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

const std::string FileName = "Comparison_Gen.ini";
// An optional without a value, so the test creates no file at all. A row that passes an empty
// string instead gets a file of zero bytes, which is a different case.
const std::optional<std::string> NoFile;

enum class TOperation { Read, Write };

// One row: the file before (or none), one operation on it, and what must come out: the value read, or the
// exact bytes of the file after the write.
struct TProfileCase {
    std::string Name;
    std::optional<std::string> Before;
    TOperation Operation;
    std::string Section;
    TPairs Pairs; // a read: one (key, default); a write: the pairs written
    std::string Expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TProfileCase. Without it a failing row would be printed as a dump of the object's raw bytes.
void PrintTo(const TProfileCase& row, std::ostream* out) {
    *out << row.Name;
}

// The standard default is a text that no row stores in its file, so a result of "<default>" can
// only mean that the key was not found, and an empty stored value stays distinguishable from a
// missing one.
TProfileCase Read(std::string name, std::optional<std::string> before, std::string key, std::string expected,
                  std::string defaultValue = "<default>", std::string section = "Options") {
    return {std::move(name),    std::move(before),     TOperation::Read,
            std::move(section), {{key, defaultValue}}, std::move(expected)};
}

// The order of the pairs matters: keys that the section lacks are expected in the file in the
// order given here.
TProfileCase Write(std::string name, std::optional<std::string> before, TPairs pairs, std::string expected,
                   std::string section = "Options") {
    return {std::move(name),    std::move(before), TOperation::Write,
            std::move(section), std::move(pairs),  std::move(expected)};
}

const std::u16string LoneSurrogate(1, static_cast<char16_t>(0xD800));

// Takes names and defaults from SettingsKeys in table order. The row that writes them spells out
// the resulting file by hand, so a renamed, reordered, added or removed key, or a changed default,
// makes that row fail until its text is updated too.
TPairs DefaultPairs() {
    TPairs pairs;
    for (const auto& key : SettingsKeys) {
        pairs.emplace_back(key.Name, key.Default);
    }
    return pairs;
}

std::vector<TProfileCase> ProfileCases() {
    // Exactly the longest value a read returns. In the quoted row the raw value has 2050 bytes:
    // two quotes, 2047 times v, and an x. Removing the quotes first leaves 2048, and the cut then
    // drops the x. Cutting first would lose the closing quote and keep the opening one.
    const std::string longRun(2047, 'v');
    // The write rows fix these rules. A line whose value already reads back the same stays byte
    // for byte; otherwise it becomes key=value with the file's spelling of the key and no blanks,
    // so "  vAR1type = old " turns into "vAR1type=byte". New keys follow the last key of the first
    // matching section, or its header when it has none. New lines take the file's first line end:
    // after "[Other]\nC=3\r\n" they end in LF. A value stops at its first CR or LF, so
    // "x\r\n[Other]" is stored as "x" and cannot add lines.
    return {
        // Reading
        Read("TrimmedLinesAndNames", " \t[ Options ]\t \r\n \t Var1Type \t=\t  byte  \t\r\n", "Var1Type",
             "byte"),
        Read("SectionAndKeyIgnoreCase", "[oPTIONS]\r\nvar1TYPE=word\r\n", "VAR1type", "word"),
        Read("FirstOfDuplicateKeysWins", "[Options]\r\nA=first\r\na=second\r\n", "A", "first"),
        Read("FirstOfDuplicateSectionsWins", "[Options]\r\nA=first\r\n[options]\r\nA=second\r\n", "A",
             "first"),
        Read("KeyOnlyInLaterDuplicateSectionIsMissing", "[Options]\r\nA=1\r\n[OPTIONS]\r\nB=2\r\n", "B",
             "<default>"),
        Read("DoubleQuotesRemoved", "[Options]\r\nA=\"x y\"\r\n", "A", "x y"),
        Read("SingleQuotesRemoved", "[Options]\r\nA='x'\r\n", "A", "x"),
        Read("BlanksInsideQuotesKept", "[Options]\r\nA=  \"  x  \"  \r\n", "A", "  x  "),
        Read("OnlyOnePairOfQuotesRemoved", "[Options]\r\nA=\"\"x\"\"\r\n", "A", "\"x\""),
        Read("MismatchedQuotesKept", "[Options]\r\nA=\"x'\r\n", "A", "\"x'"),
        Read("LoneQuoteKept", "[Options]\r\nA=\"\r\n", "A", "\""),
        Read("QuotesInsideValueKept", "[Options]\r\nA=a\"b\"\r\n", "A", "a\"b\""),
        Read("ValueCutTo2047", "[Options]\r\nA=" + longRun + "cut off\r\n", "A", longRun),
        Read("QuotesRemovedBeforeCut", "[Options]\r\nA=\"" + longRun + "x\"\r\n", "A", longRun),
        Read("ByteOrderMarkIgnored", "\xEF\xBB\xBF[Options]\r\nA=1\r\n", "A", "1"),
        Read("CrOnlyLines", "[Options]\rA=1\rB=2\r", "B", "2"),
        Read("LfOnlyLines", "[Options]\nA=1\nB=2", "B", "2"),
        Read("MixedLineEnds", "[Other]\nA=0\r[Options]\r\nA=1\n", "A", "1"),
        Read("LineWithoutEqualsIsNoKey", "[Options]\r\nA\r\nA=2\r\n", "A", "2"),
        Read("LoneLineWithoutEqualsReadsDefault", "[Options]\r\nA\r\n", "A", "<default>"),
        Read("CommentLineIsNoKey", "[Options]\r\n;A=1\r\n  ; A=2\r\nA=3\r\n", "A", "3"),
        Read("EmptyValueIsNotTheDefault", "[Options]\r\nA=\r\n", "A", ""),
        Read("BlankValueIsEmpty", "[Options]\r\nA= \t \r\n", "A", ""),
        Read("LaterEqualsSignsBelongToTheValue", "[Options]\r\nComparisonType==\r\nB=x=y\r\n",
             "ComparisonType", "="),
        Read("KeyBeforeFirstSectionBelongsToNone", "A=0\r\n[Options]\r\nA=1\r\n", "A", "1"),
        Read("KeyOfLaterSectionNotSeen", "[Options]\r\nB=1\r\n[Other]\r\nA=2\r\n", "A", "<default>"),
        Read("SectionWithoutClosingBracket", "[Options\r\nA=1\r\n", "A", "1"),
        Read("MissingFile", NoFile, "A", "<default>"),
        Read("EmptyFileReadsDefault", "", "A", "<default>"),
        Read("MissingSection", "[Other]\r\nA=1\r\n", "A", "<default>"),
        Read("MissingKey", "[Options]\r\nB=1\r\n", "A", "<default>"),

        // Writing
        Write("ExistingKeyKeepsSpellingAndEveryOtherByte",
              "; settings\r\n[options]\r\n  vAR1type = old \r\nOther=keep "
              "\"this\"\r\n\r\n[Next]\r\nVar1Type=x\r\n",
              {{"Var1Type", "byte"}},
              "; settings\r\n[options]\r\nvAR1type=byte\r\nOther=keep "
              "\"this\"\r\n\r\n[Next]\r\nVar1Type=x\r\n"),
        Write("ExistingKeysKeepTheirOwnLineEnds", "[Options]\nA=1\rB=2\r\nC=3",
              {{"A", "x"}, {"B", "y"}, {"C", "z"}}, "[Options]\nA=x\rB=y\r\nC=z"),
        Write("FirstOfDuplicateKeysRewritten", "[Options]\r\nA=1\r\na=2\r\n", {{"A", "3"}},
              "[Options]\r\nA=3\r\na=2\r\n"),
        Write("FirstOfDuplicateSectionsWritten", "[Options]\r\nA=1\r\n[Options]\r\nB=2\r\n", {{"B", "3"}},
              "[Options]\r\nA=1\r\nB=3\r\n[Options]\r\nB=2\r\n"),
        Write("NewKeyAfterLastKeyBeforeNextSection", "[Options]\r\nA=1\r\n\r\n; note\r\n[Other]\r\nC=3\r\n",
              {{"B", "2"}, {"D", "4"}}, "[Options]\r\nA=1\r\nB=2\r\nD=4\r\n\r\n; note\r\n[Other]\r\nC=3\r\n"),
        Write("NewKeyPassesOverCommentedKey", "[Options]\r\n;A=1\r\nB=2\r\n", {{"A", "3"}},
              "[Options]\r\n;A=1\r\nB=2\r\nA=3\r\n"),
        Write("NewKeyInSectionWithoutKeys", "[Options]\r\n; nothing yet\r\n[Other]\r\n", {{"A", "1"}},
              "[Options]\r\nA=1\r\n; nothing yet\r\n[Other]\r\n"),
        Write("NewKeyAfterLastLineWithoutLineEnd", "[Options]\r\nA=1", {{"B", "2"}},
              "[Options]\r\nA=1\r\nB=2\r\n"),
        Write("NewSectionAtEndWithoutFinalLineEnd", "[Other]\r\nC=3", {{"A", "1"}, {"B", "2"}},
              "[Other]\r\nC=3\r\n[Options]\r\nA=1\r\nB=2\r\n"),
        Write("NewLinesTakeTheFilesFirstLineEnd", "[Other]\nC=3\r\n", {{"A", "1"}},
              "[Other]\nC=3\r\n[Options]\nA=1\n"),
        Write("NewLinesInAFileOfCrLinesEndInCr", "[Options]\rA=1", {{"B", "2"}}, "[Options]\rA=1\rB=2\r"),
        Write("NewLinesInAnLfOnlyFileEndInLf", "[Options]\nA=1\n[Other]\nC=3\n", {{"B", "2"}, {"A", "4"}},
              "[Options]\nA=4\nB=2\n[Other]\nC=3\n"),
        Write("HandAlignedKeysWhoseValuesReadBackTheSameStayByteForByte",
              "[Options]\r\nVar1Type = sbyte\r\n  Var2Type\t=\t\"sbyte\"\r\nBoolean = 0 \r\n",
              {{"Var1Type", "sbyte"}, {"Var2Type", "sbyte"}, {"Boolean", "0"}},
              "[Options]\r\nVar1Type = sbyte\r\n  Var2Type\t=\t\"sbyte\"\r\nBoolean = 0 \r\n"),
        Write("ValueThatReadsBackTheSameLeavesItsLine", "[Options]\r\n  A = \"1\" \r\nB = 2\r\n",
              {{"A", "1"}, {"B", "3"}}, "[Options]\r\n  A = \"1\" \r\nB=3\r\n"),
        Write("ByteOrderMarkKept", "\xEF\xBB\xBF[Options]\r\nA=1\r\n", {{"A", "2"}},
              "\xEF\xBB\xBF[Options]\r\nA=2\r\n"),
        Write("ByteOrderMarkOnlyFile", "\xEF\xBB\xBF", {{"A", "1"}}, "\xEF\xBB\xBF[Options]\r\nA=1\r\n"),
        Write("EmptyFileGetsSection", "", {{"A", "1"}}, "[Options]\r\nA=1\r\n"),
        Write("EmptyValue", "[Options]\r\nA=1\r\n", {{"A", ""}}, "[Options]\r\nA=\r\n"),
        Write("NewFileListsSeventeenKeysInOrder", NoFile, DefaultPairs(),
              "[Options]\r\nVar1Type=sbyte\r\nVar2Type=sbyte\r\nComparisonType==\r\nBoolean=0\r\n"
              "Var1Start=-128\r\nVar2Start=-128\r\nVar1End=127\r\nVar2End=127\r\nVar1Inc=1\r\nVar2Inc=1\r\n"
              "Var1Up=0\r\nVar2Up=0\r\nHalvern=1\r\nVesmar=0\r\nCore14=1\r\nCore14e=0\r\nCore16=0\r\n"),
        // UTF-16 with a byte order mark: read and written as such, every other unit kept
        Read("Utf16LittleEndianValue", Utf16(u"[Options]\r\nA=caf\u00E9\r\n"), "A", "caf\xE9"),
        Read("Utf16BigEndianValue", Utf16(u"[oPTIONS]\r\n a = x y \r\n", true), "A", "x y"),
        Read("Utf16BeyondLatin1ReadsAsQuestionMark", Utf16(u"[Options]\r\nA=\u03A9\U0001F600x\r\n"), "A",
             "??x"),
        Read("Utf16MissingKeyReadsDefault", Utf16(u"[Options]\r\nB=1\r\n"), "A", "<default>"),
        Write("Utf16KeepsEveryOtherUnit",
              Utf16(u"; \u65E5\u672C \U0001F600\r\n[Options]\r\nA=1\r\n[Other]\r\nB=\u03A9\r\n"),
              {{"A", "2"}, {"C", "\xE9"}},
              Utf16(u"; \u65E5\u672C \U0001F600\r\n[Options]\r\nA=2\r\nC=\u00E9\r\n[Other]\r\nB=\u03A9\r\n")),
        Write("Utf16BigEndianStaysBigEndian", Utf16(u"[Options]\nA=1\n", true), {{"B", "2"}},
              Utf16(u"[Options]\nA=1\nB=2\n", true)),
        Write("Utf16NewSectionAtTheEnd", Utf16(u"[Other]\r\nC=3"), {{"A", "1"}},
              Utf16(u"[Other]\r\nC=3\r\n[Options]\r\nA=1\r\n")),
        Write("Utf16LoneSurrogateAndOddLastByteKept",
              Utf16(u"[Options]\r\nA=1\r\n; " + LoneSurrogate) + "\x41", {{"A", "2"}},
              Utf16(u"[Options]\r\nA=2\r\n; " + LoneSurrogate) + "\x41"),
        Write("Utf16ByteOrderMarkOnlyFile", Utf16(u""), {{"A", "1"}}, Utf16(u"[Options]\r\nA=1\r\n")),
        Write("ValueCutAtEmbeddedLineBreak", "[Options]\r\nA=1\r\n[Other]\r\n",
              {{"A", "x\r\n[Other]\r\nB=injected"}, {"C", "y\nz"}, {"D", "w\rv"}},
              "[Options]\r\nA=x\r\nC=y\r\nD=w\r\n[Other]\r\n"),
    };
}

// Holds no state, because each row builds its own folder and file object in the test body; the
// class just ties the row type to the suite.
class TProfileFileTest : public ::testing::TestWithParam<TProfileCase> {};

TEST_P(TProfileFileTest, GivesExpectedValueOrBytes) {
    const auto& row = GetParam();
    const TTempFolder folder;
    const std::string path = folder / FileName;
    // Skipped for rows without a file, so that the read or write under test meets a path where
    // nothing exists.
    if (row.Before) {
        WriteFileBytes(path, *row.Before);
    }
    TProfileFile file(path);

    if (row.Operation == TOperation::Read) {
        // Read puts exactly one pair in the row. A read row built by hand with no pairs would make
        // front() undefined behaviour.
        const auto& [key, defaultValue] = row.Pairs.front();
        EXPECT_EQ(file.ReadString(row.Section, key, defaultValue), row.Expected);
        // Reading leaves the file as it was, and makes none.
        EXPECT_EQ(file.Exists(), row.Before.has_value());
        // With no file before, there are no bytes to compare; the Exists check above already
        // covers that case.
        if (row.Before) {
            EXPECT_EQ(ReadFileBytes(path), *row.Before);
        }
    } else {
        file.WriteStrings(row.Section, row.Pairs);
        // Compares raw bytes instead of reading the value back through TProfileFile, since a read
        // would hide changes to line ends, blanks, comments and byte order marks.
        EXPECT_EQ(ReadFileBytes(path), row.Expected);
        // Compares the whole set of names, so a leftover under whatever name fails the row. The
        // test itself must therefore put nothing else into this folder.
        EXPECT_EQ(folder.Entries(), std::set<std::string>{FileName}) << "a temporary file was left behind";
    }
}

// The lambda replaces GoogleTest's default numbering with the row's name, so a single row can be
// picked by a filter and keeps its name when rows are inserted before it.
INSTANTIATE_TEST_SUITE_P(Rows, TProfileFileTest, ::testing::ValuesIn(ProfileCases()),
                         [](const auto& info) { return info.param.Name; });

// The message a failed write must raise.
std::string WriteFailure(const std::string& path) {
    return "Unable to write to " + path;
}

// Runs a write and returns the message it raised, or "" when it raised none.
std::string FailureOfWrite(TProfileFile& file) {
    try {
        // The files that the callers prepare hold Var1Type=sbyte and no NewKey, so this call has
        // both a line to change and a line to add. Values equal to the stored ones would leave
        // nothing to write, and the failure might never be provoked.
        file.WriteStrings("Options", {{"Var1Type", "word"}, {"NewKey", "1"}});
    } catch (const TUserError& error) {
        return error.what();
    }
    return "";
}

TEST(TProfileFileFailure, MissingFolder) {
    const TTempFolder folder;
    const std::string path = folder / "missing/Comparison_Gen.ini";
    TProfileFile file(path);
    EXPECT_EQ(FailureOfWrite(file), WriteFailure(path));
    // The folder stays empty, which shows that the write did not create the missing parent on its
    // way to failing.
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(TProfileFileFailure, PathIsAFolder) {
    const TTempFolder folder;
    const std::string path = folder / FileName;
    std::filesystem::create_directory(path);
    TProfileFile file(path);
    // A folder at the path does not count as an existing file, and the read below falls back to
    // its default instead of raising an error.
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(file.ReadString("Options", "Var1Type", "sbyte"), "sbyte");
    EXPECT_EQ(FailureOfWrite(file), WriteFailure(path));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Looks inside the folder that stands in the file's place, while the next check looks beside
    // it; a temporary file could be left in either.
    EXPECT_TRUE(std::filesystem::is_empty(path));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{FileName});
}

#ifndef _WIN32

// A full disk: the write runs in a child process whose files may not grow beyond a few bytes, so write()
// fails part way (EFBIG) as it would on a full disk; PrepareFileWrites, which the programs call at their
// start, keeps SIGXFSZ from ending the process. The child exits 0 when the write raised exactly the expected
// message.
void WriteWithTinyFileSizeLimit(const std::string& path) {
    // Has to come before the write: the default action of SIGXFSZ ends the process, and the exit
    // code would then not be 0.
    PrepareFileWrites();
    // Soft and hard limit in bytes. The old file begins with "; mine" and its line end, 8 bytes,
    // followed by the 9 of "[Options]", so the new content passes 16 before its first section
    // header is complete.
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::fputs("setrlimit failed\n", stderr);
        // The exit code tells the cases apart: 2 when the limit could not be set, 1 for a wrong
        // message or none, 0 for the expected one. std::_Exit runs no destructors and no exit
        // handlers, so the child does none of the test's own clean-up.
        std::_Exit(2);
    }
    TProfileFile file(path);
    const std::string failure = FailureOfWrite(file);
    if (failure != WriteFailure(path)) {
        std::fprintf(stderr, "the write raised \"%s\"\n", failure.c_str());
        std::_Exit(1);
    }
    std::_Exit(0);
}

TEST(TProfileFileFailurePosixOnly, FullDiskLeavesOldFileUntouched) {
    const TTempFolder folder;
    const std::string path = folder / FileName;
    const std::string before = "; mine\r\n[Options]\r\nVar1Type=sbyte\r\n[Other]\r\nX=1\r\n";
    WriteFileBytes(path, before);

    // The statement runs in a child process, which keeps the lowered limit away from the tests
    // that follow; an unprivileged process could not raise its hard limit again.
    EXPECT_EXIT(WriteWithTinyFileSizeLimit(path), ::testing::ExitedWithCode(0), "");

    // Checked in the parent after the child has ended without clean-up, so an intact old file and
    // an empty surrounding are the work of the failed write itself.
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{FileName}) << "a temporary file was left behind";

    // Without the limit the same write goes through: the failure above came from the limit alone.
    TProfileFile file(path);
    EXPECT_EQ(FailureOfWrite(file), "");
    // NewKey was not in the old file, so reading 1 proves that the second write reached the disk.
    EXPECT_EQ(file.ReadString("Options", "NewKey", ""), "1");
}

TEST(TProfileFileReplacementPosixOnly, KeepsPermissionsOfTheOldFile) {
    const TTempFolder folder;
    const std::string path = folder / FileName;
    WriteFileBytes(path, "[Options]\r\nA=1\r\n");
    // chmod sets these bits regardless of the umask. Under the common umask 022 a newly created
    // file would usually get 0644, so 0640 shows whether the old file's mode was carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    TProfileFile file(path);
    // The value must differ from the stored 1, because a line that reads back the same is left
    // alone and the file might not be replaced at all.
    file.WriteStrings("Options", {{"A", "2"}});

    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions along with the
    // setuid, setgid and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(file.ReadString("Options", "A", ""), "2");
}

#else

// Windows: a file that may not be written (read-only, or held open by another program without sharing) is
// never replaced; the old file stays whole and the failure names it.
TEST(TProfileFileFailureWindowsOnly, ReadOnlyOrHeldFileStaysWhole) {
    const TTempFolder folder;
    const std::string path = folder / FileName;
    const std::string before = "; mine\r\n[Options]\r\nVar1Type=sbyte\r\n";
    WriteFileBytes(path, before);
    TProfileFile file(path);

    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FailureOfWrite(file), WriteFailure(path)) << "read-only";
    // Cleared before the next step, or the second failure could come from the attribute instead of
    // the open handle.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ReadFileBytes(path), before);

    // A share mode of 0 makes other attempts to open the file fail until this handle is closed.
    const HANDLE other =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Stops the test here if the file is not really held, since the write below would then meet no
    // obstacle.
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FailureOfWrite(file), WriteFailure(path)) << "held open";
    // Must come before the bytes are read back, as the handle shuts out readers as well as
    // writers.
    CloseHandle(other);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{FileName}) << "a temporary file was left behind";

    // With the attribute cleared and the handle closed the write succeeds, so those two obstacles
    // caused the failures above.
    EXPECT_EQ(FailureOfWrite(file), "") << "the same write goes through once the file is free";
}

#endif

} // namespace
