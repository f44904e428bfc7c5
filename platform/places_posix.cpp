// Places and the process's surroundings on POSIX systems.
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "platform_files.h"
#include "platform_places.h"

namespace {

// A control group's memory limit, "max" or a number of bytes, in the file of the version 2 hierarchy.
std::optional<uint64_t> ControlGroupLimit(const std::string& file) {
    const auto text = ReadRegularFile(file);
    // Only text that starts with a digit counts, so "max" and an empty or unreadable file all mean
    // no limit at this level.
    if (!text || text->empty() || (*text)[0] < '0' || (*text)[0] > '9') {
        return std::nullopt;
    }
    // The conversion stops at the line end after the digits.
    return std::strtoull(text->c_str(), nullptr, 10);
}

// The least memory limit of this process's control group and the groups above it (Linux, version 2).
std::optional<uint64_t> ControlGroupMemory() {
    const auto groups = ReadRegularFile("/proc/self/cgroup");
    if (!groups) {
        return std::nullopt;
    }
    // The version 2 entry starts with "0::" at the start of a line. Searching for it after a line
    // end keeps a line such as "10::/x" from matching by its tail.
    const size_t line = groups->starts_with("0::") ? 0 : groups->find("\n0::");
    if (line == std::string::npos) {
        return std::nullopt;
    }
    // For "0::/a/b" the path starts at 3, so the group is "/a/b". When the last line has no line
    // end, substr stops at the end of the text.
    const size_t start = groups->find("::", line) + 2;
    std::string group = groups->substr(start, groups->find('\n', start) - start);
    std::optional<uint64_t> least;
    for (;;) {
        // The file is read before the test for the top, so the top level's own limit counts too
        // when it has one. A level without a limit leaves the least value as it was.
        if (const auto limit = ControlGroupLimit("/sys/fs/cgroup" + group + "/memory.max")) {
            least = std::min(least.value_or(*limit), *limit);
        }
        if (group.empty() || group == "/") {
            return least;
        }
        // One step up: "/a/b" becomes "/a", then "", which ends the loop after its turn.
        group = group.substr(0, group.rfind('/'));
    }
}

} // namespace

std::string ExecutablePath() {
    std::string target(256, '\0');
    for (;;) {
        // readlink adds no terminator and cuts a long target without an error. A length equal to
        // the buffer's size may therefore be a cut one, and only a shorter one is taken as whole.
        const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0) {
            return "";
        }
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2); // the link may have been cut: read it again with more room
    }
    return target;
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    // FolderOf would turn an unknown path, "", into ".", the current folder. The test keeps it "".
    return path.find('/') == std::string::npos ? "" : FolderOf(path);
}

std::string UserConfigFolder() {
    // A relative $XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && configHome[0] == '/') {
        return configHome;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        // The entry belongs to the C library and a later lookup may overwrite it, so its folder
        // name is copied into the result straight away by JoinPath.
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] == '\0') {
        return "";
    }
    return JoinPath(home, ".config");
}

bool FolderWritable(const std::string& folder) {
    return access(folder.c_str(), W_OK) == 0;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    std::string path = folder;
    if (path.back() != '/') {
        path += '/';
    }
    return path.append(name);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // The folder of "/x" is "/", which a plain cut at the slash would leave empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsAbsolutePath(std::string_view path) {
    return path.starts_with('/');
}

std::string AbsolutePath(const std::string& path) {
    if (IsAbsolutePath(path)) {
        return path;
    }
    std::string folder(4096, '\0');
    // ERANGE means that the buffer is too small, so it is doubled. After another failure, such as
    // a current folder that was removed, the path goes back unchanged.
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) {
            return path;
        }
        folder.resize(folder.size() * 2);
    }
    // The buffer is longer than the name, so it is cut at the terminator that getcwd wrote.
    folder.resize(folder.find('\0'));
    if (path == "." || path.empty()) {
        return folder;
    }
    // In "/home/me", "./a.bas" gives "/home/me/a.bas". One leading "./" is dropped; ".." parts
    // stay as written.
    return JoinPath(folder, path.starts_with("./") ? path.substr(2) : path);
}

std::vector<std::string> ExpandWildcards(const std::string& pattern) {
    return {pattern};
}

unsigned ProcessorCount() {
    cpu_set_t set;
    // The affinity mask comes first because it can be smaller than the machine: a process bound to
    // 2 of 8 processors gets 2. The count of online processors serves when the mask cannot be
    // read.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

void PrepareStandardStreams() {
    // An ignored signal stays ignored across exec, so a program started from here inherits this
    // unless it is reset.
    std::signal(SIGPIPE, SIG_IGN);
    PrepareFileWrites();
}

void PrepareFileWrites() {
    std::signal(SIGXFSZ, SIG_IGN);
}

uint64_t MemoryForThisProcess() {
    uint64_t least = 0;
    // Zero in `least` means nothing is known yet, so a zero amount is skipped and the first real
    // one is taken as it is.
    const auto consider = [&least](uint64_t bytes) {
        if (bytes > 0) {
            least = least == 0 ? bytes : std::min(least, bytes);
        }
    };
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        consider(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize));
    }
    // The soft limits are the ones in force. With 8 GiB of memory, a 4 GiB address-space limit and
    // a 2 GiB group limit, the result is 2 GiB.
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            consider(static_cast<uint64_t>(limit.rlim_cur));
        }
    }
    if (const auto groupLimit = ControlGroupMemory()) {
        consider(*groupLimit);
    }
    return least;
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and starting at argv + 1 would put the start
    // of the range past its end.
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}
