// Serial ports on POSIX systems: termios.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform_serial.h"

namespace {

struct TBaudRate {
    uint32_t Bits;
    speed_t Speed;
};

// Maps a rate in plain numbers to the constant termios wants, since the value of such a constant
// need not equal the rate. A rate absent here is refused by Open before the device is touched.
constexpr TBaudRate BaudRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {921600, B921600}, {1000000, B1000000},
};

} // namespace

// Reports failure through the returned port, with reason_ set and fd_ not taken over. Each failing
// step after the open must therefore close the local fd itself, because the destructor knows
// nothing of it yet.
TSerialPort TSerialPort::Open(const std::string& path, uint32_t baud) {
    TSerialPort port;
    const TBaudRate* rate = nullptr;
    for (const auto& candidate : BaudRates) {
        rate = candidate.Bits == baud ? &candidate : rate;
    }
    if (rate == nullptr) {
        port.reason_ = "the system sets no rate of " + std::to_string(baud) + " baud on a port";
        return port;
    }
    // Without O_NONBLOCK the open would wait for the modem's carrier on some ports.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        port.reason_ = std::strerror(errno);
        return port;
    }
    termios settings{};
    // Also tests what was opened: a plain file opens without error but fails here with ENOTTY.
    if (tcgetattr(fd, &settings) != 0) {
        port.reason_ = errno == ENOTTY ? "not a serial port or terminal" : std::strerror(errno);
        close(fd);
        return port;
    }
    cfmakeraw(&settings);
    // CSIZE is a mask over the size bits, so it is cleared before CS8 goes in. The result is 8
    // data bits, no parity, one stop bit and no hardware flow control.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CREAD turns the receiver on; CLOCAL makes the port ignore the modem's status lines.
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN at 0, a non-blocking read that finds nothing might return 0, which Read takes for
    // a hang-up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, rate->Speed) != 0 || cfsetospeed(&settings, rate->Speed) != 0 ||
        tcsetattr(fd, TCSANOW, &settings) != 0) {
        port.reason_ = std::strerror(errno);
        close(fd);
        return port;
    }
    // Drops input received before these settings took effect, perhaps at another rate.
    tcflush(fd, TCIFLUSH);
    port.fd_ = fd;
    return port;
}

TSerialPort::TSerialPort(TSerialPort&& other) noexcept : fd_(other.fd_), reason_(std::move(other.reason_)) {
    other.fd_ = -1;
}

TSerialPort& TSerialPort::operator=(TSerialPort&& other) noexcept {
    // Without this test a move onto itself would close the descriptor and lose it.
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = other.fd_;
        reason_ = std::move(other.reason_);
        other.fd_ = -1;
    }
    return *this;
}

TSerialPort::~TSerialPort() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool TSerialPort::IsOpen() const {
    return fd_ >= 0;
}

// poll does the waiting, as the descriptor stays non-blocking. An interrupted wait counts as
// Timeout, so that result can come before timeoutMs has passed; a negative timeoutMs waits without
// limit. `size` must be above 0, since a read of 0 bytes looks like a hang-up.
TPortRead TSerialPort::Read(char* buffer, size_t size, size_t& count, int timeoutMs) {
    count = 0;
    pollfd ready{fd_, POLLIN, 0};
    const int polled = poll(&ready, 1, timeoutMs);
    if (polled == 0 || (polled < 0 && errno == EINTR)) {
        return TPortRead::Timeout;
    }
    for (;;) {
        const ssize_t got = read(fd_, buffer, size);
        if (got > 0) {
            count = static_cast<size_t>(got);
            return TPortRead::Data;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            // Bytes still buffered at a hang-up are returned as Data first; HungUp follows once
            // nothing is left to read.
            return (ready.revents & POLLHUP) != 0 ? TPortRead::HungUp : TPortRead::Timeout;
        }
        // A terminal whose other side is gone reads as its end (0) or as EIO.
        if (got == 0 || errno == EIO) {
            return TPortRead::HungUp;
        }
        reason_ = std::strerror(errno);
        return TPortRead::Failed;
    }
}
