#pragma once

// How the command-line program ends when it is interrupted or loses the reader of its output, without
// leaving a half-written temporary file behind. POSIX and Win32 implementations.
//
// On POSIX systems SIGINT (Ctrl-C), SIGTERM and SIGHUP remove the registered file with async-signal-safe
// calls, then end the program by the same signal as if there had been no handler (a signal that was ignored
// when the program started stays ignored). On Windows a console's Ctrl-C, Ctrl-Break and close remove it,
// then let the system end the program as it would have.

#include <string>

// Installs the handlers; called once, early in main.
void InstallInterruptCleanup();

// The one file an interruption removes: a temporary file being written. Replaces any earlier registration.
// Register the name before the file is made, so that no moment leaves it unregistered. A path too long to
// keep (beyond 4095 bytes) registers nothing.
void RemoveOnInterrupt(const std::string& path);

// Forgets the registered file (it was renamed into place or removed).
void ForgetRemoveOnInterrupt();

// A second file an interruption removes: the lock file of a TNameLock held while a run writes, which would
// otherwise stay behind (on Windows it goes with the process anyway). The same rules as RemoveOnInterrupt.
void RemoveLockOnInterrupt(const std::string& path);
void ForgetLockOnInterrupt();

// Ends the program after the reader of its output went away (| head), quietly, the way programs that keep
// the default handling of SIGPIPE end: on POSIX by SIGPIPE itself (a shell shows status 141); on Windows
// with exit status 141.
[[noreturn]] void EndForClosedPipe();

// Whether standard output is a pipe whose reader went away, found without writing to it, so that a run that
// writes nothing for a while (a slow compile) learns of a "| head" that has what it wanted. False where the
// system cannot tell before a write (Windows): the next write finds it.
bool StandardOutputReaderGone();
