// Interruptions on POSIX systems: signal handlers that remove the registered file and re-raise.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform_interrupt.h"

namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The registered path, read by the handler. It is changed only while the signals are blocked, so the handler
// never sees half a path.
char RegisteredPath[4096];
char RegisteredLock[4096];

extern "C" void RemoveAndRaise(int signalNumber) {
    if (RegisteredPath[0] != '\0') {
        unlink(RegisteredPath);
    }
    if (RegisteredLock[0] != '\0') {
        unlink(RegisteredLock);
    }
    // SA_RESETHAND has put the default action back; the signal, raised again, ends the program once this
    // handler returns (it is blocked while the handler runs).
    raise(signalNumber);
}

// Runs `change` with the cleanup signals blocked.
template <typename TChange> void WithSignalsBlocked(TChange change) {
    sigset_t block;
    sigset_t old;
    sigemptyset(&block);
    for (const int signalNumber : CleanupSignals) {
        sigaddset(&block, signalNumber);
    }
    sigprocmask(SIG_BLOCK, &block, &old);
    change();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void Register(char (&slot)[4096], const std::string& path) {
    WithSignalsBlocked([&] {
        if (path.size() < sizeof slot) {
            std::memcpy(slot, path.c_str(), path.size() + 1);
        } else {
            slot[0] = '\0';
        }
    });
}

} // namespace

void InstallInterruptCleanup() {
    for (const int signalNumber : CleanupSignals) {
        struct sigaction old {};
        if (sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue; // ignored by whoever started us (nohup, a background job): stays ignored
        }
        struct sigaction action {};
        action.sa_handler = RemoveAndRaise;
        sigemptyset(&action.sa_mask);
        for (const int other : CleanupSignals) {
            sigaddset(&action.sa_mask, other);
        }
        action.sa_flags = SA_RESETHAND;
        sigaction(signalNumber, &action, nullptr);
    }
}

void RemoveOnInterrupt(const std::string& path) {
    Register(RegisteredPath, path);
}

void ForgetRemoveOnInterrupt() {
    WithSignalsBlocked([] { RegisteredPath[0] = '\0'; });
}

void RemoveLockOnInterrupt(const std::string& path) {
    Register(RegisteredLock, path);
}

void ForgetLockOnInterrupt() {
    WithSignalsBlocked([] { RegisteredLock[0] = '\0'; });
}

void EndForClosedPipe() {
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE); // only if SIGPIPE could not end the program
}

bool StandardOutputReaderGone() {
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        return false;
    }
    // The writing end of a pipe without a reader polls as an error.
    pollfd watched{STDOUT_FILENO, 0, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & POLLERR) != 0;
}
