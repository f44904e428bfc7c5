// The file layer on Windows: wide-character calls on UTF-8 paths, handles written as bytes.
#include <windows.h>

#include <algorithm>

#include "platform_errors.h"

#include "platform_files.h"
#include "platform_places.h"
#include "temporary_names.h"
#include "wide_text.h"

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE AsHandle(void* handle) {
    return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

void* FromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool IsDisk(HANDLE handle) {
    return GetFileType(handle) == FILE_TYPE_DISK;
}

// A process that the system no longer knows has ended; one this process may not ask about has not.
bool ProcessEnded(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    const bool ended = GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

// The longest name a folder takes, in UTF-16 units.
constexpr size_t NameLimit = 255;

std::string BaseName(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Whether the handle is a file or a folder of a disk rather than a device or a pipe (NUL, CON, COM3).
bool OpensAsDevice(const std::wstring& wide) {
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool disk = IsDisk(handle);
    CloseHandle(handle);
    return !disk;
}

std::string ReasonFor(DWORD code) {
    SetLastError(code);
    return LastSystemError().Reason;
}

// A name as Windows compares names: without regard to case.
std::string UpperCase(const std::string& text) {
    std::wstring wide = WideFromUtf8(text);
    if (!wide.empty()) {
        CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    }
    return Utf8FromWide(wide);
}

} // namespace

bool InSystemFolder(const std::string&) {
    return false; // Windows keeps its devices apart from folders: NUL, COM3 and \\.\COM10 name no file
}

TOutputPlan PlanOutput(const std::string& path) {
    TOutputPlan plan;
    const auto refuse = [&plan](const std::string& reason) {
        plan.Way = TOutputWay::Refused;
        plan.Reason = reason;
        return plan;
    };
    if (path.empty()) {
        return refuse(ReasonFor(ERROR_FILE_NOT_FOUND));
    }
    if (path.back() == '/' || path.back() == '\\') {
        return refuse("Is a directory"); // a name ending in a separator names a folder
    }
    const std::wstring wide = WideFromUtf8(path);
    if (OpensAsDevice(wide)) {
        plan.Way = TOutputWay::InPlace;
        plan.Target = path;
        plan.Device = true;
        return plan;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            return refuse(ReasonFor(error)); // "Path not found" for a folder that is not there
        }
        const DWORD folder = GetFileAttributesW(WideFromUtf8(FolderOf(path)).c_str());
        if (folder == INVALID_FILE_ATTRIBUTES) {
            return refuse(ReasonFor(GetLastError()));
        }
        if ((folder & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return refuse(ReasonFor(ERROR_DIRECTORY));
        }
        plan.Way = TOutputWay::Replace;
        plan.Target = path;
        return plan;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return refuse("Is a directory");
    }
    plan.Target = FollowLinks(path);
    const std::wstring target = WideFromUtf8(plan.Target);
    if ((GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) {
        return refuse(ReasonFor(ERROR_ACCESS_DENIED));
    }
    // Opened for writing as a replacement would need it: a file that another program holds is refused.
    const HANDLE handle = CreateFileW(target.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return refuse(ReasonFor(GetLastError()));
    }
    CloseHandle(handle);
    plan.Way = TOutputWay::Replace;
    plan.Exists = true;
    return plan;
}

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
    const auto identity = [](const std::string& existing) -> std::optional<TFileIdentity> {
        const HANDLE handle = CreateFileW(WideFromUtf8(existing).c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        BY_HANDLE_FILE_INFORMATION information{};
        const bool known = IsDisk(handle) && GetFileInformationByHandle(handle, &information);
        CloseHandle(handle);
        if (!known) {
            return std::nullopt; // a device: nothing to confuse
        }
        return TFileIdentity{
            information.dwVolumeSerialNumber,
            (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow, ""};
    };
    if (GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return identity(path);
    }
    const std::string name = BaseName(path);
    std::optional<TFileIdentity> folder = name.empty() ? std::nullopt : identity(FolderOf(path));
    if (folder) {
        folder->MissingName = UpperCase(name);
    }
    return folder;
}

TPathKind PathKind(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    // A device (NUL, CON) has no attributes of its own: open it to learn what it is.
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        const bool disk = IsDisk(handle);
        CloseHandle(handle);
        if (!disk) {
            return TPathKind::Other;
        }
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                   ? TPathKind::Missing
                   : TPathKind::Other;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TPathKind::Folder : TPathKind::File;
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
    const HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, ShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    if (IsDisk(handle)) {
        bytes.emplace();
        char buffer[65536];
        for (;;) {
            DWORD count = 0;
            if (!ReadFile(handle, buffer, sizeof buffer, &count, nullptr)) {
                bytes.reset();
                break;
            }
            if (count == 0) {
                break;
            }
            bytes->append(buffer, count);
        }
    }
    CloseHandle(handle);
    return bytes;
}

bool FileWritable(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

TFileWriter TFileWriter::CreateNew(const std::string& path) {
    TFileWriter writer;
    // Shared for deletion, so that an interruption (Ctrl-C) can remove a temporary file while it is written.
    writer.handle_ =
        FromHandle(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return writer;
}

TFileWriter TFileWriter::Rewrite(const std::string& path) {
    TFileWriter writer;
    const HANDLE handle =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    writer.handle_ = FromHandle(handle);
    if (handle != INVALID_HANDLE_VALUE && IsDisk(handle) && !SetEndOfFile(handle)) {
        writer.Close();
    }
    return writer;
}

TFileWriter TFileWriter::StandardOutput() {
    TFileWriter writer;
    writer.handle_ = FromHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    writer.owned_ = false;
    return writer;
}

TFileWriter::TFileWriter(TFileWriter&& other) noexcept : handle_(other.handle_), owned_(other.owned_) {
    other.handle_ = nullptr;
}

TFileWriter& TFileWriter::operator=(TFileWriter&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        owned_ = other.owned_;
        other.handle_ = nullptr;
    }
    return *this;
}

TFileWriter::~TFileWriter() {
    Close();
}

bool TFileWriter::IsOpen() const {
    return handle_ != nullptr;
}

bool TFileWriter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool TFileWriter::Sync() {
    const HANDLE handle = AsHandle(handle_);
    return handle != INVALID_HANDLE_VALUE && (!IsDisk(handle) || FlushFileBuffers(handle));
}

bool TFileWriter::Close() {
    if (handle_ == nullptr) {
        return true;
    }
    const bool closed = !owned_ || CloseHandle(AsHandle(handle_));
    handle_ = nullptr;
    return closed;
}

void TFileWriter::CopyPermissionsOf(const std::string&) {
    // A new file on Windows takes its folder's access rules, as the old file did; a read-only file is never
    // replaced in the first place.
}

bool RenameOver(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = WideFromUtf8(from);
    const std::wstring wideTo = WideFromUtf8(to);
    // A file held open by another program refuses to be replaced while it is; a virus scanner or an indexer
    // that has just opened it lets go soon.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (attempt == 20 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
                              error != ERROR_LOCK_VIOLATION)) {
            SetLastError(error);
            return false;
        }
        Sleep(100);
    }
}

bool RenameToNewName(const std::string& from, const std::string& to) {
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) {
    if (DeleteFileW(WideFromUtf8(path).c_str())) {
        return true;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool MakeFolders(const std::string& path) {
    // Each folder on the way is made in turn; those that exist (a drive, a server's share) refuse quietly.
    for (size_t at = path.find_first_of("/\\", 1); at != std::string::npos;
         at = path.find_first_of("/\\", at + 1)) {
        CreateDirectoryW(WideFromUtf8(path.substr(0, at)).c_str(), nullptr);
    }
    const bool made = CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr);
    const DWORD error = made ? ERROR_SUCCESS : GetLastError();
    if (PathKind(path) == TPathKind::Folder) {
        return true;
    }
    // The reason of the last step; a file where the folder should be is no folder.
    SetLastError(error == ERROR_ALREADY_EXISTS || error == ERROR_SUCCESS ? ERROR_DIRECTORY : error);
    return false;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(WideFromUtf8(JoinPath(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(Utf8FromWide(name));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string TemporaryPathBeside(const std::string& path) {
    static unsigned counter = 0;
    const std::string suffix =
        ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    const std::string baseName = BaseName(path);
    return path.substr(0, path.size() - baseName.size()) + NameWithSuffix(baseName, suffix, NameLimit, true);
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string baseName = BaseName(path);
    const std::string folder = FolderOf(path);
    if (baseName.empty()) {
        return;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(WideFromUtf8(JoinPath(folder, "*.tmp*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const uint64_t self = GetCurrentProcessId();
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        const auto owner = TemporaryOwner(name, baseName, NameLimit, true);
        if (!owner || *owner == self || *owner > MAXDWORD ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !ProcessEnded(static_cast<DWORD>(*owner))) {
            continue;
        }
        DeleteFileW(WideFromUtf8(JoinPath(folder, name)).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A link's target, as the system resolves it when the link is opened.
// Asked of every existing file, not only of those that say they are reparse points: under Wine a POSIX
// symbolic link looks like a plain file, and only the path the system opened tells where it leads. A path that
// is the file's own (however its case or short names differ) is given back as it is.
std::string FollowLinks(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return path;
    }
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring target(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), 0);
    if (length >= target.size()) {
        target.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), 0);
    }
    CloseHandle(handle);
    if (length == 0 || length >= target.size()) {
        return path;
    }
    target.resize(length);
    // "\\?\C:\..." and "\\?\UNC\server\..." as ordinary paths.
    if (target.starts_with(L"\\\\?\\UNC\\")) {
        target = L"\\\\" + target.substr(8);
    } else if (target.starts_with(L"\\\\?\\")) {
        target = target.substr(4);
    }
    std::wstring full(MAX_PATH, L'\0');
    DWORD fullLength = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (fullLength >= full.size()) {
        full.resize(fullLength + 1);
        fullLength = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(fullLength < full.size() ? fullLength : 0);
    const auto longName = [](std::wstring name) {
        std::wstring expanded(name.size() + MAX_PATH, L'\0');
        const DWORD length = GetLongPathNameW(name.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (length > 0 && length < expanded.size()) {
            expanded.resize(length);
            name = expanded;
        }
        return name;
    };
    if (!full.empty() && CompareStringOrdinal(longName(full).c_str(), -1, target.c_str(), -1, TRUE) == CSTR_EQUAL) {
        return path;
    }
    return Utf8FromWide(target);
}

// --- Locks on names ------------------------------------------------------------------------------------

// The lock is a file that one process at a time can open (no sharing), removed when its handle closes, also
// when the process is ended.
TNameLock TNameLock::Take(const std::string& path, const std::function<void()>& waiting) {
    TNameLock lock;
    const std::string target = FollowLinks(path);
    const std::string baseName = BaseName(target);
    if (baseName.empty() || OpensAsDevice(WideFromUtf8(target))) {
        return lock;
    }
    const std::string lockPath = target.substr(0, target.size() - baseName.size()) +
                                 NameWithSuffix(baseName, ".lock", NameLimit, true);
    const std::wstring wide = WideFromUtf8(lockPath);
    bool waited = false;
    for (;;) {
        HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            // Someone's lock, or a file of that name that nobody holds (which then stays).
            handle = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
            error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        }
        if (handle != INVALID_HANDLE_VALUE) {
            lock.handle_ = handle;
            lock.path_ = lockPath;
            return lock;
        }
        // Held by another process, or on its way out (a file being removed cannot be opened either).
        const bool held =
            error == ERROR_SHARING_VIOLATION ||
            (error == ERROR_ACCESS_DENIED && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!held) {
            return lock; // no lock can be made here
        }
        if (!waited && waiting) {
            waiting();
        }
        waited = true;
        Sleep(50);
    }
}

TNameLock::TNameLock(TNameLock&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)), made_(other.made_) {
    other.handle_ = nullptr;
}

TNameLock& TNameLock::operator=(TNameLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        made_ = other.made_;
        other.handle_ = nullptr;
    }
    return *this;
}

TNameLock::~TNameLock() {
    Release();
}

bool TNameLock::Held() const {
    return handle_ != nullptr;
}

void TNameLock::Release() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
}

// --- Scratch files ---------------------------------------------------------------------------------------

TScratchFile TScratchFile::Open() {
    TScratchFile file;
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"cgs", 0, name) == 0) {
        return file;
    }
    // GetTempFileNameW made the file; it is opened again to go when its handle closes.
    const HANDLE handle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(name);
        SetLastError(error);
        return file;
    }
    file.handle_ = handle;
    return file;
}

TScratchFile::TScratchFile(TScratchFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_), readAt_(other.readAt_) {
    other.handle_ = nullptr;
}

TScratchFile& TScratchFile::operator=(TScratchFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        size_ = other.size_;
        readAt_ = other.readAt_;
        other.handle_ = nullptr;
    }
    return *this;
}

TScratchFile::~TScratchFile() {
    Close();
}

void TScratchFile::Close() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
}

bool TScratchFile::IsOpen() const {
    return handle_ != nullptr;
}

namespace {

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

bool TScratchFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        OVERLAPPED at = At(size_);
        if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), chunk, &written, &at) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
        size_ += written;
    }
    return true;
}

bool TScratchFile::Rewind() {
    readAt_ = 0;
    return handle_ != nullptr;
}

size_t TScratchFile::Read(char* buffer, size_t size) {
    if (readAt_ >= size_) {
        return 0;
    }
    const DWORD chunk = static_cast<DWORD>(std::min<uint64_t>({size, size_ - readAt_, 1U << 30}));
    DWORD count = 0;
    OVERLAPPED at = At(readAt_);
    if (!ReadFile(static_cast<HANDLE>(handle_), buffer, chunk, &count, &at)) {
        return 0;
    }
    readAt_ += count;
    return count;
}
