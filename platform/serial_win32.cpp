// Serial ports on Windows: SetCommState and read time-outs.
#include <windows.h>

#include "platform_errors.h"
#include "platform_serial.h"
#include "port_state_win32.h"
#include "wide_text.h"

namespace {

HANDLE AsHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}

// "COM3" as the system's device name "\\.\COM3" (needed from COM10 on; harmless below), also when written
// "COM3:" as the mode command writes it. A name already written in that form, or any other path, is taken
// as it is.
std::wstring DeviceName(const std::string& path) {
    std::wstring wide = WideFromUtf8(path);
    // Finds the first non-digit after "COM". For "COM3:" that is index 4, the last of 5
    // characters, so the colon is dropped; for "COM3x" it is also 4 but no colon, so the path
    // stays as it is. Index 3 means no digit follows, as in "COM:".
    const size_t digits = wide.find_first_not_of(L"0123456789", 3);
    if (wide.size() > 3 && _wcsnicmp(wide.c_str(), L"COM", 3) == 0 && digits != 3 &&
        (digits == std::wstring::npos || (digits == wide.size() - 1 && wide.back() == L':'))) {
        if (digits != std::wstring::npos) {
            wide.pop_back();
        }
        return L"\\\\.\\" + wide;
    }
    return wide;
}

} // namespace

// Uses ClearCommError as a probe: its failure is taken to mean the device is gone. A successful
// call also clears a pending line error, and `reason` is then left alone.
bool PortGone(void* handle, std::string& reason) {
    DWORD errors = 0;
    COMSTAT status{};
    if (ClearCommError(AsHandle(handle), &errors, &status)) {
        return false;
    }
    reason = LastSystemError().Reason;
    return true;
}

TSerialPort TSerialPort::Open(const std::string& path, uint32_t baud) {
    TSerialPort port;
    // Share mode 0 keeps the port exclusive while it is open. Without the overlapped flag ReadFile
    // blocks, so the time-outs set in Read are what limit its wait.
    const HANDLE handle = CreateFileW(DeviceName(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    // CreateFileW reports failure by this value, not by null, while the class marks a closed port
    // by a null handle_. It must not be stored there.
    if (handle == INVALID_HANDLE_VALUE) {
        port.reason_ = LastSystemError().Reason;
        return port;
    }
    DCB state{};
    state.DCBlength = sizeof state;
    // Fills in the current state, so the fields not set below keep their values; it also turns
    // away a path that is no serial port.
    if (!GetCommState(handle, &state)) {
        port.reason_ = "not a serial port";
        CloseHandle(handle);
        return port;
    }
    // No table of rates here: SetCommState accepts or refuses the number.
    state.BaudRate = baud;
    state.ByteSize = 8;
    state.Parity = NOPARITY;
    state.StopBits = ONESTOPBIT;
    state.fBinary = TRUE;
    state.fParity = FALSE;
    state.fOutxCtsFlow = FALSE;
    state.fOutxDsrFlow = FALSE;
    state.fDsrSensitivity = FALSE;
    // DTR and RTS are held on while the port is open, for devices that wait for them before
    // sending.
    state.fDtrControl = DTR_CONTROL_ENABLE;
    state.fRtsControl = RTS_CONTROL_ENABLE;
    state.fOutX = FALSE;
    state.fInX = FALSE;
    // fNull would discard zero bytes from the input; fAbortOnError would stop reads after a line
    // error until ClearCommError is called.
    state.fNull = FALSE;
    state.fAbortOnError = FALSE;
    if (!SetCommState(handle, &state)) {
        port.reason_ = LastSystemError().Reason;
        CloseHandle(handle);
        return port;
    }
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_RXABORT);
    port.handle_ = handle;
    return port;
}

TSerialPort::TSerialPort(TSerialPort&& other) noexcept
    : handle_(other.handle_), timeoutMs_(other.timeoutMs_), reason_(std::move(other.reason_)) {
    other.handle_ = nullptr;
}

TSerialPort& TSerialPort::operator=(TSerialPort&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            CloseHandle(AsHandle(handle_));
        }
        handle_ = other.handle_;
        timeoutMs_ = other.timeoutMs_;
        reason_ = std::move(other.reason_);
        other.handle_ = nullptr;
    }
    return *this;
}

TSerialPort::~TSerialPort() {
    if (handle_ != nullptr) {
        CloseHandle(AsHandle(handle_));
    }
}

bool TSerialPort::IsOpen() const {
    return handle_ != nullptr;
}

TPortRead TSerialPort::Read(char* buffer, size_t size, size_t& count, int timeoutMs) {
    count = 0;
    if (timeoutMs != timeoutMs_) {
        // Return at once with what has arrived, else wait up to the time-out for the first byte.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        // This combination of time-outs needs a constant above 0, so 0 and negative values wait 1
        // ms.
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(timeoutMs > 0 ? timeoutMs : 1);
        if (!SetCommTimeouts(AsHandle(handle_), &timeouts)) {
            reason_ = LastSystemError().Reason;
            return TPortRead::Failed;
        }
        // Stored only after success, so a failed setting is tried again at the next call. It keeps
        // the value asked for, not the adjusted 1, so repeated calls with 0 match.
        timeoutMs_ = timeoutMs;
    }
    DWORD got = 0;
    // A plain cast could cut a large size: 4294967296 would become 0. At most 1048576 bytes are
    // asked for at a time.
    const DWORD want = size > 1u << 20 ? 1u << 20 : static_cast<DWORD>(size);
    if (!ReadFile(AsHandle(handle_), buffer, want, &got, nullptr)) {
        // Saved at once because the probe in PortGone can change the last error; it is put back
        // below for LastSystemError to read.
        const DWORD error = GetLastError();
        std::string gone;
        if (error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_BAD_COMMAND || error == ERROR_BROKEN_PIPE ||
            error == ERROR_HANDLE_EOF || error == ERROR_GEN_FAILURE || PortGone(handle_, gone)) {
            return TPortRead::HungUp;
        }
        SetLastError(error);
        reason_ = LastSystemError().Reason;
        return TPortRead::Failed;
    }
    if (got == 0) {
        std::string gone;
        // A read that succeeds with no bytes is normally a time-out, but a removed device can look
        // the same, so the port is probed.
        return PortGone(handle_, gone) ? TPortRead::HungUp : TPortRead::Timeout;
    }
    count = got;
    return TPortRead::Data;
}
