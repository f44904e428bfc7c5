#pragma once

// Child processes: a command line the user wrote (a compiler, a device programmer), run through the system's
// shell, or a program of ours run directly with its arguments (the simulator). What a child prints goes to a
// log file, or to a pipe that this process reads as it arrives. A child and everything it starts form one
// group that ends as a whole, and ends when the child ends (Wait saw it end, or Kill): nothing a child
// started outlives it, whether it ran in the background or left the group. On POSIX the group is the child's
// process group, and on Linux this process is also the subreaper of its children's descendants, so that one
// that left the group (setsid, a double fork) comes back to it when its parent ends and is ended with the
// child that started it (each child's descendants carry a mark in their environment). On Windows the group is
// a job object that the system ends when its last handle closes, so that even a runner ended outright (Task
// Manager, TerminateProcess) takes its children with it; this process stays outside the job. POSIX and Win32
// implementations, chosen at build time.
//
// Children start with standard input empty (/dev/null, NUL), or holding a few bytes of ours and then ending:
// a tool that asks a question gets no answer rather than waiting for one. They do not receive the console's
// Ctrl-C themselves; whoever started them ends them (Kill). Several children may run at once, started from
// several threads; one child's pipes and files never reach another child.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Where a child runs and where its output goes.
struct TChildSetup {
    std::string Folder;         // its working folder; "" for this process's
    std::string LogPath;        // standard output and standard error go to this file, which is created or
                                // emptied first; "" for none (see CaptureOutput)
    bool CaptureOutput = false; // standard output to a pipe read with ReadOutput; standard error then goes to
                                // LogPath (or nowhere when there is none)
    bool ErrorsWithOutput = false; // with CaptureOutput: standard error into the same pipe (no LogPath), so
                                   // that the reader sees both streams as the child wrote them
    std::string Input; // what the child reads on its standard input before its end (at most 64 KB,
                       // so that it fits the pipe at once); "" for an empty input
    // Variables set in the child's environment alone (this process's stays as it is): each replaces one of
    // that name the child would inherit; an empty value removes it.
    std::vector<std::pair<std::string, std::string>> Environment;
};

// What a ReadOutput call found.
enum class TChildRead {
    Data,    // one or more bytes
    End,     // the child (and all that holds its output open) closed its standard output
    Timeout, // nothing arrived within the time given
};

// One child process. Move-only; the destructor ends a child that still runs (and all it started) and waits
// for it.
class TChildProcess {
public:
    // `commandLine` as the system's shell reads it: `/bin/sh -c` on POSIX, `cmd.exe /d /s /v:off /c` on
    // Windows (cmd.exe from the system folder, never one found in the working folder).
    static TChildProcess StartShell(const std::string& commandLine, const TChildSetup& setup);
    // `program` with `arguments`, without a shell: a path, or a name found on PATH (on Windows also with
    // ".exe" added).
    static TChildProcess Start(const std::string& program, const std::vector<std::string>& arguments,
                               const TChildSetup& setup);

    TChildProcess() = default;
    TChildProcess(TChildProcess&& other) noexcept;
    TChildProcess& operator=(TChildProcess&& other) noexcept;
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();

    // Whether the child started; when not, Reason() says why in the system's words.
    bool Started() const;
    const std::string& Reason() const { return reason_; }

    // Reads what the child wrote to its standard output (with CaptureOutput), waiting up to `timeoutMs`
    // milliseconds for something to arrive. `count` receives how many bytes on Data.
    TChildRead ReadOutput(char* buffer, size_t size, size_t& count, int timeoutMs);

    // Waits up to `timeoutMs` milliseconds (negative: as long as it takes) for the child to end; true when it
    // has ended, and then everything it started has been ended too.
    bool Wait(int timeoutMs);
    // How the child ended, once Wait said it has: its exit status, or -1 when a signal ended it.
    int ExitCode() const { return exitCode_; }
    // "exit status 3", "ended by signal 9", for messages.
    std::string HowItEnded() const;

    // Ends the child and every process it started, at once, and waits for the child.
    void Kill();

private:
#ifdef _WIN32
    static TChildProcess StartCommandLine(const std::wstring& application, const std::wstring& commandLine,
                                          const TChildSetup& setup);

    void* process_ = nullptr;
    void* job_ = nullptr;
    void* output_ = nullptr; // our end of its standard output pipe
#else
    void Reap();

    int pid_ = -1;
    int output_ = -1;
    int signal_ = 0;
    std::string tag_; // the mark its descendants carry in their environment
#endif
    bool ended_ = false;
    int exitCode_ = -1;
    std::string reason_;
};

// `text` quoted for the shell that StartShell runs, so that the shell hands it on as one argument, whatever
// it holds: in single quotes for /bin/sh; in double quotes for cmd.exe, with "%" kept from expanding.
// Returns "" when the text cannot be passed safely (on Windows: a double quote or a line end; neither can
// stand in a file name there), so that the caller refuses it.
std::string QuoteForShell(const std::string& text);

// Ends every process that this process's children left behind and that no TChildProcess holds (on Linux, the
// descendants handed to this process as their subreaper, whatever mark they carry); a run calls it when it
// ends, however it ends. Nothing to do on Windows, where each child's job ends what it started.
void EndLeftoverProcesses();
