// The file layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform_files.h"
#include "platform_places.h"
#include "temporary_names.h"

namespace {

// Makes a rename or a new file in the folder durable; a folder that cannot be synced costs nothing but that.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(fsync(fd));
        close(fd);
    }
}

} // namespace

TPathKind PathKind(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // A dangling link or a path we may not look at still names something that must not be replaced.
        return lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR)
                   ? TPathKind::Other
                   : TPathKind::Missing;
    }
    if (S_ISREG(status.st_mode)) {
        return TPathKind::File;
    }
    return S_ISDIR(status.st_mode) ? TPathKind::Folder : TPathKind::Other;
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> bytes;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.emplace();
        char buffer[65536];
        for (;;) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count > 0) {
                bytes->append(buffer, static_cast<size_t>(count));
            } else if (count == 0) {
                break;
            } else if (errno != EINTR) {
                bytes.reset();
                break;
            }
        }
    }
    close(fd);
    return bytes;
}

bool FileWritable(const std::string& path) {
    return access(path.c_str(), W_OK) == 0;
}

TFileWriter TFileWriter::CreateNew(const std::string& path) {
    TFileWriter writer;
    writer.fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return writer;
}

TFileWriter TFileWriter::Rewrite(const std::string& path) {
    TFileWriter writer;
    writer.fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat status {};
    if (writer.fd_ >= 0 && fstat(writer.fd_, &status) == 0 && S_ISREG(status.st_mode) &&
        ftruncate(writer.fd_, 0) != 0) {
        writer.Close();
    }
    return writer;
}

TFileWriter TFileWriter::StandardOutput() {
    TFileWriter writer;
    writer.fd_ = STDOUT_FILENO;
    writer.owned_ = false;
    return writer;
}

TFileWriter::TFileWriter(TFileWriter&& other) noexcept : fd_(other.fd_), owned_(other.owned_) {
    other.fd_ = -1;
}

TFileWriter& TFileWriter::operator=(TFileWriter&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        owned_ = other.owned_;
        other.fd_ = -1;
    }
    return *this;
}

TFileWriter::~TFileWriter() {
    Close();
}

bool TFileWriter::IsOpen() const {
    return fd_ >= 0;
}

bool TFileWriter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(fd_, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool TFileWriter::Sync() {
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
        return false;
    }
    return !S_ISREG(status.st_mode) || fsync(fd_) == 0;
}

bool TFileWriter::Close() {
    if (fd_ < 0) {
        return true;
    }
    const bool closed = !owned_ || close(fd_) == 0;
    fd_ = -1;
    return closed;
}

void TFileWriter::CopyPermissionsOf(const std::string& path) {
    struct stat status {};
    if (fd_ >= 0 && stat(path.c_str(), &status) == 0) {
        static_cast<void>(fchmod(fd_, status.st_mode & 07777));
    }
}

bool RenameOver(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    SyncFolder(FolderOf(to));
    return true;
}

bool RemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool MakeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

std::string TemporaryPathBeside(const std::string& path) {
    static unsigned counter = 0;
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A process id that names no process (ESRCH) has ended; one that names a process of another user (EPERM) has
// not, and neither has one that this process cannot ask about.
void RemoveStaleTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string baseName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = FolderOf(path);
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) {
        return;
    }
    const auto self = static_cast<uint64_t>(getpid());
    while (const dirent* entry = readdir(entries)) {
        const auto owner = TemporaryOwner(entry->d_name, baseName);
        if (!owner || *owner == self || *owner > static_cast<uint64_t>(INT32_MAX)) {
            continue;
        }
        if (kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH) {
            continue;
        }
        const std::string temporary = JoinPath(folder, entry->d_name);
        struct stat status {};
        if (lstat(temporary.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            unlink(temporary.c_str());
        }
    }
    closedir(entries);
}

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) { // the system's own limit on a chain of links
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
            return current; // unreadable, or changed while it was read
        }
        target.resize(static_cast<size_t>(length));
        current = target.front() == '/' ? target : JoinPath(FolderOf(current), target);
    }
    return path;
}
