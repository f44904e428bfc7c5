// The installer's own steps where NSIS falls short: its strings stop at 1,024 characters, so it can neither
// read nor write a longer PATH, and it cannot see which programs run. The installer and the uninstaller
// extract this program into their temporary folder and run it from there; it is never installed.
//
//   setup_helper running install|uninstall [--quiet] PROGRAM...
//       Whether a process runs one of the programs (full paths; the same file under any name counts). When
//       one does: with --quiet, exit status 1 at once; else the user is asked to close it and choose Retry
//       (looked at again) or Cancel (exit status 1). Exit status 0 when none runs (any more).
//   setup_helper path-add user|system [--quiet] FOLDER KEY LOG
//       Puts FOLDER on the user's PATH (HKCU\Environment) or the system's (HKLM, in Session Manager's
//       Environment) as its last entry, unless an entry names it already; the value keeps its type
//       (REG_EXPAND_SZ, REG_SZ) and every other byte; a missing value is made, as REG_EXPAND_SZ. The entry
//       added is recorded in KEY (the installation's entry in the list of apps, under the same root) as
//       PathEntry, PathCreated when the value was made; nothing is recorded that was not added.
//   setup_helper path-remove user|system [--quiet] FOLDER KEY LOG
//       Takes off the PATH exactly the entry KEY records (FOLDER for a record of an earlier version, which
//       kept only AddedToPath), and nothing else; a value that this installation made and that holds
//       nothing else goes.
//   setup_helper remove-after-exit FILE
//       Waits for the process that started it to end, then removes FILE and its folder if that is empty
//       then: the uninstaller's own file, when it runs in place (_?=) so that its caller gets its exit
//       status. This program's own file goes when the system next starts, where it may (as NSIS's copy of
//       an uninstaller does).
// A PATH that cannot be read whole (not text, a NUL before its end, no access), or that would grow beyond
// what Windows takes in a variable, is left as it was: the line that says why goes to LOG (appended, UTF-8)
// and, without --quiet, into a message box; the exit status is 3. Every change is announced to the running
// programs (WM_SETTINGCHANGE "Environment"). Exit status 2: the command line is wrong.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "path_list.h"
#include "platform_errors.h"
#include "wide_text.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitRunning = 1;
constexpr int ExitUsage = 2;
constexpr int ExitPathLeft = 3;

// The longest value of an environment variable, its ending NUL left out.
constexpr size_t MaxVariableLength = 32766;

std::wstring SystemReason() {
    return WideFromUtf8(LastSystemError().Reason);
}

std::wstring SystemReason(LSTATUS status) {
    SetLastError(static_cast<DWORD>(status));
    return SystemReason();
}

std::wstring Thousands(size_t number) {
    std::wstring digits = std::to_wstring(number);
    for (size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, L",");
    }
    return digits;
}

// ---- Running programs ----

// Who a file is, whatever its name: the same volume and file index.
struct TFileId {
    DWORD Volume = 0;
    DWORD High = 0;
    DWORD Low = 0;
    bool operator==(const TFileId&) const = default;
};

std::optional<TFileId> FileIdOf(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    return TFileId{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

std::wstring NameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// "Comparison_Generator.exe (process 1234)" for each process that runs one of the programs.
std::vector<std::wstring> RunningPrograms(const std::vector<std::wstring>& programs) {
    std::vector<std::pair<std::wstring, TFileId>> wanted;
    for (const auto& program : programs) {
        if (const auto id = FileIdOf(program)) {
            wanted.emplace_back(program, *id);
        }
    }
    std::vector<std::wstring> running;
    if (wanted.empty()) {
        return running; // nothing installed yet
    }
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return running;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) {
            continue;
        }
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr) {
            continue;
        }
        std::wstring image(32768, L'\0');
        DWORD size = static_cast<DWORD>(image.size());
        const bool named = QueryFullProcessImageNameW(process, 0, image.data(), &size) != 0;
        CloseHandle(process);
        if (!named) {
            continue;
        }
        image.resize(size);
        const auto id = FileIdOf(image);
        for (const auto& [program, programId] : wanted) {
            if ((id && *id == programId) ||
                CompareStringOrdinal(image.c_str(), -1, program.c_str(), -1, TRUE) == CSTR_EQUAL) {
                running.push_back(NameOf(program) + L" (process " + std::to_wstring(entry.th32ProcessID) +
                                  L")");
            }
        }
    }
    CloseHandle(snapshot);
    return running;
}

int WaitUntilClosed(bool install, bool quiet, const std::vector<std::wstring>& programs) {
    for (;;) {
        const std::vector<std::wstring> running = RunningPrograms(programs);
        if (running.empty()) {
            return ExitDone;
        }
        if (quiet) {
            return ExitRunning;
        }
        std::wstring text = L"Comparison Generator is running:\n\n";
        for (const auto& line : running) {
            text += L"    " + line + L"\n";
        }
        text += install ? L"\nClose it, then choose Retry to install. Cancel ends the setup and leaves the "
                          L"installed copy as it is."
                        : L"\nClose it, then choose Retry to uninstall. Cancel leaves everything installed "
                          L"as it is.";
        const int answer =
            MessageBoxW(nullptr, text.c_str(),
                        install ? L"Comparison Generator Setup" : L"Comparison Generator Uninstall",
                        MB_RETRYCANCEL | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        if (answer != IDRETRY) {
            return ExitRunning;
        }
    }
}

// ---- The PATH ----

struct TScope {
    HKEY Root;
    const wchar_t* Key;
    const wchar_t* Shown;
};

const TScope UserScope{HKEY_CURRENT_USER, L"Environment", L"The user's PATH"};
const TScope SystemScope{HKEY_LOCAL_MACHINE,
                         L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                         L"The system's PATH"};

// The PATH value as it is stored: its text up to the first NUL, and what follows (NULs only), kept so that
// it is written back with the same bytes.
struct TPathValue {
    std::wstring Name = L"Path"; // the value's own spelling ("PATH", "Path")
    bool Exists = false;
    DWORD Type = REG_EXPAND_SZ;
    std::wstring Text;
    std::wstring Tail;
};

class TKey {
public:
    TKey() = default;
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    ~TKey() {
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
    }
    LSTATUS Open(HKEY root, const wchar_t* name, REGSAM access) {
        return RegOpenKeyExW(root, name, 0, access, &key_);
    }
    LSTATUS Create(HKEY root, const wchar_t* name, REGSAM access) {
        return RegCreateKeyExW(root, name, 0, nullptr, 0, access, nullptr, &key_, nullptr);
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The value's name as the key spells it, found without regard to case.
std::wstring SpelledName(HKEY key, const std::wstring& name) {
    std::wstring found(16384, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD size = static_cast<DWORD>(found.size());
        const LSTATUS status =
            RegEnumValueW(key, index, found.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) {
            return name;
        }
        if (status == ERROR_SUCCESS && CompareStringOrdinal(found.c_str(), static_cast<int>(size),
                                                            name.c_str(), -1, TRUE) == CSTR_EQUAL) {
            return found.substr(0, size);
        }
    }
}

// Reads the PATH whole, whatever its length; the reason it cannot be read otherwise.
std::optional<std::wstring> ReadPath(HKEY key, TPathValue& value) {
    value.Name = SpelledName(key, value.Name);
    std::vector<BYTE> bytes(4096);
    for (;;) {
        DWORD size = static_cast<DWORD>(bytes.size());
        DWORD type = 0;
        const LSTATUS status = RegQueryValueExW(key, value.Name.c_str(), nullptr, &type, bytes.data(), &size);
        if (status == ERROR_FILE_NOT_FOUND) {
            value.Exists = false;
            return std::nullopt;
        }
        if (status == ERROR_MORE_DATA) {
            bytes.resize(size + 4096u); // it may grow between the two calls
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return L"it cannot be read: " + SystemReason(status);
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return L"it is no text but registry data of type " + std::to_wstring(type);
        }
        if (size % sizeof(wchar_t) != 0) {
            return L"it cannot be read whole: its " + std::to_wstring(size) +
                   L" bytes are no whole characters";
        }
        const std::wstring all(reinterpret_cast<const wchar_t*>(bytes.data()), size / sizeof(wchar_t));
        const size_t end = all.find(L'\0');
        value.Text = all.substr(0, end);
        value.Tail = end == std::wstring::npos ? std::wstring() : all.substr(end);
        if (value.Tail.find_first_not_of(L'\0') != std::wstring::npos) {
            return L"it cannot be read whole: it holds a NUL character before its end";
        }
        value.Exists = true;
        value.Type = type;
        return std::nullopt;
    }
}

// Opens the key of the scope's PATH for reading and writing, and reads the PATH whole; the reason it cannot.
std::optional<std::wstring> OpenPath(const TScope& scope, TKey& key, TPathValue& value) {
    if (const LSTATUS status = key.Create(scope.Root, scope.Key, KEY_QUERY_VALUE | KEY_SET_VALUE);
        status != ERROR_SUCCESS) {
        return L"it cannot be opened: " + SystemReason(status);
    }
    return ReadPath(key.Get(), value);
}

LSTATUS WritePath(HKEY key, const TPathValue& value, const std::wstring& text) {
    const std::wstring data = text + (value.Exists ? value.Tail : std::wstring(1, L'\0'));
    return RegSetValueExW(key, value.Name.c_str(), 0, value.Type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

void AnnounceEnvironmentChange() {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

std::optional<std::wstring> ReadRecordText(HKEY record, const wchar_t* name) {
    std::wstring text(32768, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD type = 0;
    if (RegQueryValueExW(record, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

DWORD ReadRecordNumber(HKEY record, const wchar_t* name) {
    DWORD number = 0;
    DWORD size = sizeof number;
    DWORD type = 0;
    if (RegQueryValueExW(record, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return 0;
    }
    return number;
}

class TReport {
public:
    TReport(std::wstring log, bool quiet, const wchar_t* caption)
        : log_(std::move(log)), quiet_(quiet), caption_(caption) {}

    void Line(const std::wstring& line) const {
        const HANDLE file = CreateFileW(log_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return;
        }
        LARGE_INTEGER size{};
        std::string bytes = GetFileSizeEx(file, &size) && size.QuadPart == 0 ? "\xEF\xBB\xBF" : "";
        bytes += Utf8FromWide(line) + "\r\n";
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }

    int LeftAsItWas(const std::wstring& line) const {
        Line(line);
        if (!quiet_) {
            MessageBoxW(nullptr, line.c_str(), caption_,
                        MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        }
        return ExitPathLeft;
    }

private:
    std::wstring log_;
    bool quiet_;
    const wchar_t* caption_;
};

int AddToPath(const TScope& scope, const std::wstring& folder, const std::wstring& recordKey,
              const TReport& report) {
    const std::wstring left = std::wstring(scope.Shown) + L" was left as it was, without " + folder + L": ";
    if (const auto why = WhyNoPathEntry(folder)) {
        return report.LeftAsItWas(left + *why);
    }
    TKey key;
    TPathValue value;
    if (const auto why = OpenPath(scope, key, value)) {
        return report.LeftAsItWas(left + *why);
    }
    const std::optional<std::wstring> added = PathWithEntry(value.Text, folder);
    if (!added) {
        report.Line(std::wstring(scope.Shown) + L" holds " + folder + L" already: left as it was");
        return ExitDone;
    }
    if (added->size() > MaxVariableLength) {
        return report.LeftAsItWas(left + L"with it, it would be longer than the " +
                                  Thousands(MaxVariableLength + 1) +
                                  L" characters Windows takes in a variable");
    }
    TKey record;
    if (const LSTATUS status = record.Create(scope.Root, recordKey.c_str(), KEY_QUERY_VALUE | KEY_SET_VALUE);
        status != ERROR_SUCCESS) {
        return report.LeftAsItWas(left + L"the installation's entry cannot be written: " +
                                  SystemReason(status));
    }
    if (const LSTATUS status = WritePath(key.Get(), value, *added); status != ERROR_SUCCESS) {
        return report.LeftAsItWas(left + L"it cannot be changed: " + SystemReason(status));
    }
    // The record follows the change; where it cannot be written, the change is undone.
    const DWORD created = value.Exists ? 0 : 1;
    LSTATUS status =
        RegSetValueExW(record.Get(), L"PathEntry", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS) {
        status = created != 0 ? RegSetValueExW(record.Get(), L"PathCreated", 0, REG_DWORD,
                                               reinterpret_cast<const BYTE*>(&created), sizeof created)
                              : RegDeleteValueW(record.Get(), L"PathCreated");
        status = status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    if (status != ERROR_SUCCESS) {
        RegDeleteValueW(record.Get(), L"PathEntry");
        if (value.Exists) {
            WritePath(key.Get(), value, value.Text);
        } else {
            RegDeleteValueW(key.Get(), value.Name.c_str());
        }
        return report.LeftAsItWas(left + L"the installation's entry cannot be written: " +
                                  SystemReason(status));
    }
    RegDeleteValueW(record.Get(), L"AddedToPath");
    AnnounceEnvironmentChange();
    report.Line(std::wstring(scope.Shown) + L": " + folder + L" added at its end (" +
                Thousands(value.Text.size()) + L" characters before, " + Thousands(added->size()) + L" now)");
    return ExitDone;
}

int RemoveFromPath(const TScope& scope, const std::wstring& folder, const std::wstring& recordKey,
                   const TReport& report) {
    TKey record;
    std::optional<std::wstring> entry;
    bool created = false;
    if (record.Open(scope.Root, recordKey.c_str(), KEY_QUERY_VALUE | KEY_SET_VALUE) == ERROR_SUCCESS) {
        entry = ReadRecordText(record.Get(), L"PathEntry");
        created = ReadRecordNumber(record.Get(), L"PathCreated") == 1;
        if (!entry && ReadRecordNumber(record.Get(), L"AddedToPath") == 1) {
            entry = folder; // an earlier version's record: it added the folder as it is
        }
    }
    if (!entry) {
        return ExitDone; // this installation added nothing to the PATH
    }
    const std::wstring left = std::wstring(scope.Shown) + L" was left as it was, with " + *entry + L": ";
    TKey key;
    TPathValue value;
    if (const auto why = OpenPath(scope, key, value)) {
        return report.LeftAsItWas(left + *why);
    }

    const std::optional<std::wstring> removed =
        value.Exists ? PathWithoutEntry(value.Text, *entry) : std::nullopt;
    if (!removed) {
        report.Line(std::wstring(scope.Shown) + L" no longer holds " + *entry + L": left as it was");
        return ExitDone;
    }
    const LSTATUS status = removed->empty() && created ? RegDeleteValueW(key.Get(), value.Name.c_str())
                                                       : WritePath(key.Get(), value, *removed);
    if (status != ERROR_SUCCESS) {
        return report.LeftAsItWas(left + L"it cannot be changed: " + SystemReason(status));
    }
    RegDeleteValueW(record.Get(), L"PathEntry");
    RegDeleteValueW(record.Get(), L"PathCreated");
    RegDeleteValueW(record.Get(), L"AddedToPath");
    AnnounceEnvironmentChange();
    report.Line(std::wstring(scope.Shown) + L": " + *entry + L" taken off (" + Thousands(value.Text.size()) +
                L" characters before, " + Thousands(removed->size()) + L" now)");
    return ExitDone;
}

// ---- The uninstaller's own file ----

std::optional<DWORD> ParentProcessId() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<DWORD> parent;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) {
            parent = entry.th32ParentProcessID;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

uint64_t StartTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

int RemoveAfterExit(const std::wstring& file) {
    // The parent is looked at first thing, while it waits for nothing but goes on to its end; a process
    // that started after this one only took over its number.
    if (const auto parentId = ParentProcessId()) {
        if (const HANDLE parent =
                OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *parentId)) {
            if (StartTime(parent) <= StartTime(GetCurrentProcess())) {
                WaitForSingleObject(parent, 60000);
            }
            CloseHandle(parent);
        }
    }
    // The file may stay held a moment after its process has ended.
    for (int attempt = 0;
         attempt < 50 && !DeleteFileW(file.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND; ++attempt) {
        Sleep(100);
    }
    const size_t slash = file.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        RemoveDirectoryW(file.substr(0, slash).c_str());
    }
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return ExitDone;
}

int Usage() {
    std::fputs("usage: setup_helper running install|uninstall [--quiet] PROGRAM...\n"
               "       setup_helper path-add|path-remove user|system [--quiet] FOLDER KEY LOG\n"
               "       setup_helper remove-after-exit FILE\n",
               stderr);
    return ExitUsage;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(arguments + (count > 0 ? 1 : 0), arguments + count);
    LocalFree(arguments);
    if (args.size() == 2 && args[0] == L"remove-after-exit") {
        return RemoveAfterExit(args[1]);
    }
    if (args.size() < 2) {
        return Usage();
    }
    const std::wstring command = args[0];
    const std::wstring mode = args[1];
    args.erase(args.begin(), args.begin() + 2);
    const bool quiet = !args.empty() && args.front() == L"--quiet";
    if (quiet) {
        args.erase(args.begin());
    }
    if (command == L"running" && (mode == L"install" || mode == L"uninstall") && !args.empty()) {
        return WaitUntilClosed(mode == L"install", quiet, args);
    }
    if ((command == L"path-add" || command == L"path-remove") && (mode == L"user" || mode == L"system") &&
        args.size() == 3 && !args[0].empty()) {
        const TScope& scope = mode == L"user" ? UserScope : SystemScope;
        const bool add = command == L"path-add";
        const TReport report(args[2], quiet,
                             add ? L"Comparison Generator Setup" : L"Comparison Generator Uninstall");
        return add ? AddToPath(scope, args[0], args[1], report)
                   : RemoveFromPath(scope, args[0], args[1], report);
    }
    return Usage();
}
