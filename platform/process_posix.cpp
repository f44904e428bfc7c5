// Child processes on POSIX systems: posix_spawn into a process group of their own; on Linux this process is
// the subreaper of their descendants, and /proc tells which of those each child started.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "platform_process.h"

extern char** environ;

namespace {

// The environment variable that marks a child's descendants as its own: "<this process>.<child number>".
constexpr std::string_view TagVariable = "CG_CHILD_TAG=";

// The children started and not yet reaped: their handles wait for them, a sweep leaves them alone. A child is
// started and entered while the lock is held, so that no sweep sees it unentered.
std::mutex children;
std::set<pid_t> liveChildren;
std::atomic<unsigned> childNumber{0};

// This process's environment for a child: the variables in `changes` replace any of their names (an empty
// value removes one), and the child's mark replaces any inherited one.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& changes,
                                          const std::string& tag) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        const bool replaced = text.starts_with(TagVariable) ||
                              std::any_of(changes.begin(), changes.end(),
                                          [&](const auto& change) { return change.first == name; });
        if (!replaced) {
            entries.emplace_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            entries.push_back(name + "=" + value);
        }
    }
    entries.push_back(std::string(TagVariable) + tag);
    return entries;
}

#ifdef __linux__

void BecomeSubreaper() {
    static std::once_flag once;
    std::call_once(once, [] { prctl(PR_SET_CHILD_SUBREAPER, 1); });
}

// The text of a file under /proc, or as much of it as could be read: the process may end meanwhile.
std::string ReadProcFile(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(fd);
    return text;
}

// A process of which this process is the parent, with no handle to wait for it.
struct TStray {
    pid_t Pid;
    bool Zombie;
};

// The numbers in a /proc list ("12 345 "), or nothing when it cannot be read.
bool ReadNumbers(const std::string& path, std::vector<pid_t>& numbers) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    close(fd);
    const std::string text = ReadProcFile(path);
    for (const char* at = text.c_str(); *at != '\0';) {
        char* end = nullptr;
        const long number = std::strtol(at, &end, 10);
        if (end == at) {
            break;
        }
        numbers.push_back(static_cast<pid_t>(number));
        at = end;
    }
    return true;
}

// This process's children: from each of its threads' lists of children where the system keeps them, else
// from every process's parent.
std::vector<pid_t> Children() {
    std::vector<pid_t> found;
    bool listed = false;
    if (DIR* tasks = opendir("/proc/self/task")) {
        listed = true;
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.' &&
                !ReadNumbers("/proc/self/task/" + std::string(entry->d_name) + "/children", found)) {
                listed = false;
            }
        }
        closedir(tasks);
    }
    if (listed) {
        return found;
    }
    found.clear();
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        // "PID (NAME) STATE PPID ...": the name may hold anything, so the fields after it are read from its
        // last parenthesis.
        const std::string stat = ReadProcFile("/proc/" + std::string(entry->d_name) + "/stat");
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 4 <= stat.size() &&
            std::strtol(stat.c_str() + close + 4, nullptr, 10) == self) {
            found.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(proc);
    return found;
}

// Every stray child, ended (a zombie) or not. Called with `children` held.
std::vector<TStray> StrayChildren() {
    std::vector<TStray> strays;
    for (const pid_t pid : Children()) {
        if (liveChildren.count(pid) > 0) {
            continue;
        }
        const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 'X';
        strays.push_back({pid, state == 'Z' || state == 'X'});
    }
    return strays;
}

bool CarriesTag(pid_t pid, const std::string& tag) {
    const std::string environment = ReadProcFile("/proc/" + std::to_string(pid) + "/environ");
    const std::string entry = std::string(TagVariable) + tag;
    for (size_t at = 0; at < environment.size();) {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        if (std::string_view(environment).substr(at, end - at) == entry) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// Ends the stray children that carry `tag` (all of them when it is null), with their process groups, and
// reaps them; what they started comes to this process when they end, and is ended in the next round.
void EndStrays(const std::string* tag) {
    const std::lock_guard<std::mutex> lock(children);
    for (int round = 0; round < 1000; ++round) {
        bool ended = false;
        for (const TStray& stray : StrayChildren()) {
            if (!stray.Zombie && tag != nullptr && !CarriesTag(stray.Pid, *tag)) {
                continue;
            }
            if (!stray.Zombie) {
                if (getpgid(stray.Pid) == stray.Pid && stray.Pid != getpgrp()) {
                    kill(-stray.Pid, SIGKILL);
                }
                kill(stray.Pid, SIGKILL);
            }
            while (waitpid(stray.Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            ended = true;
        }
        if (!ended) {
            return;
        }
    }
}

#else

void BecomeSubreaper() {}

void EndStrays(const std::string*) {}

#endif

// Opens `path` for the child's output (created or emptied), close-on-exec so that no other child inherits
// it; the spawn hands it to this child alone.
int OpenLog(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
}

} // namespace

TChildProcess TChildProcess::StartShell(const std::string& commandLine, const TChildSetup& setup) {
    return Start("/bin/sh", {"-c", commandLine}, setup);
}

TChildProcess TChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                                   const TChildSetup& setup) {
    TChildProcess child;
    const auto fail = [&](int code) {
        child.reason_ = std::strerror(code);
        return std::move(child);
    };
    int input = -1;
    if (setup.Input.empty()) {
        input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    } else {
        // The bytes fit the pipe whole (the header's limit), so they are written before the child starts.
        int inPipe[2] = {-1, -1};
        if (setup.Input.size() <= 65536 && pipe2(inPipe, O_CLOEXEC) == 0) {
            const ssize_t written = write(inPipe[1], setup.Input.data(), setup.Input.size());
            close(inPipe[1]);
            input = inPipe[0];
            if (written != static_cast<ssize_t>(setup.Input.size())) {
                close(input);
                return fail(EPIPE);
            }
        }
    }
    if (input < 0) {
        return fail(errno);
    }
    int log = -1;
    if (!setup.LogPath.empty()) {
        log = OpenLog(setup.LogPath);
        if (log < 0) {
            const int code = errno;
            close(input);
            child.reason_ = "Unable to write to " + setup.LogPath + ": " + std::strerror(code);
            return child;
        }
    }
    int outPipe[2] = {-1, -1};
    if (setup.CaptureOutput && pipe2(outPipe, O_CLOEXEC) != 0) {
        const int code = errno;
        close(input);
        if (log >= 0) {
            close(log);
        }
        return fail(code);
    }
    const int discard = log < 0 && setup.CaptureOutput && !setup.ErrorsWithOutput
                            ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                            : -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (setup.CaptureOutput) {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(
            &actions, setup.ErrorsWithOutput ? outPipe[1] : (log >= 0 ? log : discard), STDERR_FILENO);
    } else if (log >= 0) {
        posix_spawn_file_actions_adddup2(&actions, log, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
    }
    if (!setup.Folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, setup.Folder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the terminal's Ctrl-C does not reach it, and Kill ends all it started. Signals
    // that this process handles or blocks start out at their defaults in the child.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::string tag = std::to_string(getpid()) + "." + std::to_string(++childNumber);
    std::vector<std::string> environment = ChildEnvironment(setup.Environment, tag);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    BecomeSubreaper();
    pid_t pid = -1;
    int code = 0;
    {
        const std::lock_guard<std::mutex> lock(children);
        code = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
        if (code == 0) {
            liveChildren.insert(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    close(input);
    for (const int fd : {log, discard, outPipe[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (code != 0) {
        if (outPipe[0] >= 0) {
            close(outPipe[0]);
        }
        child.reason_ = code == ENOENT ? program + ": " + std::strerror(code) : std::strerror(code);
        return child;
    }
    child.pid_ = pid;
    child.output_ = outPipe[0];
    child.tag_ = tag;
    return child;
}

TChildProcess::TChildProcess(TChildProcess&& other) noexcept
    : pid_(other.pid_), output_(other.output_), signal_(other.signal_), tag_(std::move(other.tag_)),
      ended_(other.ended_), exitCode_(other.exitCode_), reason_(std::move(other.reason_)) {
    other.pid_ = -1;
    other.output_ = -1;
}

TChildProcess& TChildProcess::operator=(TChildProcess&& other) noexcept {
    if (this != &other) {
        this->~TChildProcess();
        pid_ = other.pid_;
        output_ = other.output_;
        signal_ = other.signal_;
        ended_ = other.ended_;
        exitCode_ = other.exitCode_;
        reason_ = std::move(other.reason_);
        tag_ = std::move(other.tag_);
        other.pid_ = -1;
        other.output_ = -1;
    }
    return *this;
}

TChildProcess::~TChildProcess() {
    if (pid_ > 0 && !ended_) {
        Kill();
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

bool TChildProcess::Started() const {
    return pid_ > 0;
}

TChildRead TChildProcess::ReadOutput(char* buffer, size_t size, size_t& count, int timeoutMs) {
    count = 0;
    if (output_ < 0) {
        return TChildRead::End;
    }
    pollfd ready{output_, POLLIN, 0};
    const int polled = poll(&ready, 1, timeoutMs);
    if (polled == 0 || (polled < 0 && errno == EINTR)) {
        return TChildRead::Timeout;
    }
    for (;;) {
        const ssize_t got = read(output_, buffer, size);
        if (got > 0) {
            count = static_cast<size_t>(got);
            return TChildRead::Data;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        close(output_);
        output_ = -1;
        return TChildRead::End;
    }
}

bool TChildProcess::Wait(int timeoutMs) {
    if (pid_ <= 0 || ended_) {
        return true;
    }
    // The child is seen to end without being reaped: until it is, its number (and its group's) cannot go to
    // another process, so what it left behind can be ended safely first. waitid has no time limit: look a
    // few times a millisecond apart, then less often.
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0;; ++round) {
        siginfo_t info{};
        const int options = WEXITED | WNOWAIT | (timeoutMs < 0 ? 0 : WNOHANG);
        const int done = waitid(P_PID, static_cast<id_t>(pid_), &info, options);
        if (done == 0 && info.si_pid == pid_) {
            Reap();
            return true;
        }
        if (done < 0 && errno != EINTR) {
            ended_ = true; // not ours to wait for any more
            const std::lock_guard<std::mutex> lock(children);
            liveChildren.erase(pid_);
            return true;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (timeoutMs >= 0 && waited >= std::chrono::milliseconds(timeoutMs)) {
            return false;
        }
        if (timeoutMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(round < 20 ? 1 : 10));
        }
    }
}

// The child has ended and is not yet reaped: its group and its marked descendants go, then it is reaped.
void TChildProcess::Reap() {
    kill(-pid_, SIGKILL);
    EndStrays(&tag_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    {
        const std::lock_guard<std::mutex> lock(children);
        liveChildren.erase(pid_);
    }
    ended_ = true;
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else {
        exitCode_ = -1;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
}

std::string TChildProcess::HowItEnded() const {
    if (exitCode_ >= 0) {
        return "exit status " + std::to_string(exitCode_);
    }
    return "ended by signal " + std::to_string(signal_) + " (" + strsignal(signal_) + ")";
}

void TChildProcess::Kill() {
    if (pid_ <= 0 || ended_) {
        return;
    }
    kill(-pid_, SIGKILL); // the whole group: the shell and what it started
    kill(pid_, SIGKILL);  // in case it left its group
    Wait(-1);
}

void EndLeftoverProcesses() {
    EndStrays(nullptr);
}

std::string QuoteForShell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''"; // end the quote, an escaped quote, quote again
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
