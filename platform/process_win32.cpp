// Child processes on Windows: CreateProcessW inside a job object that ends with the child, and that the
// system ends when its handle closes, however this process ends.
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform_errors.h"
#include "platform_process.h"
#include "wide_text.h"

namespace {

// Handles are made inheritable only while one child is being created, so that a child started at the same
// time from another thread never inherits this one's pipe or log (which would keep them open).
std::mutex creating;

// One argument quoted so that the child's command-line parser gives it back unchanged.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring SystemFolderFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    std::wstring path =
        length > 0 && length < MAX_PATH ? std::wstring(folder, length) : L"C:\\Windows\\System32";
    return path + L"\\" + name;
}

// The program's full path: as given when it names a folder or a drive, else found on PATH (".exe" added).
std::wstring FindProgram(const std::wstring& program) {
    if (program.find_first_of(L"\\/:") != std::wstring::npos) {
        return program;
    }
    wchar_t found[MAX_PATH];
    const DWORD length = SearchPathW(nullptr, program.c_str(), L".exe", MAX_PATH, found, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(found, length) : program;
}

// This process's environment with `changes` applied, as a block for CreateProcessW ("NAME=value" strings,
// each ending in a null, and a null after the last): built for the child alone. Names match without regard
// to case, as Windows takes them.
std::wstring ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::wstring> names;
    for (const auto& change : changes) {
        names.push_back(WideFromUtf8(change.first));
    }
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // "=C:=C:\\folder": a name may begin with "=".
        const std::wstring_view name = text.substr(0, text.find(L'=', 1));
        bool replaced = false;
        for (const auto& change : names) {
            replaced =
                replaced || CompareStringOrdinal(change.data(), static_cast<int>(change.size()), name.data(),
                                                 static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
        }
        if (!replaced) {
            block.append(text);
            block += L'\0';
        }
    }
    if (strings != nullptr) {
        FreeEnvironmentStringsW(strings);
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        if (!changes[i].second.empty()) {
            block += names[i] + L"=" + WideFromUtf8(changes[i].second);
            block += L'\0';
        }
    }
    block += L'\0';
    return block;
}

HANDLE AsHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}

} // namespace

TChildProcess TChildProcess::StartShell(const std::string& commandLine, const TChildSetup& setup) {
    const std::wstring shell = SystemFolderFile(L"cmd.exe");
    // /s: everything between the first and the last quote is the command, as written.
    return StartCommandLine(shell, L"cmd.exe /d /s /v:off /c \"" + WideFromUtf8(commandLine) + L"\"", setup);
}

TChildProcess TChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                                   const TChildSetup& setup) {
    const std::wstring path = FindProgram(WideFromUtf8(program));
    std::wstring line;
    AppendArgument(line, path);
    for (const auto& argument : arguments) {
        line += L' ';
        AppendArgument(line, WideFromUtf8(argument));
    }
    return StartCommandLine(path, line, setup);
}

TChildProcess TChildProcess::StartCommandLine(const std::wstring& application,
                                              const std::wstring& commandLine, const TChildSetup& setup) {
    TChildProcess child;
    const auto failed = [&](std::string reason) {
        child.reason_ = std::move(reason);
        return std::move(child);
    };
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    HANDLE input = INVALID_HANDLE_VALUE;
    if (setup.Input.empty()) {
        input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                            OPEN_EXISTING, 0, nullptr);
    } else {
        // The bytes fit the pipe whole (the header's limit), so they are written before the child starts.
        HANDLE inWrite = nullptr;
        if (setup.Input.size() <= 65536 && CreatePipe(&input, &inWrite, &security, 65536)) {
            DWORD written = 0;
            const BOOL wrote = WriteFile(inWrite, setup.Input.data(), static_cast<DWORD>(setup.Input.size()),
                                         &written, nullptr);
            CloseHandle(inWrite);
            if (!wrote || written != setup.Input.size()) {
                CloseHandle(input);
                return failed(LastSystemError().Reason);
            }
        }
    }
    if (input == INVALID_HANDLE_VALUE || input == nullptr) {
        return failed(LastSystemError().Reason);
    }
    HANDLE log = INVALID_HANDLE_VALUE;
    if (!setup.LogPath.empty()) {
        log = CreateFileW(WideFromUtf8(setup.LogPath).c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log == INVALID_HANDLE_VALUE) {
            const std::string reason = LastSystemError().Reason;
            CloseHandle(input);
            return failed("Unable to write to " + setup.LogPath + ": " + reason);
        }
    }
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    if (setup.CaptureOutput && !CreatePipe(&outRead, &outWrite, &security, 0)) {
        const std::string reason = LastSystemError().Reason;
        CloseHandle(input);
        if (log != INVALID_HANDLE_VALUE) {
            CloseHandle(log);
        }
        return failed(reason);
    }
    HANDLE discard = INVALID_HANDLE_VALUE;
    if (setup.CaptureOutput && !setup.ErrorsWithOutput && log == INVALID_HANDLE_VALUE) {
        discard = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                              OPEN_EXISTING, 0, nullptr);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = setup.CaptureOutput ? outWrite : (log != INVALID_HANDLE_VALUE ? log : nullptr);
    startup.hStdError = setup.CaptureOutput ? (setup.ErrorsWithOutput        ? outWrite
                                               : log != INVALID_HANDLE_VALUE ? log
                                                                             : discard)
                                            : (log != INVALID_HANDLE_VALUE ? log : nullptr);

    // The job holds the child and all it starts: ended when the child ends, by Kill, or by the system when
    // this process ends in any way and its handle to the job closes (the job's handle is not inherited, so
    // no child holds it open).
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    std::wstring line = commandLine;
    std::wstring folder = WideFromUtf8(setup.Folder);
    std::wstring environment = setup.Environment.empty() ? L"" : ChildEnvironment(setup.Environment);
    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    DWORD startError = 0;
    {
        const std::lock_guard<std::mutex> lock(creating);
        HANDLE handed[] = {input, startup.hStdOutput, startup.hStdError};
        for (HANDLE handle : handed) {
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
                SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            }
        }
        // A new process group: the console's Ctrl-C is for us, and we end the child ourselves.
        started = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT,
                                 environment.empty() ? nullptr : environment.data(),
                                 folder.empty() ? nullptr : folder.c_str(), &startup, &process);
        startError = started ? 0 : GetLastError();
        for (HANDLE handle : handed) {
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
                SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
            }
        }
    }
    CloseHandle(input);
    for (HANDLE handle : {log, discard}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    if (outWrite != nullptr) {
        CloseHandle(outWrite);
    }
    if (!started) {
        if (outRead != nullptr) {
            CloseHandle(outRead);
        }
        if (job != nullptr) {
            CloseHandle(job);
        }
        SetLastError(startError);
        const std::string reason = LastSystemError().Reason;
        return failed(startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND
                          ? Utf8FromWide(application) + ": " + reason
                          : reason);
    }
    if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job); // an older system that nests no jobs: the child alone can still be ended
        job = nullptr;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    child.process_ = process.hProcess;
    child.job_ = job;
    child.output_ = outRead;
    return child;
}

TChildProcess::TChildProcess(TChildProcess&& other) noexcept
    : process_(other.process_), job_(other.job_), output_(other.output_), ended_(other.ended_),
      exitCode_(other.exitCode_), reason_(std::move(other.reason_)) {
    other.process_ = nullptr;
    other.job_ = nullptr;
    other.output_ = nullptr;
}

TChildProcess& TChildProcess::operator=(TChildProcess&& other) noexcept {
    if (this != &other) {
        this->~TChildProcess();
        process_ = other.process_;
        job_ = other.job_;
        output_ = other.output_;
        ended_ = other.ended_;
        exitCode_ = other.exitCode_;
        reason_ = std::move(other.reason_);
        other.process_ = nullptr;
        other.job_ = nullptr;
        other.output_ = nullptr;
    }
    return *this;
}

TChildProcess::~TChildProcess() {
    if (process_ != nullptr && !ended_) {
        Kill();
    }
    for (void** handle : {&output_, &job_, &process_}) {
        if (*handle != nullptr) {
            CloseHandle(AsHandle(*handle));
            *handle = nullptr;
        }
    }
}

bool TChildProcess::Started() const {
    return process_ != nullptr;
}

TChildRead TChildProcess::ReadOutput(char* buffer, size_t size, size_t& count, int timeoutMs) {
    count = 0;
    if (output_ == nullptr) {
        return TChildRead::End;
    }
    // An anonymous pipe cannot be waited on: look at it every few milliseconds.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(AsHandle(output_), nullptr, 0, nullptr, &available, nullptr)) {
            CloseHandle(AsHandle(output_));
            output_ = nullptr;
            return TChildRead::End;
        }
        if (available > 0) {
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(size < available ? size : available);
            if (!ReadFile(AsHandle(output_), buffer, want, &got, nullptr) || got == 0) {
                CloseHandle(AsHandle(output_));
                output_ = nullptr;
                return TChildRead::End;
            }
            count = got;
            return TChildRead::Data;
        }
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
            return TChildRead::Timeout;
        }
        Sleep(5);
    }
}

bool TChildProcess::Wait(int timeoutMs) {
    if (process_ == nullptr || ended_) {
        return true;
    }
    if (WaitForSingleObject(AsHandle(process_), timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) !=
        WAIT_OBJECT_0) {
        return false;
    }
    DWORD code = 0;
    GetExitCodeProcess(AsHandle(process_), &code);
    exitCode_ = static_cast<int>(code);
    ended_ = true;
    if (job_ != nullptr) {
        TerminateJobObject(AsHandle(job_), 1); // what it started ends with it
    }
    return true;
}

std::string TChildProcess::HowItEnded() const {
    return "exit status " + std::to_string(exitCode_);
}

void TChildProcess::Kill() {
    if (process_ == nullptr || ended_) {
        return;
    }
    if (job_ != nullptr) {
        TerminateJobObject(AsHandle(job_), 1);
    }
    TerminateProcess(AsHandle(process_), 1);
    Wait(-1);
}

void EndLeftoverProcesses() {}

std::string QuoteForShell(const std::string& text) {
    if (text.find_first_of("\"\r\n") != std::string::npos) {
        return {};
    }
    // Inside double quotes cmd.exe takes & | < > ( ) ^ as they are; only %NAME% would still be expanded, so
    // each % stands between quotes of its own ("%"): what lies between two of them is then a name in quotes,
    // which names no variable, and cmd leaves an unknown %NAME% as it stands. Backslashes before a quote we
    // add are doubled, so that the program's own parser does not read them as escaping it.
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '%') {
            quoted.append(backslashes, '\\');
            quoted += "\"%\"";
        } else {
            quoted += c;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    quoted.append(backslashes, '\\');
    return quoted + "\"";
}
