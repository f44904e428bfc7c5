// Failure reasons on Windows: GetLastError and the system's message table.
#include <windows.h>

#include "platform_errors.h"
#include "wide_text.h"

namespace {

// The system allocates the message buffer, so it is copied and then released with LocalFree; on
// failure it stays null, which LocalFree accepts. Inserts are ignored because a message may hold
// placeholders such as %1, for which no arguments are passed here.
std::string ReasonOf(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    // The messages end in a full stop and a line end, which a one-line message cannot carry.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    // A code without a message still gives a reason, such as "system error 12345".
    if (text.empty()) {
        return "system error " + std::to_string(code);
    }
    return Utf8FromWide(text);
}

} // namespace

TSystemError LastSystemError() {
    // Taken before ReasonOf, whose own system calls may replace the last error.
    const DWORD code = GetLastError();
    // The second value is true for the codes of a pipe whose other end is closed or gone, as EPIPE
    // is on POSIX.
    return {code == ERROR_SUCCESS ? std::string() : ReasonOf(code),
            code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED};
}

std::string ReadFailureReason(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Kept because the attempt to open a device below replaces the last error, and the reason
        // reported must be that of the attribute lookup.
        const DWORD code = GetLastError();
        // A device (NUL, COM1) has no attributes but opens.
        const HANDLE device = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        if (device != INVALID_HANDLE_VALUE) {
            CloseHandle(device);
            return "Not a regular file";
        }
        return ReasonOf(code);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "Is a directory";
    }
    // Sharing everything lets the open succeed beside programs that already hold the file for
    // writing or deletion, as far as their own sharing mode permits reading.
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return ReasonOf(GetLastError());
    }
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    char byte = 0;
    DWORD count = 0;
    // Only a disk file is read, since a read from a console or pipe could wait for input. At the
    // end of an empty file ReadFile succeeds with a count of 0, so that gives no failure reason.
    const bool read = !disk || ReadFile(handle, &byte, 1, &count, nullptr);
    // Saved before CloseHandle can change it, and used only when the read failed.
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (!disk) {
        return "Not a regular file";
    }
    return read ? std::string() : ReasonOf(code);
}
