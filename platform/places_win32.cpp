// Places and the process's surroundings on Windows.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "platform_files.h"
#include "platform_places.h"
#include "wide_text.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A name that does not fit is cut and the buffer's full size is returned. A name that fits
        // gives its length without the terminator, which is less than the size, so the comparison
        // below tells the two apart.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return "";
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // the name was cut: ask again with more room
    }
    return Utf8FromWide(path);
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    // An unknown path stays "" here, since FolderOf would answer "." for it.
    return path.find_first_of("/\\") == std::string::npos ? "" : FolderOf(path);
}

std::string UserConfigFolder() {
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr) {
        const std::string folder = Utf8FromWide(appData);
        // A value that is empty or not absolute is passed over, and the system is asked for the
        // folder instead.
        if (IsAbsolutePath(folder)) {
            return folder;
        }
    }
    PWSTR known = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) {
        folder = Utf8FromWide(known);
    }
    // The text belongs to the caller and is freed whether or not the call succeeded; freeing null
    // does nothing. The folder's name has been copied out by then.
    CoTaskMemFree(known);
    return folder;
}

bool FolderWritable(const std::string& folder) {
    // Windows has no answer to "may I make a file here" short of making one: a probe that vanishes on close.
    const std::wstring probe = WideFromUtf8(TemporaryPathBeside(JoinPath(folder, "probe")));
    // CREATE_NEW fails rather than open a file that is already there, so the delete on close can
    // only remove the probe made here.
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    std::string path = folder;
    // Either separator at the end is enough: "C:/a/" and "x" give "C:/a/x", while "C:\a" and "x"
    // give "C:\a\x".
    if (!IsSeparator(path.back())) {
        path += '\\';
    }
    return path.append(name);
}

std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        // "C:a.bas" names a file in the current folder of drive C, so its folder is "C:" and not
        // ".".
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    }
    // The root of a drive keeps its separator: the folder of "C:\x" is "C:\".
    const bool driveRoot = separator == 2 && path[1] == ':';
    return separator == 0 || driveRoot ? path.substr(0, separator + 1) : path.substr(0, separator);
}

bool IsAbsolutePath(std::string_view path) {
    // A drive needs a separator after its colon: "C:a" depends on that drive's current folder and
    // "\a" on the current drive, so neither is absolute.
    const bool drive = path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]);
    const bool server = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    return drive || server;
}

std::string AbsolutePath(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    // Without a buffer the call returns the size needed, terminator included. The second call
    // returns the length without it: for "C:\me\a" first 8, then 7.
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return path;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // A result that is not below the size means that the name no longer fits, as when the current
    // folder changed between the two calls.
    if (written == 0 || written >= length) {
        return path;
    }
    full.resize(written);
    return Utf8FromWide(full);
}

std::vector<std::string> ExpandWildcards(const std::string& pattern) {
    if (pattern.find_first_of("*?") == std::string::npos) {
        return {pattern};
    }
    // The colon counts as an end of the folder part, so "C:*.bas" keeps "C:" in front of each
    // name.
    const size_t separator = pattern.find_last_of("\\/:");
    const std::string folder = separator == std::string::npos ? "" : pattern.substr(0, separator + 1);
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(WideFromUtf8(pattern).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Folders that match are left out; when nothing else matches, the pattern itself is
            // returned below.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                names.push_back(Utf8FromWide(found.cFileName));
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (names.empty()) {
        return {pattern};
    }
    // The search promises no order. Names are compared by their UTF-8 bytes, so "B.log" comes
    // before "a.log". The folder is added afterwards because the system returns bare names.
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        name = folder + name;
    }
    return names;
}

unsigned ProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    // This counts the processors of the current processor group.
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
}

void PrepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    PrepareFileWrites();
}

void PrepareFileWrites() {}

uint64_t MemoryForThisProcess() {
    MEMORYSTATUSEX status{};
    // The size must be set before the call, which fails without it.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        return 0;
    }
    // A 32-bit process may have far less address space than the machine has memory: with 16 GiB
    // installed and 2 GiB of addresses, the result is 2 GiB.
    return std::min<uint64_t>(status.ullTotalPhys, status.ullTotalVirtual);
}

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        // When the system cannot split the line, the arguments are taken from argv as they stand,
        // without conversion to UTF-8.
        return {argv + (argc > 0 ? 1 : 0), argv + argc};
    }
    std::vector<std::string> arguments;
    // Index 0 is the program's name.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8FromWide(wide[i]));
    }
    // The array and its strings are one block, so a single call frees them, after every argument
    // has been copied.
    LocalFree(wide);
    return arguments;
}
