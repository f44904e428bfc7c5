// The rules every output of the tool follows, as the platform layer decides them: how a path is written
// (PlanOutput), who a file is (FileIdentity), names that fit the folder, locks on names and scratch files.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform_files.h"
#include "platform_places.h"
#include "temp_folder.h"
#include "temporary_names.h"

namespace {

#ifdef _WIN32
const std::string NullDevice = "NUL";
const std::string MissingFolderReason = "Path not found";
#else
const std::string NullDevice = "/dev/null";
const std::string MissingFolderReason = "No such file or directory";
#endif

// --- How a path is written ---------------------------------------------------------------------------

struct TPlanCase {
    const char* Name;
    std::function<void(const TTempFolder&)> Make; // what the folder holds first
    std::string Path;                             // under the folder; "@" + path: as it stands
    TOutputWay Way;
    bool Exists;
    bool Device;
    std::string Reason; // when refused
};

TEST(OutputPlan, DecidesHowEveryKindOfPathIsWritten) {
    const auto file = [](const TTempFolder& folder) { WriteFileBytes(folder / "old.bas", "old"); };
    const auto subfolder = [](const TTempFolder& folder) { ASSERT_TRUE(MakeFolders(folder / "dir")); };
    const std::vector<TPlanCase> rows = {
        {"a new file", {}, "new.bas", TOutputWay::Replace, false, false, ""},
        {"an existing file", file, "old.bas", TOutputWay::Replace, true, false, ""},
        {"a folder", subfolder, "dir", TOutputWay::Refused, false, false, "Is a directory"},
        {"a name ending in a separator", subfolder, "dir/", TOutputWay::Refused, false, false,
         "Is a directory"},
        {"a folder that is not there", {}, "nodir/", TOutputWay::Refused, false, false, "Is a directory"},
        {"a file in a missing folder",
         {},
         "nodir/x.bas",
         TOutputWay::Refused,
         false,
         false,
         MissingFolderReason},
        {"the null device", {}, "@" + NullDevice, TOutputWay::InPlace, false, true, ""},
    };
    for (const auto& row : rows) {
        const TTempFolder folder;
        if (row.Make) {
            row.Make(folder);
        }
        const std::string path = row.Path.starts_with('@') ? row.Path.substr(1) : folder / row.Path;
        const TOutputPlan plan = PlanOutput(path);
        EXPECT_EQ(plan.Way, row.Way) << row.Name;
        EXPECT_EQ(plan.Exists, row.Exists) << row.Name;
        EXPECT_EQ(plan.Device, row.Device) << row.Name;
        if (row.Way == TOutputWay::Refused) {
            EXPECT_EQ(plan.Reason, row.Reason) << row.Name;
        } else {
            EXPECT_EQ(plan.Target, path) << row.Name;
        }
        EXPECT_TRUE(row.Make || folder.Entries().empty()) << row.Name << ": looking made something";
    }
}

// --- Who a file is ---------------------------------------------------------------------------------------

TEST(FileIdentity, TheSameFileWhateverNamesItAndAFileNotMadeYetByItsFolderAndName) {
    const TTempFolder folder;
    ASSERT_TRUE(MakeFolders(folder / "sub"));
    WriteFileBytes(folder / "a.bas", "a");
    WriteFileBytes(folder / "b.bas", "a");
    std::filesystem::create_hard_link(folder / "a.bas", folder / "hard.bas");

    const auto id = [](const std::string& path) { return FileIdentity(path); };
    ASSERT_TRUE(id(folder / "a.bas").has_value());
    EXPECT_EQ(id(folder / "a.bas"), id(folder / "sub/../a.bas")) << "through ..";
    EXPECT_EQ(id(folder / "a.bas"), id(folder / "hard.bas")) << "a hard link";
    EXPECT_NE(id(folder / "a.bas"), id(folder / "b.bas")) << "the same bytes in another file";
    ASSERT_TRUE(id(folder / "new.bas").has_value()) << "a file not made yet";
    EXPECT_EQ(id(folder / "new.bas"), id(folder / "sub/../new.bas"));
    EXPECT_NE(id(folder / "new.bas"), id(folder / "other.bas"));
    EXPECT_NE(id(folder / "new.bas"), id(folder / "sub/new.bas"));
    EXPECT_FALSE(id(folder / "nodir/new.bas").has_value()) << "nothing to tell it by";
    EXPECT_FALSE(id(NullDevice).has_value()) << "a device: writing it twice loses nothing";
#ifdef _WIN32
    EXPECT_EQ(id(folder / "a.bas"), id(folder / "A.BAS")) << "names without regard to case";
    EXPECT_EQ(id(folder / "new.bas"), id(folder / "NEW.bas"));
#else
    ASSERT_EQ(symlink("a.bas", (folder / "link.bas").c_str()), 0);
    ASSERT_EQ(symlink("later.bas", (folder / "dangling.bas").c_str()), 0);
    EXPECT_EQ(id(folder / "a.bas"), id(folder / "link.bas")) << "a symbolic link";
    EXPECT_EQ(id(folder / "later.bas"), id(folder / "dangling.bas")) << "a link to a file not made yet";
#endif
}

// --- Names that fit the folder ---------------------------------------------------------------------------

struct TNameCase {
    const char* Name;
    std::string BaseName;
    std::string Suffix;
    size_t Limit;
    bool Utf16;
    std::string Expected;
};

TEST(TemporaryNames, AreCutToFitTheFolderAtACharactersStart) {
    const std::string omega = "\xCE\xA9";        // two bytes, one UTF-16 unit
    const std::string clef = "\xF0\x9D\x84\x9E"; // four bytes, two UTF-16 units
    const std::vector<TNameCase> rows = {
        {"fits", "prog.bas", ".tmp7-0", 255, false, "prog.bas.tmp7-0"},
        {"exactly fits", "abcd", ".tmp7-0", 11, false, "abcd.tmp7-0"},
        {"one byte too long", "abcde", ".tmp7-0", 11, false, "abcd.tmp7-0"},
        {"not inside a character", "ab" + omega, ".tmp7-0", 10, false, "ab.tmp7-0"},
        {"a character kept whole", "a" + omega + "b", ".tmp7-0", 10, false, "a" + omega + ".tmp7-0"},
        {"UTF-16 units, not bytes", omega + omega + omega, ".x", 4, true, omega + omega + ".x"},
        {"a character of two units", "a" + clef, ".x", 3, true, "a.x"},
        {"at least one character", "abc", ".tmp7-0", 2, false, "a.tmp7-0"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(NameWithSuffix(row.BaseName, row.Suffix, row.Limit, row.Utf16), row.Expected) << row.Name;
    }
}

struct TOwnerCase {
    const char* Name;
    std::string Entry;
    std::string BaseName;
    size_t Limit;
    std::optional<uint64_t> Owner;
};

TEST(TemporaryNames, AreRecognisedAsStaleAlsoWhenCut) {
    const std::string longName(250, 'n');
    const std::vector<TOwnerCase> rows = {
        {"whole", "p.bas.tmp42-3", "p.bas", 255, 42},
        {"another file's", "q.bas.tmp42-3", "p.bas", 255, std::nullopt},
        {"cut where the whole was too long", longName.substr(0, 244) + ".tmp42-3", longName, 255, 42},
        {"cut although the whole fits", "p.ba.tmp42-3", "p.bas", 255, std::nullopt},
        {"a longer name's", longName + "x.tmp42-3", longName, 255, std::nullopt},
        {"no number after the dash", "p.bas.tmp42-", "p.bas", 255, std::nullopt},
        {"a name holding .tmp itself", "a.tmp1-2.bas.tmp42-3", "a.tmp1-2.bas", 255, 42},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TemporaryOwner(row.Entry, row.BaseName, row.Limit), row.Owner) << row.Name;
    }
}

// Any name the system takes can be replaced: the temporary file beside it is named within the limit.
TEST(TemporaryNames, ALongestNameIsReplacedAndItsStaleTemporariesGo) {
    const TTempFolder folder;
    for (const size_t length : {246u, 250u, 255u}) {
        const std::string name(length - 4, 'q');
        const std::string path = folder / (name + ".bas");
        const std::string temporary = TemporaryPathBeside(path);
        EXPECT_LE(temporary.size() - (path.size() - name.size() - 4), 255u) << length;
        EXPECT_EQ(ReplaceFileAtomically(path, "first"), TReplaceResult::Replaced) << length;
        EXPECT_EQ(ReplaceFileAtomically(path, "second"), TReplaceResult::Replaced) << length;
        EXPECT_EQ(ReadRegularFile(path), "second") << length;
    }
    // What a killed run left beside the longest name, cut as it had to be, is cleared away by the next write.
    const std::string longest = std::string(251, 'q') + ".bas";
#ifdef _WIN32
    const std::string ended = "4294967292";
#else
    const std::string ended = "2147483646";
#endif
    const std::string suffix = ".tmp" + ended + "-0";
    WriteFileBytes(folder / (longest.substr(0, 255 - suffix.size()) + suffix), "left behind");
    ASSERT_EQ(ReplaceFileAtomically(folder / longest, "third"), TReplaceResult::Replaced);
    EXPECT_EQ(folder.Entries().size(), 3u) << "the three files, and no temporary one";
}

// --- Locks on names -----------------------------------------------------------------------------------

TEST(NameLock, ASecondTakerWaitsUntilTheFirstLetsGoAndNoLockFileStays) {
    const TTempFolder folder;
    const std::string path = folder / "m.bas";
    std::atomic<bool> waiting = false;
    std::atomic<bool> taken = false;
    {
        TNameLock first = TNameLock::Take(path, [] { FAIL() << "nobody held it"; });
        ASSERT_TRUE(first.Held());
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"m.bas.lock"});
        std::thread second([&] {
            TNameLock lock = TNameLock::Take(path, [&] { waiting = true; });
            taken = lock.Held();
        });
        for (int tries = 0; tries < 500 && !waiting; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(waiting);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(taken) << "taken while the first held it";
        first = TNameLock();
        second.join();
    }
    EXPECT_TRUE(taken);
    EXPECT_TRUE(folder.Entries().empty()) << "the lock file goes with the lock";
    EXPECT_FALSE(TNameLock::Take(NullDevice, {}).Held()) << "a device takes no lock file beside it";
}

TEST(NameLock, ALockFileThatNobodyHoldsIsTakenOver) {
    const TTempFolder folder;
    WriteFileBytes(folder / "m.bas.lock", "");
    {
        const TNameLock lock = TNameLock::Take(folder / "m.bas", [] { FAIL() << "nobody held it"; });
        EXPECT_TRUE(lock.Held());
    }
#ifndef _WIN32
    EXPECT_TRUE(folder.Entries().empty()) << "left by an ended run: it goes";
#endif
}

// --- Scratch files -----------------------------------------------------------------------------------

TEST(ScratchFile, GivesBackWhatWasWrittenAsOftenAsAsked) {
    TScratchFile file = TScratchFile::Open();
    ASSERT_TRUE(file.IsOpen());
    std::string written;
    for (int i = 0; i < 3000; ++i) {
        const std::string piece = std::to_string(i) + std::string(1, '\0') + "\r\n";
        ASSERT_TRUE(file.Append(piece));
        written += piece;
    }
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(file.Rewind());
        std::string read;
        char buffer[1000];
        for (size_t count; (count = file.Read(buffer, sizeof buffer)) > 0;) {
            read.append(buffer, count);
        }
        EXPECT_EQ(read, written) << "pass " << pass;
    }
}

#ifdef _WIN32

TEST(OutputPlanWindowsOnly, AReadOnlyOrHeldFileIsRefusedWithTheSystemsReason) {
    const TTempFolder folder;
    const std::string readOnly = folder / "ro.bas";
    WriteFileBytes(readOnly, "old");
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const TOutputPlan plan = PlanOutput(readOnly);
    EXPECT_EQ(plan.Way, TOutputWay::Refused);
    EXPECT_EQ(plan.Reason, "Access denied");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::string held = folder / "held.bas";
    WriteFileBytes(held, "old");
    const HANDLE other =
        CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const TOutputPlan heldPlan = PlanOutput(held);
    CloseHandle(other);
    EXPECT_EQ(heldPlan.Way, TOutputWay::Refused);
    EXPECT_FALSE(heldPlan.Reason.empty());
}

#else

// Permissions do not hold for root, so when the tests run as root (as in CI) the checks that need them run
// in a child as the unprivileged user "nobody". The child exits with the number of the first check that
// failed, 0 when all held, and 99 when it could not become "nobody".
constexpr uid_t Nobody = 65534;

void BecomeUnprivileged() {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
        std::_Exit(99);
    }
}

[[noreturn]] void ExitWithFirstFailure(const std::vector<bool>& checks) {
    for (size_t i = 0; i < checks.size(); ++i) {
        if (!checks[i]) {
            std::_Exit(static_cast<int>(i + 1));
        }
    }
    std::_Exit(0);
}

struct TLinkPlanCase {
    const char* Name;
    std::string Link;     // made in the folder
    std::string PointsTo; // "@" + name: that name in the folder, made absolute
    TOutputWay Way;
    std::string Target; // a name in the folder, or "@" + the path itself
    std::string Reason;
};

TEST(OutputPlanPosixOnly, LinksAreWrittenThroughAndAnythingLeadingIntoDevOrProcInPlace) {
    const TTempFolder folder;
    WriteFileBytes(folder / "real.bas", "old");
    // A file this process has open, reached through /proc as /dev/stdout reaches standard output.
    const int open = ::open((folder / "real.bas").c_str(), O_RDONLY);
    ASSERT_GE(open, 0);
    const std::string procPath = "/proc/self/fd/" + std::to_string(open);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    const std::vector<TLinkPlanCase> rows = {
        {"a link", "l1.bas", "real.bas", TOutputWay::Replace, "real.bas", ""},
        {"a link to a file not made yet", "l2.bas", "later.bas", TOutputWay::Replace, "later.bas", ""},
        {"a link into /proc", "l3.bas", procPath, TOutputWay::InPlace, "@", ""},
        {"a link to a FIFO", "l4.bas", "fifo", TOutputWay::InPlace, "@", ""},
        {"a link to itself", "l5.bas", "l5.bas", TOutputWay::Refused, "",
         "Too many levels of symbolic links"},
        {"a link to a missing folder", "l6.bas", "nodir/x.bas", TOutputWay::Refused, "",
         "No such file or directory"},
    };
    for (const auto& row : rows) {
        const std::string link = folder / row.Link;
        ASSERT_EQ(symlink(row.PointsTo.c_str(), link.c_str()), 0) << row.Name;
        const TOutputPlan plan = PlanOutput(link);
        EXPECT_EQ(plan.Way, row.Way) << row.Name;
        if (row.Way == TOutputWay::Refused) {
            EXPECT_EQ(plan.Reason, row.Reason) << row.Name;
        } else {
            EXPECT_EQ(plan.Target, row.Target == "@" ? link : folder / row.Target) << row.Name;
        }
    }
    close(open);
    // Looked at only: /dev/stdout stays a link whatever it leads to, and nothing may be made in /dev.
    EXPECT_EQ(PlanOutput("/dev/stdout").Way, TOutputWay::InPlace);
    const TOutputPlan inDev = PlanOutput("/dev/cg-test-never-made");
    EXPECT_EQ(inDev.Way, TOutputWay::Refused);
    EXPECT_EQ(inDev.Reason, "No such file or directory");
    EXPECT_TRUE(InSystemFolder("/dev/null"));
    EXPECT_TRUE(InSystemFolder("/proc/self/fd/1"));
    EXPECT_FALSE(InSystemFolder(folder / "real.bas"));
}

// The primitives refuse to create, rename or remove anything in /dev themselves, whoever runs them: as the
// unprivileged user, the system's own refusal would be "Permission denied"; theirs is "Operation not
// permitted" before the system is asked.
void TryToChangeDev(const std::string& scratch) {
    BecomeUnprivileged();
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        std::_Exit(98);
    }
    close(fd);
    std::vector<bool> checks;
    errno = 0;
    checks.push_back(!TFileWriter::CreateNew("/dev/cg-test-never-made").IsOpen() && errno == EPERM);
    errno = 0;
    checks.push_back(!MakeFolders("/dev/cg-test-never-made/sub") && errno == EPERM);
    errno = 0;
    checks.push_back(!RemoveFile("/dev/null") && errno == EPERM);
    errno = 0;
    checks.push_back(!RenameOver(scratch, "/dev/cg-test-never-made") && errno == EPERM);
    checks.push_back(!TNameLock::Take("/dev/null", {}).Held());
    checks.push_back(ReplaceFileAtomically("/dev/cg-test-never-made", "x") != TReplaceResult::Replaced);
    checks.push_back(PathKind("/dev/cg-test-never-made") == TPathKind::Missing);
    unlink(scratch.c_str());
    ExitWithFirstFailure(checks);
}

TEST(OutputPlanPosixOnly, NothingIsEverMadeRenamedOrRemovedInDev) {
    const std::string scratch = "/tmp/cg-test-dev-" + std::to_string(getpid());
    EXPECT_EXIT(TryToChangeDev(scratch), ::testing::ExitedWithCode(0), "");
}

// A file that may not be written is refused with the system's reason, never replaced.
void PlanAReadOnlyFile(const std::string& path) {
    BecomeUnprivileged();
    const TOutputPlan plan = PlanOutput(path);
    // A new file in a folder that takes none is refused too, with the reason of the folder.
    const TOutputPlan inClosedFolder = PlanOutput(JoinPath(FolderOf(path), "closed/new.bas"));
    ExitWithFirstFailure({plan.Way == TOutputWay::Refused, plan.Reason == "Permission denied",
                          ReplaceFileAtomically(path, "new") == TReplaceResult::Failed,
                          ReadRegularFile(path) == std::optional<std::string>("old"),
                          inClosedFolder.Way == TOutputWay::Refused,
                          inClosedFolder.Reason == "Permission denied"});
}

TEST(OutputPlanPosixOnly, AReadOnlyFileAndAFolderThatTakesNoNewFileAreRefused) {
    const TTempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    const std::string path = folder / "ro.bas";
    WriteFileBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(MakeFolders(folder / "closed"));
    ASSERT_EQ(chmod((folder / "closed").c_str(), 0555), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
    }
    EXPECT_EXIT(PlanAReadOnlyFile(path), ::testing::ExitedWithCode(0), "");
    chmod((folder / "closed").c_str(), 0755);
}

// A replaced file keeps its owner and group, where the process may set them (root may).
TEST(OutputPlanPosixOnly, AReplacedFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const TTempFolder folder;
    const std::string path = folder / "owned.bas";
    WriteFileBytes(path, "old");
    ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(ReplaceFileAtomically(path, "new"), TReplaceResult::Replaced);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, Nobody);
    EXPECT_EQ(status.st_gid, Nobody);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Reading a settings file or a manifest never waits on a FIFO that nobody writes.
TEST(OutputPlanPosixOnly, ReadingAFifoAsAFileGivesNothingAtOnce) {
    const TTempFolder folder;
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    alarm(60); // a read that waited would hang the test: the watchdog fails it instead
    EXPECT_EQ(ReadRegularFile(folder / "fifo"), std::nullopt);
    alarm(0);
}

#endif

} // namespace
