#pragma once

// A serial port read by the runner while a device runs: opened and set up by this process itself, so that
// no earlier setting of the port (by another program, or none since the adapter was plugged in) can spoil
// what it reads. POSIX (termios) and Win32 (SetCommState) implementations, chosen at build time.

#include <cstddef>
#include <cstdint>
#include <string>

// What a Read call found.
enum class TPortRead {
    Data,    // one or more bytes
    Timeout, // nothing arrived within the time given
    HungUp,  // the other end went away (the adapter was unplugged, a pseudo-terminal's other side closed)
    Failed,  // the system reported another error; Reason() says which
};

// An open serial port. Move-only; the destructor closes it.
class TSerialPort {
public:
    // Opens the port (a device such as /dev/ttyUSB0 or a pseudo-terminal; on Windows COM3, also written
    // \\.\COM3) and sets it up: raw bytes, 8 data bits, no parity, 1 stop bit, no flow control, `baud` bits
    // a second, nothing echoed; what arrived before is dropped. Fails (IsOpen false, Reason() set) when it
    // cannot be opened, is no terminal or port, or does not take the rate.
    static TSerialPort Open(const std::string& path, uint32_t baud);

    TSerialPort() = default;
    TSerialPort(TSerialPort&& other) noexcept;
    TSerialPort& operator=(TSerialPort&& other) noexcept;
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;
    ~TSerialPort();

    bool IsOpen() const;
    // Reads up to `size` bytes, waiting up to `timeoutMs` milliseconds for the first one.
    TPortRead Read(char* buffer, size_t size, size_t& count, int timeoutMs);
    // The system's words for the last failure to open or read.
    const std::string& Reason() const { return reason_; }

private:
#ifdef _WIN32
    void* handle_ = nullptr;
    int timeoutMs_ = -1; // the read time-out the port is set to
#else
    int fd_ = -1;
#endif
    std::string reason_;
};
