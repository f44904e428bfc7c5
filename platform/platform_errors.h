#pragma once

// Why a call into the system failed, in the system's own words, for messages such as
// "Unable to write to nodir/x.bas: No such file or directory". POSIX and Win32 implementations.

#include <string>

// The failure of the system call this thread made last. Read it at once, before any other call can change it.
struct TSystemError {
    std::string Reason;      // the system's text, without a closing full stop or line end; "" when none
    bool ClosedPipe = false; // the reader of a pipe went away (EPIPE; ERROR_NO_DATA, ERROR_BROKEN_PIPE,
                             // ERROR_PIPE_NOT_CONNECTED)
};
TSystemError LastSystemError();

// Why the file at `path` cannot be read as a regular file ("Permission denied", "Is a directory",
// "No such file or directory"); "" when it can be read after all. Looks at the file again without waiting
// on it: a FIFO or a device is named as such rather than opened.
std::string ReadFailureReason(const std::string& path);
