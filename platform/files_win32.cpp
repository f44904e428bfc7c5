// The file layer on Windows: wide-character calls on UTF-8 paths, handles written as bytes.
#include <windows.h>

#include <algorithm>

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

} // namespace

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
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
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
    CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr);
    return PathKind(path) == TPathKind::Folder;
}

std::string TemporaryPathBeside(const std::string& path) {
    static unsigned counter = 0;
    return path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
}

void RemoveStaleTemporaries(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    const std::string baseName = separator == std::string::npos ? path : path.substr(separator + 1);
    const std::string folder = FolderOf(path);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(WideFromUtf8(JoinPath(folder, baseName + ".tmp*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const uint64_t self = GetCurrentProcessId();
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        const auto owner = TemporaryOwner(name, baseName);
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
std::string FollowLinks(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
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
    return Utf8FromWide(target);
}
