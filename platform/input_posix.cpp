// Streams read as they arrive, and interrupts, on POSIX.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform_input.h"

namespace {

volatile std::sig_atomic_t interruptRequested = 0;
bool watching = false;
struct sigaction previousInt {};
struct sigaction previousTerm {};
struct sigaction previousHup {};
bool hupWatched = false; // SIGHUP ignored when the watch began (nohup) stays ignored

extern "C" void OnInterrupt(int) {
    interruptRequested = 1;
}

bool IsCharacterDevice(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

// Whether the terminal on `fd` has been hung up.
bool HungUp(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLHUP) != 0;
}

} // namespace

TInputStream TInputStream::Open(const std::string& path) {
    TInputStream stream;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        stream.reason_ = std::strerror(errno);
        return stream;
    }
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        stream.reason_ = std::strerror(EISDIR);
        ::close(fd);
        return stream;
    }
    stream.fd_ = fd;
    // /dev/null and /dev/zero are character devices too, but they end (or never wait) by themselves.
    stream.device_ = S_ISCHR(status.st_mode) && isatty(fd) != 0;
    return stream;
}

TInputStream TInputStream::StandardInput() {
    TInputStream stream;
    stream.fd_ = STDIN_FILENO;
    stream.owned_ = false;
    stream.device_ = IsCharacterDevice(STDIN_FILENO) && isatty(STDIN_FILENO) != 0;
    return stream;
}

TInputStream::TInputStream(TInputStream&& other) noexcept
    : fd_(other.fd_), owned_(other.owned_), device_(other.device_), reason_(std::move(other.reason_)) {
    other.fd_ = -1;
}

TInputStream& TInputStream::operator=(TInputStream&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0 && owned_) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        owned_ = other.owned_;
        device_ = other.device_;
        reason_ = std::move(other.reason_);
        other.fd_ = -1;
    }
    return *this;
}

TInputStream::~TInputStream() {
    if (fd_ >= 0 && owned_) {
        ::close(fd_);
    }
}

bool TInputStream::IsOpen() const {
    return fd_ >= 0;
}

TReadStatus TInputStream::Read(char* buffer, size_t size, size_t& count) {
    count = 0;
    for (;;) {
        if (watching && interruptRequested != 0) {
            return TReadStatus::Interrupted;
        }
        const ssize_t got = ::read(fd_, buffer, size);
        if (got > 0) {
            count = static_cast<size_t>(got);
            return TReadStatus::Data;
        }
        if (got == 0) {
            // A terminal ends by itself only when its user types the end (Ctrl-D). One whose other end has
            // gone (a port unplugged, a pseudo-terminal closed) ends its reads too once the system has hung
            // it up, where a read a moment earlier failed with EIO: it is the same failure either way.
            if (device_ && HungUp(fd_)) {
                reason_ = std::strerror(EIO);
                return TReadStatus::Failed;
            }
            return TReadStatus::End;
        }
        if (errno != EINTR) {
            reason_ = std::strerror(errno);
            return TReadStatus::Failed;
        }
    }
}

TInterruptWatch::TInterruptWatch() {
    interruptRequested = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns EINTR
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGHUP, nullptr, &previousHup);
    hupWatched = previousHup.sa_handler != SIG_IGN;
    if (hupWatched) {
        sigaction(SIGHUP, &action, nullptr);
    }
    watching = true;
}

TInterruptWatch::~TInterruptWatch() {
    watching = false;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    if (hupWatched) {
        sigaction(SIGHUP, &previousHup, nullptr);
    }
}

bool TInterruptWatch::Requested() {
    return watching && interruptRequested != 0;
}
