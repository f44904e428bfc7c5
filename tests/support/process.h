/*
 * Runs a child process on POSIX with its standard streams on pipes and returns its output and exit
 * code. The parent sends the input, closes that pipe, polls both outputs until they end and only
 * then waits for the child. It defines the same names as child_process.h, so a source file can
 * include only one of the two.
 */
#pragma once

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What a finished child process left behind.
struct TProcessResult {
    int ExitCode = -1; // -1 when it did not exit normally
    std::string Out;
    std::string Err;
};

// Runs `program` with `args`, feeding it `input` on standard input, and collects both output streams.
inline TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& input = {}) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        return {};
    }
    const pid_t pid = fork();
    // The child moves its pipe ends onto 0, 1 and 2, drops the originals and turns into the
    // program. If execv returns, the start failed and the status is 127.
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent gives up the child's ends; holding outPipe[1] or errPipe[1] would keep read from
    // ever reporting the end.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (!input.empty()) {
        const ssize_t written = write(inPipe[1], input.data(), input.size());
        static_cast<void>(written);
    }
    close(inPipe[1]);

    TProcessResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            // A signal that interrupts the wait is no failure, so the loop polls again.
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                } else {
                    // Zero bytes or an error finishes this stream, and -1 makes poll pass over it
                    // while the other goes on.
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
