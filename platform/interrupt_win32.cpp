// Interruptions on Windows: a console control handler that removes the registered file.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform_interrupt.h"
#include "wide_text.h"

namespace {

// The handler runs on a thread of its own, so the path is guarded by a lock rather than by blocking signals.
SRWLOCK PathLock = SRWLOCK_INIT;
wchar_t RegisteredPath[4096];

BOOL WINAPI RemoveRegisteredFile(DWORD event) {
    static_cast<void>(event);
    AcquireSRWLockExclusive(&PathLock);
    if (RegisteredPath[0] != L'\0') {
        // The file is open for writing (shared for deletion): it goes when the program ends and closes it.
        DeleteFileW(RegisteredPath);
        RegisteredPath[0] = L'\0';
    }
    ReleaseSRWLockExclusive(&PathLock);
    return FALSE; // on to the system's own handling, which ends the program
}

} // namespace

void InstallInterruptCleanup() {
    SetConsoleCtrlHandler(RemoveRegisteredFile, TRUE);
}

void RemoveOnInterrupt(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    AcquireSRWLockExclusive(&PathLock);
    if (wide.size() < sizeof RegisteredPath / sizeof RegisteredPath[0]) {
        std::wmemcpy(RegisteredPath, wide.c_str(), wide.size() + 1);
    } else {
        RegisteredPath[0] = L'\0';
    }
    ReleaseSRWLockExclusive(&PathLock);
}

void ForgetRemoveOnInterrupt() {
    AcquireSRWLockExclusive(&PathLock);
    RegisteredPath[0] = L'\0';
    ReleaseSRWLockExclusive(&PathLock);
}

void EndForClosedPipe() {
    std::fflush(nullptr);
    ExitProcess(141);
}

// A lock file is opened to go when its handle closes, which the end of the process does.
void RemoveLockOnInterrupt(const std::string&) {}

void ForgetLockOnInterrupt() {}

bool StandardOutputReaderGone() {
    return false;
}
