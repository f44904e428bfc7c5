/*
 * Runs the settings store against real files in temporary folders and checks which path the
 * settings file gets. Most tests write or prepare a file, let the store read or write it, and
 * compare the resulting settings or the exact bytes. The expected contents are built from the same
 * key table that the store's values are matched against, so the order of that table matters
 * throughout. The save tests on POSIX systems run the write in a child process without root
 * rights, and judge it afterwards from the parent. The location tests feed plain facts about
 * folders to the path choice, and then try the detection of installed copies on small folder
 * trees.
 */
#include "platform_places.h"
#include "settings_store.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "errors.h"
#include "platform_files.h"
#include "temp_folder.h"

namespace {

// The expected paths and the save tests below spell this name out again, so a change here has to
// be made there too.
const std::string FileName = "Comparison_Gen.ini";

// A settings file holding every key with the value the designed window has, except for `overrides`, whose
// lines hold the raw text given (in place, so the key order stays the table's).
std::string DesignedFileWith(const std::map<std::string, std::string>& overrides) {
    // The save tests compare a saved file byte for byte with this text, so the section line, the
    // CRLF ends and the absence of blanks around "=" are part of what is checked.
    const TGeneratorSettings designed = DesignedSettings();
    std::string bytes = "[Options]\r\n";
    for (const auto& key : SettingsKeys) {
        // The lookup is exact and sensitive to case. An override whose name is not in the table is
        // silently ignored, and the file then holds the designed value.
        const auto overridden = overrides.find(std::string(key.Name));
        const std::string value =
            overridden != overrides.end() ? overridden->second : ValueText(designed, key);
        bytes += std::string(key.Name) + "=" + value + "\r\n";
    }
    return bytes;
}

// ReadAll: one key of one file, read as text or as a flag.
struct TReadCase {
    std::string Name;
    std::string File;
    std::string Key;
    // Exactly one of Text and Flag is set, which TextRow and FlagRow ensure. ReadsKey takes a row
    // without Text for a flag row and dereferences Flag unchecked.
    std::optional<std::string> Text; // for a text key
    std::optional<bool> Flag;        // for a flag key
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. A failure then shows the row's name instead of a dump of its members.
void PrintTo(const TReadCase& row, std::ostream* out) {
    *out << row.Name;
}

TReadCase TextRow(std::string name, std::string file, std::string key, std::string text) {
    return {std::move(name), std::move(file), std::move(key), std::move(text), std::nullopt};
}

TReadCase FlagRow(std::string name, std::string file, std::string key, bool flag) {
    return {std::move(name), std::move(file), std::move(key), std::nullopt, flag};
}

std::vector<TReadCase> ReadCases() {
    // Holds both text keys and flags but no ComparisonType line, so one row can check the default
    // for the absent key and another that its neighbours are unaffected.
    const std::string withoutComparisonType =
        "[Options]\r\nVar1Type=byte\r\nVar2Type=word\r\nBoolean=1\r\nVar1Start=0\r\nHalvern=1\r\n";
    // A flag is set by any integer but zero: 2, -1 and 0x10 read as set, 0x0 and 0X00 as clear.
    // Text that is no whole integer gives the key's default instead, so "Core14=0 zero" reads as
    // set although it begins with a zero. Text keys are not checked at all: "12ab" and "like" come
    // through unchanged.
    return {
        TextRow("MissingComparisonTypeReadsEquals", withoutComparisonType, "ComparisonType", "="),
        TextRow("OtherKeysOfThatFileStillRead", withoutComparisonType, "Var2Type", "word"),
        TextRow("ComparisonTypeThatIsNoOperatorKept", "[Options]\r\nComparisonType=like\r\n",
                "ComparisonType", "like"),
        TextRow("TextKeyIgnoresCase", "[OPTIONS]\r\nvar1type=dword\r\n", "Var1Type", "dword"),
        TextRow("BoundTextTakenAsItStands", "[Options]\r\nVar1Start=12ab\r\n", "Var1Start", "12ab"),
        TextRow("MissingTextKeyReadsDefault", "[Options]\r\n", "Var2End", "127"),
        FlagRow("FlagTwoIsSet", "[Options]\r\nBoolean=2\r\n", "Boolean", true),
        FlagRow("NegativeFlagIsSet", "[Options]\r\nVar1Up=-1\r\n", "Var1Up", true),
        FlagRow("WordReadsDefaultClear", "[Options]\r\nVesmar=yes\r\n", "Vesmar", false),
        FlagRow("WordReadsDefaultSet", "[Options]\r\nHalvern=no\r\n", "Halvern", true),
        FlagRow("HexTenIsSet", "[Options]\r\nVar2Up=0x10\r\n", "Var2Up", true),
        FlagRow("HexZeroIsClear", "[Options]\r\nCore14=0x0\r\n", "Core14", false),
        FlagRow("UpperHexPrefixZeroIsClear", "[Options]\r\nCore14=0X00\r\n", "Core14", false),
        FlagRow("DollarHexIsSet", "[Options]\r\nBoolean=$1\r\n", "Boolean", true),
        FlagRow("QuotedZeroIsClear", "[Options]\r\nCore14='0'\r\n", "Core14", false),
        FlagRow("EmptyFlagReadsDefault", "[Options]\r\nHalvern=\r\n", "Halvern", true),
        FlagRow("TextAfterDigitsReadsDefault", "[Options]\r\nCore14=0 zero\r\n", "Core14", true),
        FlagRow("MissingFlagReadsDefault", "[Options]\r\n", "Core14", true),
    };
}

class TSettingsStoreReadTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(TSettingsStoreReadTest, ReadsKey) {
    const auto& row = GetParam();
    const TTempFolder folder;
    const std::string path = folder / FileName;
    WriteFileBytes(path, row.File);

    // The store is a temporary that is gone after this line. The values stay usable because their
    // Key pointers lead into the global table, as the loop below confirms.
    const auto values = TSettingsStore(path).ReadAll();
    ASSERT_EQ(values.size(), SettingsKeys.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // Compares addresses, not names: ApplyStoredValues and the index taken below both get
        // their key through this table.
        ASSERT_EQ(values[i].Key, &SettingsKeys[i]) << "values out of table order at " << i;
    }
    const TSettingsKey* key = FindSettingsKey(row.Key);
    ASSERT_NE(key, nullptr);
    // The key's distance from the start of the table is its index, and since the loop above proved
    // the same order for the values, it also picks the matching value. This needs FindSettingsKey
    // to return a pointer into the table itself and not to a copy.
    const TStoredValue& value = values[static_cast<size_t>(key - SettingsKeys.data())];
    if (row.Text) {
        EXPECT_EQ(value.Text, *row.Text);
    } else {
        EXPECT_EQ(value.Flag, *row.Flag);
    }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores. GoogleTest calls the row function when it registers the tests, not during
// static initialization, so the rows may use objects defined in other source files.
INSTANTIATE_TEST_SUITE_P(Rows, TSettingsStoreReadTest, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return info.param.Name; });

// ApplyStoredValues: a file (or none) applied onto the window's designed state.
struct TApplyCase {
    std::string Name;
    // None means that no file is written at all, which differs from a file without keys:
    // FileExists must then be false.
    std::optional<std::string> File;
    std::function<void(TGeneratorSettings&)> Expect; // turns the designed state into the expected one
};

void PrintTo(const TApplyCase& row, std::ostream* out) {
    *out << row.Name;
}

std::vector<TApplyCase> ApplyCases() {
    // Flags of one group are applied one after another and a set one clears the rest. With Core14,
    // Core14e and Core16 all 1, each in turn displaces the one before and Core16 remains. Clear
    // flags displace nothing, so a file with a whole group at 0 leaves no choice in it. The
    // designed state has Halvern and Core14e set, which is why those rows need to change just the
    // members they name.
    return {
        {"MissingFileGivesFileDefaults", std::nullopt, [](auto& s) { s = FileDefaultSettings(); }},
        {"DesignedStateComesBack", DesignedFileWith({}), [](auto&) {}},
        {"BothCompilersSetVesmarWins", DesignedFileWith({{"Halvern", "1"}, {"Vesmar", "1"}}),
         [](auto& s) {
             s.Halvern = false;
             s.Vesmar = true;
         }},
        {"BothCompilersClearLeavesNone", DesignedFileWith({{"Halvern", "0"}, {"Vesmar", "0"}}),
         [](auto& s) { s.Halvern = false; }},
        {"AllDeviceFlagsClearLeavesNone",
         DesignedFileWith({{"Core14", "0"}, {"Core14e", "0"}, {"Core16", "0"}}),
         [](auto& s) { s.Core14e = false; }},
        {"LastSetDeviceFlagWins", DesignedFileWith({{"Core14", "1"}, {"Core14e", "1"}, {"Core16", "1"}}),
         [](auto& s) {
             s.Core14e = false;
             s.Core16 = true;
         }},
        {"Core14SetClearsDesignedCore14e", DesignedFileWith({{"Core14", "1"}, {"Core14e", "0"}}),
         [](auto& s) {
             s.Core14 = true;
             s.Core14e = false;
         }},
        {"TextsAndPlainFlagsTaken",
         DesignedFileWith({{"Var1Type", "Byte"},
                           {"ComparisonType", "=<"},
                           {"Var2Inc", " 7 "},
                           {"Boolean", "1"},
                           {"Var2Up", "0x1"}}),
         [](auto& s) {
             s.Var1Type = "Byte";
             s.ComparisonType = "=<";
             // The blanks around the 7 in the file are dropped on reading, while the odd operator
             // "=<" and the capital in "Byte" are kept.
             s.Var2Inc = "7";
             s.Boolean = true;
             s.Var2Up = true;
         }},
        {"OnlyOneKeyStored", "[Options]\r\nVar1Type=word\r\n",
         [](auto& s) {
             // Keys that the file lacks take their file defaults and not the value the window had
             // before, so the expected state is replaced as a whole first.
             s = FileDefaultSettings();
             s.Var1Type = "word";
         }},
    };
}

class TSettingsStoreApplyTest : public ::testing::TestWithParam<TApplyCase> {};

TEST_P(TSettingsStoreApplyTest, EndsInExpectedState) {
    const auto& row = GetParam();
    const TTempFolder folder;
    const std::string path = folder / FileName;
    if (row.File) {
        WriteFileBytes(path, *row.File);
    }
    TSettingsStore store(path);
    EXPECT_EQ(store.FileExists(), row.File.has_value());

    // Both the real and the expected settings start from the designed state, so a member that
    // ApplyStoredValues fails to touch shows up wherever the file asks for something else.
    TGeneratorSettings settings = DesignedSettings();
    ApplyStoredValues(settings, store.ReadAll());

    TGeneratorSettings expected = DesignedSettings();
    row.Expect(expected);
    EXPECT_EQ(settings, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, TSettingsStoreApplyTest, ::testing::ValuesIn(ApplyCases()),
                         [](const auto& info) { return info.param.Name; });

// The radio rule, which SetFlag here and the window's radio buttons both follow: whether giving one flag a
// state clears another.
struct TRadioRuleCase {
    const char* Name;
    const char* Key;
    bool Value;
    const char* Other;
    // Whether giving Key the state Value clears Other, not whether Other ends up clear for some
    // different reason.
    bool Clears;
};

void PrintTo(const TRadioRuleCase& row, std::ostream* out) {
    *out << row.Name;
}

// There are two groups here, Halvern with Vesmar, and Core14 with Core14e and Core16. Just a set
// clears, just within its own group, and never the flag being set. The remaining flags, such as
// Boolean and Var1Up, belong to no group and clear nothing.
const TRadioRuleCase RadioRuleCases[] = {
    {"CompilerSetClearsTheOtherCompiler", "Vesmar", true, "Halvern", true},
    {"CompilerSetLeavesItself", "Vesmar", true, "Vesmar", false},
    {"CompilerSetLeavesTheDevices", "Halvern", true, "Core14", false},
    {"CompilerClearedLeavesTheOther", "Vesmar", false, "Halvern", false},
    {"DeviceSetClearsAnotherDevice", "Core16", true, "Core14e", true},
    {"DeviceSetLeavesTheCompilers", "Core14", true, "Vesmar", false},
    {"DeviceClearedLeavesTheOthers", "Core14e", false, "Core16", false},
    {"PlainFlagSetLeavesAnotherPlainFlag", "Var1Up", true, "Var2Up", false},
    {"PlainFlagSetLeavesTheRadioFlags", "Boolean", true, "Halvern", false},
};

class TRadioRuleTest : public ::testing::TestWithParam<TRadioRuleCase> {};

TEST_P(TRadioRuleTest, ClearsOnlyTheOtherFlagsOfAGroupOnASet) {
    const TRadioRuleCase& row = GetParam();
    const TSettingsKey* key = FindSettingsKey(row.Key);
    const TSettingsKey* other = FindSettingsKey(row.Other);
    ASSERT_NE(key, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RadioRuleClears(*key, row.Value, *other), row.Clears);

    // SetFlag applies the rule: the other flag, set beforehand, is cleared exactly when the rule says so.
    TGeneratorSettings settings = DesignedSettings();
    // Flag is a pointer to a member, and -> binds tighter than .*, so this reads as
    // settings.*(other->Flag). Writing the member directly goes around the rule, which lets two
    // flags of one group be set together before SetFlag runs. For Core16 against Core14e, Core14e
    // is set here and must be clear after the call.
    settings.*other->Flag = true;
    SetFlag(settings, *key, row.Value);
    EXPECT_EQ(settings.*key->Flag, row.Value);
    // With the same key on both sides there is one flag and the check above has settled it. A row
    // that clears a flag and names it as Other too would otherwise be asked for a set flag.
    if (other != key) {
        EXPECT_EQ(settings.*other->Flag, !row.Clears);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TRadioRuleTest, ::testing::ValuesIn(RadioRuleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Tries three written states against three starting states, so nine combinations. The starting
// state must not shine through, above all in the radio flags, where a leftover choice would have
// to be cleared by the reading.
TEST(TSettingsStoreWrite, WhatIsWrittenReadsBackOntoAnyStart) {
    TGeneratorSettings unusual = DesignedSettings();
    unusual.Var1Type = "constant";
    unusual.ComparisonType = "<>";
    // Bounds are kept as text, so "$FF" has to come back in that spelling and not as 255.
    unusual.Var1Start = "$FF";
    unusual.Var2End = "-2147483648";
    unusual.Boolean = true;
    unusual.Var2Up = true;
    // Direct assignment does not apply the radio rule, so the old choice of each group is cleared
    // by hand. With both compilers set, reading back would keep just one of them and the
    // comparison would fail.
    unusual.Halvern = false;
    unusual.Vesmar = true;
    unusual.Core14e = false;
    unusual.Core16 = true;

    for (const auto& written : {DesignedSettings(), FileDefaultSettings(), unusual}) {
        // A new folder for each written state, so that the first save always creates the file and
        // nothing from the previous state can stand in for a missing key.
        const TTempFolder folder;
        TSettingsStore store(folder / FileName);
        store.WriteAll(written);
        for (const auto& start : {DesignedSettings(), FileDefaultSettings(), unusual}) {
            TGeneratorSettings settings = start;
            ApplyStoredValues(settings, store.ReadAll());
            EXPECT_EQ(settings, written);
        }
        // A second save of the same settings leaves the file as the first made it.
        const std::string once = ReadFileBytes(store.Path());
        // The file now holds every key, so this save takes the path of replacing values instead of
        // adding lines, and must not add, reorder or respell anything.
        store.WriteAll(written);
        EXPECT_EQ(ReadFileBytes(store.Path()), once);
    }
}

TEST(TSettingsStoreWrite, KeepsForeignContentAndAddsMissingKeysAfterTheLastKey) {
    const TTempFolder folder;
    const std::string path = folder / FileName;
    // The section and the one key are in lower case and must be recognised all the same; otherwise
    // a second section or a second Vesmar line would appear.
    WriteFileBytes(path, "[options]\r\nvesmar=1\r\n; keep me\r\n[Other]\r\nX=1\r\n");

    TSettingsStore(path).WriteAll(DesignedSettings());

    // The existing key keeps its place and its spelling and gets the new value 0. The missing keys
    // follow it in table order, ahead of the comment line, so they stay inside the section and do
    // not slip into [Other].
    EXPECT_EQ(ReadFileBytes(path),
              "[options]\r\nvesmar=0\r\nVar1Type=sbyte\r\nVar2Type=sbyte\r\nComparisonType=>=\r\n"
              "Boolean=0\r\nVar1Start=-128\r\nVar2Start=-128\r\nVar1End=127\r\nVar2End=127\r\n"
              "Var1Inc=1\r\nVar2Inc=1\r\nVar1Up=0\r\nVar2Up=0\r\nHalvern=1\r\nCore14=0\r\n"
              "Core14e=1\r\nCore16=0\r\n; keep me\r\n[Other]\r\nX=1\r\n");
}

TEST(TSettingsStoreWrite, DefaultsMakeTheFileThatReadsAsFileDefaults) {
    const TTempFolder folder;
    TSettingsStore store(folder / FileName);
    // Creating the store must not create the file; that happens with the first write.
    EXPECT_FALSE(store.FileExists());
    store.WriteDefaults();
    EXPECT_TRUE(store.FileExists());

    // Starting from the designed state makes the check mean something: there Core14 is clear,
    // while its file default is set, so values that were not applied would be noticed.
    TGeneratorSettings settings = DesignedSettings();
    ApplyStoredValues(settings, store.ReadAll());
    EXPECT_EQ(settings, FileDefaultSettings());
}

TEST(TSettingsStoreWrite, FailureNamesThePath) {
    const TTempFolder folder;
    // The folder "gone" is never made, so the write has no place to go. The message must repeat
    // the path as it was given.
    const std::string path = folder / "gone/Comparison_Gen.ini";
    TSettingsStore store(path);
    try {
        store.WriteAll(DesignedSettings());
        // Without this line a write that wrongly succeeds would pass the test, since the check of
        // the message is reached just through the exception.
        ADD_FAILURE() << "the write into a missing folder succeeded";
    } catch (const TUserError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
}

#ifndef _WIN32

// A save on a file and folder with given permissions. Permissions do not hold for root, so when the tests run
// as root (as in CI) the save runs in a child process that has become the unprivileged user "nobody" first,
// for whom they do; otherwise in a child process of the same user.
struct TSaveCase {
    std::string Name;
    // Applied to the folder that holds the real file, after everything in it has been prepared.
    // With a link, the folder of the link itself keeps its normal permissions.
    mode_t FolderMode;
    std::optional<mode_t> FileMode; // none: no file before the save
    bool ThroughLink;               // the path is a symbolic link to the file, in a folder of its own
    bool StaleTemporary;            // an ended process left its temporary file beside the file
    bool Saved;                     // else "Unable to write to <path>" and the file as it was
    // Told by the inode number, which stays when the file is rewritten and changes when another
    // file is renamed over it. It has no effect on rows without a file or with a failing save.
    bool InPlace;                   // saved into the same file rather than a new one renamed over it
};

void PrintTo(const TSaveCase& row, std::ostream* out) {
    *out << row.Name;
}

// Used as the group id as well as the user id.
constexpr uid_t Nobody = 65534;
const std::string StaleName = "Comparison_Gen.ini.tmp2147483646-0"; // no process has that id

// Runs the save of the designed settings in a child process; the failure's message, "" for none.
std::optional<std::string> SaveInChild(const std::string& path, std::string& skipReason) {
    // The child reports through this pipe: nothing for a successful save, the error's message for
    // a failed one, and the single byte 1 when it could not give up root. A result of none means
    // that the save could not be tried, and skipReason then says why.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        skipReason = "no pipe";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string report;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The extra groups go first, then the group, then the user, and the first failure
        // ends the chain. A process that is not root skips all this and saves as itself.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
            report = "\x01";
        } else {
            try {
                TSettingsStore(path).WriteAll(DesignedSettings());
            } catch (const TUserError& error) {
                report = error.what();
            }
        }
        const ssize_t written = write(pipeEnds[1], report.data(), report.size());
        // Ends the child at once, so it never returns into the test body it was forked from. Exit
        // handlers do not run and output buffered by the parent before the fork is not printed
        // twice. Status 3 tells the parent that the report is incomplete.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 3);
    }
    // The parent has to close its own copy of the write end before reading. While any copy is
    // open, read never reports the end of the data and the loop below would wait forever.
    close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    ssize_t count = 0;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Comes after the reading, so that a child with a long report is never stuck on a full pipe
    // while the parent waits for it to end.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        skipReason = "the saving process failed";
        return std::nullopt;
    }
    // Checked before the report is returned, or this marker would be taken for an error message of
    // the save.
    if (report == "\x01") {
        skipReason = "only root is available, and it cannot become the unprivileged user nobody";
        return std::nullopt;
    }
    return report;
}

class TSettingsSaveTest : public ::testing::TestWithParam<TSaveCase> {};

TEST_P(TSettingsSaveTest, SavesOrLeavesTheFileAsItWas) {
    const auto& row = GetParam();
    const TTempFolder folder;
    const bool root = geteuid() == 0;
    const std::string place = folder / "settings";
    ASSERT_TRUE(MakeFolders(place));
    const std::string file = JoinPath(place, "Comparison_Gen.ini");
    // Differs from the designed settings in Var1Type, so that a save that did nothing cannot be
    // mistaken for one that worked, nor a changed file for an untouched one.
    const std::string before = DesignedFileWith({{"Var1Type", "word"}});
    std::string path = file;
    if (row.ThroughLink) {
        ASSERT_TRUE(MakeFolders(folder / "home"));
        path = folder / "home/Comparison_Gen.ini";
        // A relative target is resolved from the link's own folder, so it leads from "home" up and
        // into "settings" wherever the temporary folder lies.
        ASSERT_EQ(symlink("../settings/Comparison_Gen.ini", path.c_str()), 0);
    }
    if (row.FileMode) {
        WriteFileBytes(file, before);
        ASSERT_EQ(chmod(file.c_str(), *row.FileMode), 0);
        if (root) {
            // As root the test made the file its own. The child runs as nobody, and a mode such as
            // 0644 gives write access to the owner alone, so the ownership has to move for the row
            // to mean what it says.
            ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0);
        }
    }
    if (row.StaleTemporary) {
        WriteFileBytes(JoinPath(place, StaleName), "left by a killed save");
    }
    struct stat old {};
    const bool hadFile = stat(file.c_str(), &old) == 0;
    // Has to be the last step of the preparation: in a folder of mode 0555 an ordinary user could
    // no longer create the file or the stale temporary.
    ASSERT_EQ(chmod(place.c_str(), row.FolderMode), 0);

    std::string skipReason;
    const auto failure = SaveInChild(path, skipReason);
    chmod(place.c_str(), 0755); // so that the folder can be looked into and removed as any user
    if (!failure) {
        GTEST_SKIP() << skipReason;
    }

    const std::string designed = DesignedFileWith({});
    if (row.Saved) {
        EXPECT_EQ(*failure, "");
        EXPECT_EQ(ReadFileBytes(file), designed);
        struct stat now {};
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        if (hadFile) {
            // A different inode means that a new file took the name, the same one that the old
            // file was rewritten.
            EXPECT_EQ(now.st_ino == old.st_ino, row.InPlace) << "written in place, not replaced, or back";
            // The mask drops the file type, which st_mode also holds, and leaves the permission
            // bits. A replacing file is a new one, so it does not get the old mode by itself.
            EXPECT_EQ(now.st_mode & 07777, *row.FileMode) << "the file keeps its permissions";
        }
    } else {
        EXPECT_EQ(*failure, "Unable to write to " + path);
        // A failed save must neither remove a file that was there nor leave a new one where there
        // was none.
        EXPECT_EQ(PathKind(file) == TPathKind::File, row.FileMode.has_value());
        if (row.FileMode) {
            EXPECT_EQ(ReadFileBytes(file), before);
        }
    }
    // Lists the real file's folder, also when the save went through a link, because temporary
    // files are expected beside the real file.
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(place)) {
        entries.insert(entry.path().filename().string());
    }
    std::set<std::string> expected;
    if (row.Saved || row.FileMode) {
        expected.insert("Comparison_Gen.ini");
    }
    if (row.StaleTemporary && !row.Saved) {
        expected.insert(StaleName);
    }
    EXPECT_EQ(entries, expected) << "a temporary file left behind, or a stale one kept";
    if (row.ThroughLink) {
        // is_symlink looks at the link itself. Renaming a new file over the path as given would
        // put a plain file there and leave the real file with its old content.
        EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link was replaced by a file";
    }
}

// In a folder of mode 0555 no temporary file can be made, so a writable file there can be saved
// just by rewriting it. In a folder of mode 0777 the system would allow a rename even over a file
// of mode 0444, since renaming needs rights on the folder and not on the file, so the store has to
// refuse that by itself.
INSTANTIATE_TEST_SUITE_P(
    RowsPosixOnly, TSettingsSaveTest,
    ::testing::Values(
        TSaveCase{"WritableFileInWritableFolderIsReplacedWhole", 0777, 0644, false, false, true, false},
        TSaveCase{"NewFileInWritableFolder", 0777, std::nullopt, false, false, true, false},
        TSaveCase{"ReadOnlyFileIsNeverReplaced", 0777, 0444, false, false, false, false},
        TSaveCase{"WritableFileInReadOnlyFolderIsWrittenInPlace", 0555, 0666, false, false, true, true},
        TSaveCase{"ReadOnlyFileInReadOnlyFolderFails", 0555, 0444, false, false, false, false},
        TSaveCase{"NoFileInReadOnlyFolderFails", 0555, std::nullopt, false, false, false, false},
        TSaveCase{"SymlinkedFileIsSavedThroughTheLink", 0777, 0644, true, false, true, false},
        TSaveCase{"ReadOnlyFileBehindALinkIsNeverReplaced", 0777, 0444, true, false, false, false},
        TSaveCase{"StaleTemporaryOfAnEndedProcessIsRemoved", 0777, 0644, false, true, true, false}),
    [](const auto& info) { return info.param.Name; });

#endif

// Where the file lives.
struct TLocationCase {
    std::string Name;
    std::string ExecutableDir;
    bool Installed;
    bool Writable;
    bool FileExists;
    // Empty when there is no such folder, in which case the file stays beside the executable, even
    // for an installed copy.
    std::string UserConfigDir;
    std::string Expected;
};

void PrintTo(const TLocationCase& row, std::ostream* out) {
    *out << row.Name;
}

class TSettingsLocationTest : public ::testing::TestWithParam<TLocationCase> {};

TEST_P(TSettingsLocationTest, ChoosesPath) {
    const auto& row = GetParam();
    // The facts about the folders are passed in, so the rows can name folders that do not exist on
    // the machine running the tests.
    EXPECT_EQ(ChooseSettingsFilePath(row.ExecutableDir, row.Installed, row.Writable, row.FileExists,
                                     row.UserConfigDir),
              row.Expected);
}

#ifdef _WIN32
// The drive root already ends in a separator, so "D:\" must give "D:\Comparison_Gen.ini" with no
// second backslash.
INSTANTIATE_TEST_SUITE_P(
    RowsWindowsOnly, TSettingsLocationTest,
    ::testing::Values(
        TLocationCase{"WritableFolder", "C:\\Tools\\cg", false, true, false, "C:\\Users\\u\\AppData\\Roaming",
                      "C:\\Tools\\cg\\Comparison_Gen.ini"},
        TLocationCase{"ReadOnlyFolderWithFile", "C:\\Program Files\\cg", false, false, true,
                      "C:\\Users\\u\\AppData\\Roaming", "C:\\Program Files\\cg\\Comparison_Gen.ini"},
        TLocationCase{"ReadOnlyFolderWithoutFile", "C:\\Program Files\\cg", false, false, false,
                      "C:\\Users\\u\\AppData\\Roaming",
                      "C:\\Users\\u\\AppData\\Roaming\\Comparison_Generator\\Comparison_Gen.ini"},
        TLocationCase{"InstalledInAPrefixBinFolder", "C:\\msys64\\usr\\bin", true, true, true,
                      "C:\\Users\\u\\AppData\\Roaming",
                      "C:\\Users\\u\\AppData\\Roaming\\Comparison_Generator\\Comparison_Gen.ini"},
        TLocationCase{"DriveRoot", "D:\\", false, true, false, "C:\\Users\\u\\AppData\\Roaming",
                      "D:\\Comparison_Gen.ini"},
        TLocationCase{"NoConfigFolderStaysBesideExecutable", "C:\\Program Files\\cg", false, false, false, "",
                      "C:\\Program Files\\cg\\Comparison_Gen.ini"}),
    [](const auto& info) { return info.param.Name; });
#else
// The rows pin down an order of choices. Without a user folder the file goes beside the
// executable; an installed copy uses the user folder; a writable folder or an existing file keeps
// it beside the executable; what remains uses the user folder. So /opt/cg that is read-only but
// has a file keeps using that file, and /usr/bin without one does not. A folder ending in a slash,
// "/" included, gets no second one.
INSTANTIATE_TEST_SUITE_P(
    RowsPosixOnly, TSettingsLocationTest,
    ::testing::Values(
        TLocationCase{"WritableFolder", "/opt/cg", false, true, false, "/home/u/.config",
                      "/opt/cg/Comparison_Gen.ini"},
        TLocationCase{"WritableFolderWithFile", "/opt/cg", false, true, true, "/home/u/.config",
                      "/opt/cg/Comparison_Gen.ini"},
        TLocationCase{"ReadOnlyFolderWithFile", "/opt/cg", false, false, true, "/home/u/.config",
                      "/opt/cg/Comparison_Gen.ini"},
        TLocationCase{"ReadOnlyFolderWithoutFile", "/usr/bin", false, false, false, "/home/u/.config",
                      "/home/u/.config/Comparison_Generator/Comparison_Gen.ini"},
        // Installed: the user's folder even where root could write beside the executable, or left a file.
        TLocationCase{"InstalledRunByRoot", "/usr/bin", true, true, false, "/root/.config",
                      "/root/.config/Comparison_Generator/Comparison_Gen.ini"},
        TLocationCase{"InstalledWithAFileLeftBesideIt", "/usr/bin", true, false, true, "/home/u/.config",
                      "/home/u/.config/Comparison_Generator/Comparison_Gen.ini"},
        TLocationCase{"InstalledInTheUsersOwnPrefix", "/home/u/.local/bin", true, true, false,
                      "/home/u/.config", "/home/u/.config/Comparison_Generator/Comparison_Gen.ini"},
        TLocationCase{"ConfigFolderWithTrailingSlash", "/usr/bin", false, false, false, "/home/u/.config/",
                      "/home/u/.config/Comparison_Generator/Comparison_Gen.ini"},
        TLocationCase{"ExecutableInRootFolder", "/", false, true, false, "/home/u/.config",
                      "/Comparison_Gen.ini"},
        TLocationCase{"NoConfigFolderStaysBesideExecutable", "/usr/bin", true, false, false, "",
                      "/usr/bin/Comparison_Gen.ini"}),
    [](const auto& info) { return info.param.Name; });
#endif

// An installed copy is told by where it stands: a "bin" folder beside a "share" folder.
TEST(TSettingsLocation, InstalledCopyIsABinFolderBesideAShareFolder) {
    const TTempFolder prefix;
    ASSERT_TRUE(MakeFolders(prefix / "bin") && MakeFolders(prefix / "share/applications"));
    // Each of these lacks one half of the sign: "build/run" has the wrong name, and "lone/bin" has
    // the right name but no "share" beside it.
    ASSERT_TRUE(MakeFolders(prefix / "build/run") && MakeFolders(prefix / "lone/bin"));
    EXPECT_TRUE(IsInstalledCopy(prefix / "bin"));
    EXPECT_TRUE(IsInstalledCopy(prefix / "bin/")) << "a trailing separator";
    EXPECT_FALSE(IsInstalledCopy(prefix / "build/run")) << "a build tree";
    EXPECT_FALSE(IsInstalledCopy(prefix / "lone/bin")) << "a bin folder without share beside it";
    EXPECT_FALSE(IsInstalledCopy(prefix / "share")) << "not called bin";
    // Holds as long as the tests are run from a folder that does not itself look installed, so a
    // build folder called "bin" next to a "share" would fail here.
    EXPECT_FALSE(IsInstalledCopy(ExecutableFolder())) << "this test's own build folder";
}

// The Windows installer's folder is told by the uninstaller it writes beside the programs; an unpacked
// archive has none.
TEST(TSettingsLocation, InstalledCopyIsAFolderWithTheInstallersUninstaller) {
    const TTempFolder folder;
    ASSERT_TRUE(MakeFolders(folder / "Programs/Comparison_Generator") && MakeFolders(folder / "unpacked"));
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before the checks look for it.
    std::ofstream(folder / "Programs/Comparison_Generator/Uninstall.exe") << "MZ";
    std::ofstream(folder / "unpacked/Comparison_Generator.exe") << "MZ";
    // Makes a folder with the uninstaller's name, so a check for mere existence is not enough; it
    // has to be a file.
    ASSERT_TRUE(MakeFolders(folder / "folder/Uninstall.exe"));
    EXPECT_TRUE(IsInstalledCopy(folder / "Programs/Comparison_Generator"));
    EXPECT_FALSE(IsInstalledCopy(folder / "unpacked")) << "an unpacked archive";
    EXPECT_FALSE(IsInstalledCopy(folder / "folder")) << "a folder called Uninstall.exe is no uninstaller";
}

TEST(TSettingsLocation, BesideThisWritableExecutableWithoutCreatingTheFile) {
    // Where the executable's folder is, the platform tests check; here, that the file goes there.
    const auto expected = JoinPath(ExecutableFolder(), FileName);
    // An earlier run of a program in the same folder may have left the file there, so the test
    // asks for no change instead of for no file.
    const bool existedBefore = std::filesystem::exists(expected);

    // Relies on the build folder being writable, or already holding the file, and not counting as
    // installed; otherwise the path would lie in the user's folder.
    EXPECT_EQ(SettingsFilePath(), expected);
    EXPECT_EQ(std::filesystem::exists(expected), existedBefore);
}

} // namespace
