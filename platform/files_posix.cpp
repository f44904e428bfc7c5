// The file layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform_files.h"
#include "platform_interrupt.h"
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

// The folder that `path` lies in, links and ".." resolved; "" when it cannot be resolved (it is missing).
std::string RealFolderOf(const std::string& path) {
    char* real = realpath(FolderOf(path).c_str(), nullptr);
    if (real == nullptr) {
        return "";
    }
    std::string folder = real;
    std::free(real);
    return folder;
}

bool IsSystemFolder(const std::string& realFolder) {
    for (const std::string_view root : {"/dev", "/proc"}) {
        if (realFolder.starts_with(root) &&
            (realFolder.size() == root.size() || realFolder[root.size()] == '/')) {
            return true;
        }
    }
    return false;
}

// Fails with the given reason, for a step that is refused before the system is asked.
bool Refuse(int code) {
    errno = code;
    return false;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name the folder takes, in bytes.
size_t NameLimit(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : 255;
}

// What the symbolic link at `path` points to, as a path (a relative target taken from the link's folder);
// nothing when `path` is no link or its target cannot be read.
std::optional<std::string> LinkTarget(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return std::nullopt;
    }
    std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
        return std::nullopt; // unreadable, or changed while it was read
    }
    target.resize(static_cast<size_t>(length));
    return target.front() == '/' ? target : JoinPath(FolderOf(path), target);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool InSystemFolder(const std::string& path) {
    return IsSystemFolder(RealFolderOf(path));
}

TOutputPlan PlanOutput(const std::string& path) {
    TOutputPlan plan;
    const auto refuse = [&plan](int code) {
        plan.Way = TOutputWay::Refused;
        plan.Reason = std::strerror(code);
        return plan;
    };
    if (path.empty()) {
        return refuse(ENOENT);
    }
    if (path.back() == '/') {
        return refuse(EISDIR); // a name ending in a slash names a folder
    }
    // A link that leads into /dev or /proc (/dev/stdout, /proc/self/fd/1) names whatever the process has
    // open there: it is written in place, as a shell's redirection would.
    bool throughSystem = InSystemFolder(path);
    std::string current = path;
    for (int hop = 0; hop < 40 && !throughSystem; ++hop) {
        const std::optional<std::string> next = LinkTarget(current);
        if (!next) {
            break;
        }
        current = *next;
        throughSystem = InSystemFolder(current);
    }

    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return refuse(EISDIR);
        }
        if (!S_ISREG(status.st_mode)) {
            plan.Way = TOutputWay::InPlace;
            plan.Target = path;
            plan.Device = true;
            return plan;
        }
        if (throughSystem) {
            if (access(path.c_str(), W_OK) != 0) {
                return refuse(errno);
            }
            plan.Way = TOutputWay::InPlace;
            plan.Target = path;
            return plan;
        }
        plan.Target = FollowLinks(path);
        if (access(plan.Target.c_str(), W_OK) != 0) {
            return refuse(errno);
        }
        plan.Way = TOutputWay::Replace;
        plan.Exists = true;
        return plan;
    }
    if (errno != ENOENT) {
        return refuse(errno); // a circle of links, no permission to look, a file used as a folder ...
    }
    // Missing (a link to a file not made yet names that file): it is made, but never in /dev or /proc.
    plan.Target = FollowLinks(path);
    if (throughSystem || InSystemFolder(plan.Target)) {
        return refuse(ENOENT);
    }
    const std::string folder = FolderOf(plan.Target);
    struct stat folderStatus {};
    if (stat(folder.c_str(), &folderStatus) != 0) {
        return refuse(errno);
    }
    if (!S_ISDIR(folderStatus.st_mode)) {
        return refuse(ENOTDIR);
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return refuse(errno); // the folder takes no new file
    }
    plan.Way = TOutputWay::Replace;
    return plan;
}

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            return std::nullopt; // a device or a FIFO: written twice, it loses nothing
        }
        return TFileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), ""};
    }
    if (errno != ENOENT) {
        return std::nullopt;
    }
    const std::string target = FollowLinks(path);
    const std::string name = BaseName(target);
    if (name.empty() || stat(FolderOf(target).c_str(), &status) != 0) {
        return std::nullopt;
    }
    return TFileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), name};
}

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
    // Without waiting: opening a FIFO to read it would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    if (!InSystemFolder(path)) {
        writer.fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } else {
        Refuse(EPERM);
    }
    return writer;
}

TFileWriter TFileWriter::Rewrite(const std::string& path) {
    TFileWriter writer;
    // A terminal written to must not become the process's controlling terminal.
    writer.fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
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
        // The owner first: changing it clears the set-user-ID and set-group-ID bits that the mode then
        // restores. Only root may give a file away; anyone may choose among their own groups.
        static_cast<void>(fchown(fd_, status.st_uid, status.st_gid) == 0 ||
                          fchown(fd_, static_cast<uid_t>(-1), status.st_gid) == 0);
        static_cast<void>(fchmod(fd_, status.st_mode & 07777));
    }
}

bool RenameOver(const std::string& from, const std::string& to) {
    if (InSystemFolder(from) || InSystemFolder(to)) {
        return Refuse(EPERM);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    SyncFolder(FolderOf(to));
    return true;
}

bool RenameToNewName(const std::string& from, const std::string& to) {
    if (InSystemFolder(from) || InSystemFolder(to)) {
        return Refuse(EPERM);
    }
    // A second name that cannot take the place of a file, then the first one goes; where the file system
    // has no links (FAT), a rename once the name is seen to be free.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        struct stat status {};
        if (lstat(to.c_str(), &status) == 0) {
            return Refuse(EEXIST);
        }
        return RenameOver(from, to);
    }
    unlink(from.c_str());
    SyncFolder(FolderOf(to));
    return true;
}

bool RemoveFile(const std::string& path) {
    if (InSystemFolder(path)) {
        return Refuse(EPERM);
    }
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Each folder on the way is made in turn, so that each is looked at before it is made: none in /dev.
bool MakeFolders(const std::string& path) {
    struct stat status {};
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        if (!folder.empty() && folder.back() != '/' && stat(folder.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                return false;
            }
            if (InSystemFolder(folder)) {
                return Refuse(EPERM);
            }
            if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
                return false;
            }
        } else if (!folder.empty() && folder.back() != '/' && !S_ISDIR(status.st_mode)) {
            return Refuse(ENOTDIR);
        }
        if (at == std::string::npos) {
            break;
        }
    }
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    return S_ISDIR(status.st_mode) || Refuse(ENOTDIR);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    closedir(entries);
    return names;
}

std::string TemporaryPathBeside(const std::string& path) {
    static unsigned counter = 0;
    const std::string suffix = ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const std::string baseName = BaseName(path);
    return path.substr(0, path.size() - baseName.size()) +
           NameWithSuffix(baseName, suffix, NameLimit(FolderOf(path)), false);
}

// A process id that names no process (ESRCH) has ended; one that names a process of another user (EPERM) has
// not, and neither has one that this process cannot ask about.
void RemoveStaleTemporaries(const std::string& path) {
    const std::string baseName = BaseName(path);
    const std::string folder = FolderOf(path);
    if (baseName.empty() || InSystemFolder(path)) {
        return;
    }
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) {
        return;
    }
    const size_t limit = NameLimit(folder);
    const auto self = static_cast<uint64_t>(getpid());
    while (const dirent* entry = readdir(entries)) {
        const auto owner = TemporaryOwner(entry->d_name, baseName, limit);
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
        const std::optional<std::string> next = LinkTarget(current);
        if (!next) {
            return current;
        }
        current = *next;
    }
    return path;
}

// --- Locks on names ------------------------------------------------------------------------------------

TNameLock TNameLock::Take(const std::string& path, const std::function<void()>& waiting) {
    TNameLock lock;
    const std::string target = FollowLinks(path);
    const std::string folder = FolderOf(target);
    const std::string baseName = BaseName(target);
    if (baseName.empty() || InSystemFolder(target)) {
        return lock;
    }
    const std::string lockPath = target.substr(0, target.size() - baseName.size()) +
                                 NameWithSuffix(baseName, ".lock", NameLimit(folder), false);
    bool waited = false;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Read-only is enough for flock, so a lock file that another user made still serves.
        int fd = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
        if (fd < 0) {
            return lock; // no lock can be made here
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) {
                close(fd);
                return lock;
            }
            if (!waited && waiting) {
                waiting();
            }
            waited = true;
            int locked = -1;
            while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (locked != 0) {
                close(fd);
                return lock;
            }
        }
        // The run before may have removed the file it held: only the file the name names now is the lock.
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && lstat(lockPath.c_str(), &named) == 0 && SameFile(held, named)) {
            lock.fd_ = fd;
            lock.path_ = lockPath;
            lock.made_ = S_ISREG(held.st_mode) && held.st_size == 0;
            if (lock.made_) {
                RemoveLockOnInterrupt(lockPath); // Ctrl-C leaves no lock file behind
            }
            return lock;
        }
        close(fd);
    }
    return lock;
}

TNameLock::TNameLock(TNameLock&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), made_(other.made_) {
    other.fd_ = -1;
}

TNameLock& TNameLock::operator=(TNameLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        made_ = other.made_;
        other.fd_ = -1;
    }
    return *this;
}

TNameLock::~TNameLock() {
    Release();
}

bool TNameLock::Held() const {
    return fd_ >= 0;
}

// The file goes while the lock is still held, so a run waiting on it finds it gone and makes a new one.
void TNameLock::Release() {
    if (fd_ < 0) {
        return;
    }
    if (made_) {
        unlink(path_.c_str());
        ForgetLockOnInterrupt();
    }
    close(fd_);
    fd_ = -1;
}

// --- Scratch files ---------------------------------------------------------------------------------------

TScratchFile TScratchFile::Open() {
    TScratchFile file;
    const char* folder = std::getenv("TMPDIR");
    std::string base = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
    if (InSystemFolder(JoinPath(base, "scratch"))) {
        base = "/tmp"; // nothing is made in /dev, not even there (TMPDIR=/dev/shm)
    }
    // A file with no name at all where the system has them; else one whose name goes at once.
    file.fd_ = open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file.fd_ < 0) {
        std::string name = JoinPath(base, "comparison-gen-XXXXXX");
        file.fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (file.fd_ >= 0) {
            unlink(name.c_str());
        }
    }
    return file;
}

TScratchFile::TScratchFile(TScratchFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), readAt_(other.readAt_) {
    other.fd_ = -1;
}

TScratchFile& TScratchFile::operator=(TScratchFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        size_ = other.size_;
        readAt_ = other.readAt_;
        other.fd_ = -1;
    }
    return *this;
}

TScratchFile::~TScratchFile() {
    Close();
}

void TScratchFile::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool TScratchFile::IsOpen() const {
    return fd_ >= 0;
}

bool TScratchFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
        if (count > 0) {
            bytes.remove_prefix(static_cast<size_t>(count));
            size_ += static_cast<uint64_t>(count);
        } else if (count == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool TScratchFile::Rewind() {
    readAt_ = 0;
    return fd_ >= 0;
}

size_t TScratchFile::Read(char* buffer, size_t size) {
    for (;;) {
        const ssize_t count = pread(fd_, buffer, size, static_cast<off_t>(readAt_));
        if (count >= 0) {
            readAt_ += static_cast<uint64_t>(count);
            return static_cast<size_t>(count);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}
