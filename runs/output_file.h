#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform_errors.h"
#include "platform_files.h"

// The reader of the output went away (a closed pipe, as in "comparison-gen | head"). Not an error to report:
// the program ends quietly (EndForClosedPipe).
class TClosedPipe : public std::exception {
public:
    const char* what() const noexcept override { return "the reader of the output went away"; }
};

// Where the command-line generator writes a program, a report or a rerun program: standard output, or a
// file that appears (or replaces the old one) only when Commit is called, by the rules every output follows
// (PlanOutput). Until then the bytes go to a temporary file beside it, which is removed when the output is
// dropped without a commit, and also when the program is interrupted (Ctrl-C, SIGTERM) while it is written.
// A symbolic link is written through (its target is replaced, the link stays); a replaced file keeps its
// mode, owner and group; an existing device or pipe (/dev/null, NUL, a FIFO, /dev/stdout) is written as it
// is. A folder, a read-only file or a missing folder is refused when the first byte is written (or at Open).
// Failures raise TUserError "Unable to write to <name>: <the system's reason>", or TClosedPipe when the
// reader of standard output or of a pipe went away. A file that cannot be replaced when the bytes are all
// written (another program holds it open; on Windows after a moment's wait) never loses them: they are kept
// beside it under a new name, "run (1).xml", which the error names: "Unable to write to run.xml: <reason>;
// what was written is kept in run (1).xml".
class TOutputFile {
public:
    // An empty path or "-" means standard output.
    explicit TOutputFile(std::string path);
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    ~TOutputFile();

    // Looks at the file and makes the temporary file now rather than at the first byte, so that a command
    // that writes at its end learns of a refusal at its start, and later only the rename is left to do.
    void Open();

    void Write(std::string_view bytes);

    // Makes the written bytes the file's content (for standard output: nothing more to do).
    void Commit();

    // "standard output", or the path as given.
    const std::string& Name() const { return name_; }

private:
    [[noreturn]] void Fail(const TSystemError& error);
    [[noreturn]] void KeepBeside(const TSystemError& error);
    void DropTemporary();

    std::string path_;
    std::string name_;
    std::string target_; // the file that is replaced: the path, or a link's target
    std::string tempPath_;
    TFileWriter writer_;
    bool committed_ = false;
    bool direct_ = false; // standard output, or an existing device or pipe written in place
};
