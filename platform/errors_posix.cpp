// Failure reasons on POSIX systems: errno and strerror.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform_errors.h"

namespace {

std::string ReasonOf(int code) {
    return std::strerror(code);
}

} // namespace

TSystemError LastSystemError() {
    // Copied first, because building the text may itself change errno.
    const int code = errno;
    return {code == 0 ? std::string() : ReasonOf(code), code == EPIPE};
}

std::string ReadFailureReason(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return ReasonOf(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return ReasonOf(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return "Not a regular file";
    }
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the file's place since stat.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return ReasonOf(errno);
    }
    char byte = 0;
    const ssize_t count = read(fd, &byte, 1);
    // Kept before close can overwrite it; it counts only when read failed. An empty file reads 0
    // bytes, which is no failure.
    const int code = errno;
    close(fd);
    return count < 0 ? ReasonOf(code) : std::string();
}
