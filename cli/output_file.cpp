#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.h"

TOutputFile::TOutputFile(std::string path)
    : path_(std::move(path)), name_(path_.empty() ? std::string("standard output") : path_) {}

TOutputFile::~TOutputFile() {
    if (fd_ >= 0 && !path_.empty()) {
        ::close(fd_);
    }
    if (!committed_ && !tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
    }
}

void TOutputFile::Fail() {
    throw TUserError("Unable to write to " + name_);
}

void TOutputFile::Open() {
    if (path_.empty()) {
        fd_ = STDOUT_FILENO;
        return;
    }
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // A device or a pipe (/dev/null, a FIFO) is written as it is: there is nothing to replace.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            Fail();
        }
        direct_ = true;
        return;
    }
    std::string pattern = path_ + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        Fail();
    }
    tempPath_ = pattern;
    // mkstemp makes the file private; give it the permissions an ordinary new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

void TOutputFile::Write(std::string_view bytes) {
    if (fd_ < 0) {
        Open();
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void TOutputFile::Commit() {
    if (fd_ < 0) {
        Open();
    }
    if (path_.empty()) {
        committed_ = true;
        return;
    }
    if (direct_) {
        committed_ = true;
        if (::close(fd_) != 0) {
            fd_ = -1;
            Fail();
        }
        fd_ = -1;
        return;
    }
    const bool ok = ::fsync(fd_) == 0 && ::close(fd_) == 0;
    fd_ = -1;
    if (!ok || std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        Fail();
    }
    committed_ = true;
}
