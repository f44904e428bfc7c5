// Streams read as they arrive, and interrupts, on Windows.
#include <windows.h>

#include <atomic>

#include "platform_input.h"
#include "port_state_win32.h"
#include "wide_text.h"

namespace {

std::atomic<bool> interruptRequested{false};
std::atomic<bool> watching{false};
HANDLE readingThread = nullptr;

// Set when the watch goes: its holder has written its reports.
HANDLE watchEnded = nullptr;

// How long the console's close waits for the watch to go; the system ends the process after about five
// seconds.
constexpr DWORD CloseWaitMilliseconds = 4500;

BOOL WINAPI OnConsoleControl(DWORD type) {
    const bool closing = type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && !closing) {
        return FALSE;
    }
    interruptRequested = true;
    if (readingThread != nullptr) {
        CancelSynchronousIo(readingThread); // a waiting ReadFile returns ERROR_OPERATION_ABORTED
    }
    if (closing && watchEnded != nullptr) {
        // The process ends when this handler returns: give the run its time to end its children and write.
        WaitForSingleObject(watchEnded, CloseWaitMilliseconds);
    }
    return TRUE;
}

// How long one read of a serial port waits for its first byte before it comes back empty and is made again.
constexpr DWORD PortWaitMilliseconds = 500;

HANDLE AsHandle(void* handle) {
    return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!wide.empty() &&
           (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.' || wide.back() == L' ')) {
        wide.pop_back();
    }
    return wide.empty() ? "error " + std::to_string(error) : Utf8FromWide(wide);
}

} // namespace

TInputStream TInputStream::Open(const std::string& path) {
    TInputStream stream;
    const HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        stream.reason_ = SystemReason(GetLastError());
        return stream;
    }
    stream.handle_ = handle;
    stream.device_ = GetFileType(handle) == FILE_TYPE_CHAR;
    // A serial port may hold a read back until the whole buffer is full, which a device sending a few lines
    // never does. Its reads are set to return whatever has arrived, waiting for the first byte a while at
    // most; Read waits on while they come back empty.
    COMMTIMEOUTS timeouts;
    if (stream.device_ && GetCommTimeouts(handle, &timeouts)) {
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = PortWaitMilliseconds;
        stream.port_ = SetCommTimeouts(handle, &timeouts) != 0;
    }
    return stream;
}

TInputStream TInputStream::StandardInput() {
    TInputStream stream;
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    stream.handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    stream.owned_ = false;
    stream.device_ = handle != nullptr && GetFileType(handle) == FILE_TYPE_CHAR;
    return stream;
}

TInputStream::TInputStream(TInputStream&& other) noexcept
    : handle_(other.handle_), port_(other.port_), owned_(other.owned_), device_(other.device_),
      reason_(std::move(other.reason_)) {
    other.handle_ = nullptr;
}

TInputStream& TInputStream::operator=(TInputStream&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr && owned_) {
            CloseHandle(AsHandle(handle_));
        }
        handle_ = other.handle_;
        port_ = other.port_;
        owned_ = other.owned_;
        device_ = other.device_;
        reason_ = std::move(other.reason_);
        other.handle_ = nullptr;
    }
    return *this;
}

TInputStream::~TInputStream() {
    if (handle_ != nullptr && owned_) {
        CloseHandle(AsHandle(handle_));
    }
}

bool TInputStream::IsOpen() const {
    return handle_ != nullptr;
}

TReadStatus TInputStream::Read(char* buffer, size_t size, size_t& count) {
    count = 0;
    if (watching && interruptRequested) {
        return TReadStatus::Interrupted;
    }
    DWORD got = 0;
    const DWORD want = size > 1u << 30 ? 1u << 30 : static_cast<DWORD>(size);
    do {
        if (!ReadFile(AsHandle(handle_), buffer, want, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (watching && interruptRequested) {
                return TReadStatus::Interrupted;
            }
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                return TReadStatus::End;
            }
            reason_ = SystemReason(error);
            return TReadStatus::Failed;
        }
        // A port's wait ran out: wait on, unless the port has gone (its adapter unplugged).
        if (got == 0 && port_ && PortGone(handle_, reason_)) {
            return TReadStatus::Failed;
        }
    } while (got == 0 && port_ && !(watching && interruptRequested));
    if (got == 0) {
        return watching && interruptRequested ? TReadStatus::Interrupted : TReadStatus::End;
    }
    count = got;
    return TReadStatus::Data;
}

TInterruptWatch::TInterruptWatch() {
    interruptRequested = false;
    if (watchEnded == nullptr) {
        watchEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } else {
        ResetEvent(watchEnded);
    }
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &readingThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    watching = true;
}

TInterruptWatch::~TInterruptWatch() {
    watching = false;
    if (watchEnded != nullptr) {
        SetEvent(watchEnded); // a console close waiting in the handler may let the process end now
    }
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    if (readingThread != nullptr) {
        CloseHandle(readingThread);
        readingThread = nullptr;
    }
}

bool TInterruptWatch::Requested() {
    return watching && interruptRequested;
}
