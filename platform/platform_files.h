#pragma once

// Files, the one place where settings/ and cli/ reach the file system. A POSIX and a Win32 implementation
// are chosen when the project is built; everything above this layer sees the same behaviour on both.
//
// Paths are UTF-8 text on every platform. On Windows they reach the system through its wide-character calls,
// so any file name works whatever the ANSI code page, and "/" and "\" both separate folders.
// Every file is read and written as bytes: no line-end translation, no end-of-file character.

#include <optional>
#include <string>
#include <string_view>

// What a path names at this moment. `Other` is a device or a pipe (/dev/null, NUL, a FIFO), which is written
// as it is rather than replaced.
enum class TPathKind { Missing, File, Folder, Other };
TPathKind PathKind(const std::string& path);

// The bytes of a regular file; nothing when it is missing, not a regular file, or cannot be read.
std::optional<std::string> ReadRegularFile(const std::string& path);

// Whether this process may write the existing file at `path` (false for a read-only or locked file).
bool FileWritable(const std::string& path);

// An open file that bytes are written to. Move-only; the destructor closes it without reporting anything.
class TFileWriter {
public:
    // A new file, which must not exist yet. Fails (IsOpen false) when it exists or cannot be made.
    static TFileWriter CreateNew(const std::string& path);
    // An existing file or device, cut to nothing when it is a file.
    static TFileWriter Rewrite(const std::string& path);
    // The process's standard output.
    static TFileWriter StandardOutput();

    TFileWriter() = default;
    TFileWriter(TFileWriter&& other) noexcept;
    TFileWriter& operator=(TFileWriter&& other) noexcept;
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;
    ~TFileWriter();

    bool IsOpen() const;
    // Writes every byte, or fails.
    bool Write(std::string_view bytes);
    // Puts what was written on the disk (a device or pipe has nothing to put there and succeeds).
    bool Sync();
    // Closes the file; false when closing reported a failure. Standard output is left open.
    bool Close();
    // Gives the new file the permissions of the existing file at `path` where the system has such a thing.
    void CopyPermissionsOf(const std::string& path);

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool owned_ = true;
};

// Puts the file at `from` in place of `to` in one step, replacing `to` if it exists, and makes that durable.
bool RenameOver(const std::string& from, const std::string& to);

// Removes the file; true when it is gone (also when it was not there).
bool RemoveFile(const std::string& path);

// Makes the folder and any missing folders above it; true when it exists as a folder afterwards.
bool MakeFolders(const std::string& path);

// A name for a temporary file beside `path`, different for every call in this process:
// "<path>.tmp<process id>-<number>".
std::string TemporaryPathBeside(const std::string& path);

// Removes the temporary files that TemporaryPathBeside named for `path` in a process that has ended (one
// killed in the middle of a save or a run); those of a process still running are left alone. Anything else
// beside `path` is never touched. Call it before writing `path` anew.
void RemoveStaleTemporaries(const std::string& path);

// The file that `path` names once symbolic links are followed (a relative link from the link's own folder),
// also when that file does not exist yet (on Windows, only a link whose target exists is followed); `path`
// itself when it is no link or its chain of links goes round in a circle. Writing to what this gives replaces
// a link's target and keeps the link.
std::string FollowLinks(const std::string& path);

// What ReplaceFileAtomically did.
enum class TReplaceResult {
    Replaced,    // the file now holds the new bytes
    NoTemporary, // no file could be made beside it: the file is as it was
    Failed,      // writing or renaming failed: the file is as it was
};

// Puts `bytes` in place of the file at `path` atomically: a temporary file beside it receives them, is synced
// and is renamed over the file. An existing file keeps its permissions; a read-only file is never replaced.
// A symbolic link is followed (FollowLinks): its target is replaced and the link stays. Temporary files that
// an ended process left beside the target are removed first (RemoveStaleTemporaries).
TReplaceResult ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Writes `bytes` over the existing file at `path` (through a link, its target) in place, whole, and syncs it.
// For a file whose folder takes no new files; a crash in the middle can leave it half written, which
// ReplaceFileAtomically never does.
bool WriteFileInPlace(const std::string& path, std::string_view bytes);
