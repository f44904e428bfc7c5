// The PATH as the installer edits it: the folder goes at the end once, and comes off again leaving every
// other byte as it was; a folder that the PATH would read otherwise is not put on it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "path_list.h"

namespace {

// It has no quotes, no trailing backslash and neither ";" nor "%", so WhyNoPathEntry accepts it
// and the tests below can vary its spelling one feature at a time.
const std::wstring Folder = L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Comparison_Generator";

// A PATH of `length` characters or more, as developers' machines have them: %...% references, quotes,
// a folder with a blank, an empty entry, a long tail of tools' folders.
std::wstring LongPath(size_t length) {
    std::wstring path =
        L"%SystemRoot%\\system32;%SystemRoot%;\"C:\\Program Files\\Git\\cmd\";;%USERPROFILE%\\bin";
    // The fixed start is 80 characters and the first tail entry adds 20, so LongPath(100) stops
    // after one pass at exactly 100. Later lengths may overshoot by part of an entry. The same
    // length gives the same text each time, which lets a row build its input and its expected
    // value by separate calls.
    for (int n = 0; path.size() < length; ++n) {
        path += L";C:\\Tools\\tool-" + std::to_wstring(n) + L"\\bin";
    }
    return path;
}

struct TAddCase {
    const char* Name;
    std::wstring Path;
    std::wstring Expected;
};

// The ending of the old PATH decides where the separator goes: "C:\bin" gets ";" and the folder,
// "C:\bin;" gets the folder and then ";", and an empty PATH gets the folder alone. Keeping that
// difference is what lets PathWithoutEntry restore the old ending.
TEST(PathWithEntry, AddsTheFolderOnceAtTheEnd) {
    const std::vector<TAddCase> rows = {
        {"an empty PATH", L"", Folder},
        {"one entry", L"C:\\bin", L"C:\\bin;" + Folder},
        {"a trailing separator stays last", L"C:\\bin;", L"C:\\bin;" + Folder + L";"},
        {"two trailing separators", L"C:\\bin;;", L"C:\\bin;;" + Folder + L";"},
        {"a lone separator", L";", L";" + Folder + L";"},
        {"references stay unexpanded", L"%SystemRoot%\\system32;%PATH_EXT%",
         L"%SystemRoot%\\system32;%PATH_EXT%;" + Folder},
        {"an empty entry in the middle", L"a;;b", L"a;;b;" + Folder},
        {"over 1,024 characters", LongPath(1500), LongPath(1500) + L";" + Folder},
        {"over 4,000 characters", LongPath(4000), LongPath(4000) + L";" + Folder},
        {"a folder with the same start is another folder", Folder + L"-old", Folder + L"-old;" + Folder},
    };
    for (const auto& row : rows) {
        const auto added = PathWithEntry(row.Path, Folder);
        // Stops the test before an empty optional is dereferenced in the next line.
        ASSERT_TRUE(added.has_value()) << row.Name;
        EXPECT_EQ(*added, row.Expected) << row.Name;
    }
}

// No value means that there is nothing to write. The search is lenient about case, quotes and a
// trailing backslash, because Windows finds the same folder by each of these spellings.
TEST(PathWithEntry, LeavesAPathThatNamesTheFolderAlready) {
    const std::vector<std::pair<const char*, std::wstring>> rows = {
        {"as it is", L"C:\\bin;" + Folder},
        {"first", Folder + L";C:\\bin"},
        {"in other case", L"c:\\users\\ann\\appdata\\local\\programs\\COMPARISON_GENERATOR;C:\\bin"},
        {"with a trailing backslash", L"C:\\bin;" + Folder + L"\\"},
        {"in quotes", L"\"" + Folder + L"\";C:\\bin"},
        {"far into a long PATH", LongPath(4000) + L";" + Folder + L";" + LongPath(100)},
    };
    for (const auto& [name, path] : rows) {
        EXPECT_FALSE(PathWithEntry(path, Folder).has_value()) << name;
    }
}

// The two functions are run as a pair. For ";" the PATH becomes ";", the folder and ";", and
// taking the entry off must leave one separator, neither none nor two.
TEST(PathWithoutEntry, GivesBackThePathThereWasByteForByte) {
    for (const std::wstring& before :
         {std::wstring(), std::wstring(L"C:\\bin"), std::wstring(L"C:\\bin;"), std::wstring(L";"),
          std::wstring(L"a;;b;;"), LongPath(1500), LongPath(4000) + L";", std::wstring(L"%A%;\"%B% C\"")}) {
        const auto added = PathWithEntry(before, Folder);
        ASSERT_TRUE(added.has_value());
        const auto removed = PathWithoutEntry(*added, Folder);
        ASSERT_TRUE(removed.has_value());
        EXPECT_EQ(*removed, before) << "added: " << added->size() << " characters";
    }
}

struct TRemoveCase {
    const char* Name;
    std::wstring Path;
    // No value says that the entry was not found; an empty string says that it was the only one
    // and the PATH is now empty. The two must stay distinct.
    std::optional<std::wstring> Expected;
};

// Unlike the search in PathWithEntry, this one compares exactly, so a spelling that stops the
// folder being added is still not taken off.
TEST(PathWithoutEntry, TakesOffExactlyTheEntryAdded) {
    const std::vector<TRemoveCase> rows = {
        {"the last entry", L"a;" + Folder, L"a"},
        {"moved to the middle by the user", L"a;" + Folder + L";b", L"a;b"},
        {"the only entry", Folder, L""},
        {"the last of two: the one added; the user's stays", Folder + L";a;" + Folder, Folder + L";a"},
        {"in other case: the user's, not the one added",
         L"a;c:\\users\\ann\\appdata\\local\\programs\\comparison_generator", std::nullopt},
        {"with a trailing backslash: the user's", L"a;" + Folder + L"\\", std::nullopt},
        {"the folder as part of a longer one", L"a;" + Folder + L"\\bin", std::nullopt},
        {"gone", L"a;b", std::nullopt},
        {"an empty PATH", L"", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PathWithoutEntry(row.Path, Folder), row.Expected) << row.Name;
    }
}

// No value means that the folder may be added. Blanks, parentheses and dots are no obstacle, as
// the second check shows.
TEST(WhyNoPathEntry, RefusesAFolderThatThePathWouldReadOtherwise) {
    EXPECT_EQ(WhyNoPathEntry(Folder), std::nullopt);
    EXPECT_EQ(WhyNoPathEntry(L"C:\\Program Files (x86)\\Comparison Generator 1.0"), std::nullopt);
    EXPECT_EQ(WhyNoPathEntry(L"C:\\Labs;2026\\Comparison_Generator"),
              L"its name holds a \";\", which the PATH takes for the end of an entry");
    EXPECT_EQ(WhyNoPathEntry(L"C:\\100%\\Comparison_Generator"),
              L"its name holds a \"%\", which the PATH takes for the start of a variable's name");
}

} // namespace
