#pragma once

// Runs a program as the unprivileged user "nobody" when the tests run as root (as in CI), so that file
// permissions hold for it and a fault cannot reach what only root may change (/dev); as this user otherwise.
// POSIX only.

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"

inline constexpr uid_t NobodyId = 65534;

// Runs `program` with `args`, as "nobody" when `unprivileged` and this process is root, with its standard
// output going to the file `stdoutFile` (opened as a shell's ">" would) or, when that is "", collected. The
// exit status is -1 when the child could not become "nobody" or did not exit normally.
inline TProcessResult RunChild(const std::string& program, const std::vector<std::string>& args,
                               bool unprivileged, const std::string& stdoutFile = "") {
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        if (stdoutFile.empty()) {
            dup2(outPipe[1], 1);
        } else {
            const int fd = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0) {
                _exit(126);
            }
            dup2(fd, 1);
            close(fd);
        }
        dup2(errPipe[1], 2);
        for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0)) {
            _exit(126);
        }
        ExecChild(program, args);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    TProcessResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(outPipe[0], buffer, sizeof buffer)) > 0;) {
        result.Out.append(buffer, static_cast<size_t>(n));
    }
    for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) {
        result.Err.append(buffer, static_cast<size_t>(n));
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.ExitCode = WIFEXITED(status) && WEXITSTATUS(status) != 126 ? WEXITSTATUS(status) : -1;
    return result;
}
