// Child processes on POSIX systems: posix_spawn into a process group of their own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform_process.h"

extern char** environ;

namespace {

// Opens `path` for the child's output (created or emptied), close-on-exec so that no other child inherits
// it; the spawn hands it to this child alone.
int OpenLog(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
}

// This process's environment with `changes` applied, as "NAME=value" strings: built for the child alone, so
// that children started at once from several threads never see each other's values.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& change : changes) {
            replaced = replaced || change.first == name;
        }
        if (!replaced) {
            entries.emplace_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            entries.push_back(name + "=" + value);
        }
    }
    return entries;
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
    const int discard = log < 0 && setup.CaptureOutput ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (setup.CaptureOutput) {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, log >= 0 ? log : discard, STDERR_FILENO);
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
    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (!setup.Environment.empty()) {
        environment = ChildEnvironment(setup.Environment);
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
    }
    pid_t pid = -1;
    const int code = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(),
                                  envp.empty() ? environ : envp.data());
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
    return child;
}

TChildProcess::TChildProcess(TChildProcess&& other) noexcept
    : pid_(other.pid_), output_(other.output_), signal_(other.signal_), ended_(other.ended_),
      exitCode_(other.exitCode_), reason_(std::move(other.reason_)) {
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
    // waitpid has no time limit: look a few times a millisecond apart, then less often.
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0;; ++round) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (done == pid_) {
            ended_ = true;
            if (WIFEXITED(status)) {
                exitCode_ = WEXITSTATUS(status);
            } else {
                exitCode_ = -1;
                signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            }
            return true;
        }
        if (done < 0 && errno != EINTR) {
            ended_ = true; // not ours to wait for any more
            return true;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (timeoutMs >= 0 && waited >= std::chrono::milliseconds(timeoutMs)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round < 20 ? 1 : 10));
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
