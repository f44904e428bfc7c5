#pragma once

#include <string>
#include <string_view>

#include "platform_files.h"

// Where the command-line generator writes a program: standard output, or a file that appears (or replaces the
// old one) only when Commit is called. Until then the bytes go to a temporary file beside it, which is
// removed when the output is dropped without a commit. An existing device or pipe (/dev/null, NUL) is written
// as it is. Failures raise TUserError "Unable to write to <name>".
class TOutputFile {
public:
    // An empty path means standard output.
    explicit TOutputFile(std::string path);
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    ~TOutputFile();

    void Write(std::string_view bytes);

    // Makes the written bytes the file's content (for standard output: nothing more to do).
    void Commit();

    const std::string& Name() const { return name_; }

private:
    [[noreturn]] void Fail();
    void Open();

    std::string path_;
    std::string name_;
    std::string tempPath_;
    TFileWriter writer_;
    bool committed_ = false;
    bool direct_ = false; // standard output, or an existing device or pipe written in place
};
