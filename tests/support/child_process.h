/*
 * Starts a program with its three standard streams on pipes, feeds it input, reads both outputs
 * until they end, then reaps the child and reports its exit code. Windows gives the input writer
 * and the error reader their own threads, while POSIX watches both outputs from one poll loop. On
 * both, the parent must close its copies of the child's pipe ends, since a stream ends only when
 * the last write end is gone.
 */
#pragma once

// Runs a program as a child process and collects what it wrote, on POSIX systems and on Windows.

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

// What a finished child process left behind.
struct TProcessResult {
    int ExitCode = -1; // -1 when it did not exit normally
    std::string Out;
    std::string Err;
};

#ifdef _WIN32

// The first conversion call only measures and the second fills the buffer. The size is passed
// explicitly, so no terminator is counted, and empty text gives length 0 and an empty string.
inline std::wstring WideForProcess(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument quoted so that the child's command-line parser gives it back unchanged.
inline void AppendQuotedArgument(std::wstring& line, const std::wstring& argument) {
    // An empty argument needs quotes too, or it would vanish from the command line. One such as
    // C:\dir\x has no blank or quote and goes in as it is.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Counts the backslashes still held back, because how many to write depends on the character
    // after them. For a\"b one is pending at the quote, so 1 * 2 + 1 = 3 are written before it.
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped; elsewhere they stand as they are.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// Reads until ReadFile fails, as it does once every write end is closed and the pipe is empty. The
// sink must outlive the call, which matters when it runs on a thread.
inline void DrainPipe(HANDLE pipe, std::string* sink) {
    char buffer[65536];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        sink->append(buffer, count);
    }
}

// Runs `program` with `args`, feeding it `input` on standard input, and collects both output streams.
inline TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& input = {}) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0) ||
        !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        return {};
    }
    // All six handles were created inheritable. The parent's three ends are taken back here, or
    // the child would hold a write end of its own input and never see it end.
    for (HANDLE own : {inWrite, outRead, errRead}) {
        SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
    }
    std::wstring line;
    AppendQuotedArgument(line, WideForProcess(program));
    for (const auto& arg : args) {
        line += L' ';
        AppendQuotedArgument(line, WideForProcess(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, so it gets the mutable buffer. The program is
    // also passed by itself, so it isn't searched for along PATH.
    const bool started = CreateProcessW(WideForProcess(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
    // Closed whether or not the start succeeded. If the parent kept outWrite or errWrite, the
    // drains below would never finish.
    for (HANDLE child : {inRead, outWrite, errWrite}) {
        CloseHandle(child);
    }
    TProcessResult result;
    if (!started) {
        for (HANDLE own : {inWrite, outRead, errRead}) {
            CloseHandle(own);
        }
        return result;
    }
    // All three streams move at once, so a child that fills one pipe isn't left stuck while the
    // parent waits on another. The threads touch separate members of the result and are joined
    // before it is returned.
    std::thread errReader(DrainPipe, errRead, &result.Err);
    std::thread inWriter([inWrite, &input] {
        DWORD written = 0;
        if (!input.empty()) {
            WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
        }
        // Closing the write end is what tells the child its input is over, even when there was
        // none to send.
        CloseHandle(inWrite);
    });
    DrainPipe(outRead, &result.Out);
    errReader.join();
    inWriter.join();
    CloseHandle(outRead);
    CloseHandle(errRead);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // The code is unsigned, so large values turn negative: 0xC0000005 becomes -1073741819.
    result.ExitCode = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return result;
}

#else

// In a child just forked: becomes `program` run with `args`. A program that cannot be started ends the child
// with status 127, as a shell's would.
[[noreturn]] inline void ExecChild(const std::string& program, const std::vector<std::string>& args) {
    // The pointers borrow from the caller's strings, which stay alive because this function never
    // returns. The program itself is argument zero.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, which would otherwise run or be flushed twice.
    _exit(127);
}

// Runs `program` with `args`, feeding it `input` on standard input, and collects both output streams.
inline TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& input = {}) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The duplicates on 0, 1 and 2 remain. A leftover inPipe[1] here would keep the child's
        // own input from ever ending.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        ExecChild(program, args);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (!input.empty()) {
        const ssize_t written = write(inPipe[1], input.data(), input.size());
        static_cast<void>(written);
    }
    close(inPipe[1]);

    TProcessResult result;
    // The index ties each descriptor to its sink: 0 is standard output, 1 is standard error.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up is handled by reading as well, because data may still be in the pipe; the
            // stream counts as finished only when read returns 0 or fails.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                } else {
                    close(fds[i].fd);
                    // poll skips negative descriptors, so a finished stream no longer wakes the
                    // loop.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3, while death by a signal gives -1.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

#endif
