/*
 * Edits a PATH value as text: the value is split at each ";", one entry is inserted or erased, and
 * the pieces are joined again. Splitting and joining are exact inverses, empty entries included,
 * so untouched entries keep their bytes. Adding compares entries in a normalized form, while
 * removing compares them exactly. Both return nullopt when there is nothing to change.
 */
#include "path_list.h"

#include <vector>

namespace {

// An empty path gives no entries rather than one empty entry; otherwise PathWithEntry would take
// it for a trailing ";" and turn "" into "B;" instead of "B". "A;" gives "A" and "".
std::vector<std::wstring> Entries(const std::wstring& path) {
    std::vector<std::wstring> entries;
    if (path.empty()) {
        return entries;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(L';', start);
        entries.push_back(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) {
            return entries;
        }
        start = end + 1;
    }
}

std::wstring Joined(const std::vector<std::wstring>& entries) {
    std::wstring path;
    for (size_t i = 0; i < entries.size(); ++i) {
        path += (i == 0 ? L"" : L";") + entries[i];
    }
    return path;
}

// An entry as a folder's name to compare: without surrounding quotes and trailing "\", letters in one case
// (Windows' names of files match without regard to case).
std::wstring Folder(std::wstring entry) {
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') {
        entry = entry.substr(1, entry.size() - 2);
    }
    // A lone "\" is kept, so an entry never shrinks to nothing here.
    while (entry.size() > 1 && entry.back() == L'\\') {
        entry.pop_back();
    }
    for (auto& letter : entry) {
        letter = letter >= L'a' && letter <= L'z' ? static_cast<wchar_t>(letter - L'a' + L'A') : letter;
    }
    return entry;
}

} // namespace

std::optional<std::wstring> WhyNoPathEntry(const std::wstring& folder) {
    if (folder.find(L';') != std::wstring::npos) {
        return L"its name holds a \";\", which the PATH takes for the end of an entry";
    }
    if (folder.find(L'%') != std::wstring::npos) {
        return L"its name holds a \"%\", which the PATH takes for the start of a variable's name";
    }
    return std::nullopt;
}

std::optional<std::wstring> PathWithEntry(const std::wstring& path, const std::wstring& entry) {
    std::vector<std::wstring> entries = Entries(path);
    const std::wstring folder = Folder(entry);
    for (const auto& existing : entries) {
        if (!existing.empty() && Folder(existing) == folder) {
            return std::nullopt;
        }
    }
    // A trailing ";" is an empty last entry: the new one goes before it.
    const bool trailing = !entries.empty() && entries.back().empty();
    // "A;" plus "B" gives "A", "B", "" and so "A;B;", while "A" plus "B" gives "A;B".
    entries.insert(trailing ? entries.end() - 1 : entries.end(), entry);
    return Joined(entries);
}

std::optional<std::wstring> PathWithoutEntry(const std::wstring& path, const std::wstring& entry) {
    std::vector<std::wstring> entries = Entries(path);
    // Searching from the end takes the latest of equal entries: "A;B;A" without "A" becomes "A;B".
    // The test comes before the decrement, so the unsigned index stops at 0.
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i] == entry) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            return Joined(entries);
        }
    }
    return std::nullopt;
}
