#pragma once

// Files: the one way the shipped programs reach the file system. settings/ reads and writes the profile
// file, runs/ the campaign's folder, programs, logs and reports, cli/ the outputs and settings files its
// options name; the window's layers (form/, ui/) reach it only through settings/ and write nothing else.
// (Benchmarks and tests keep their own scratch files as they like.) A POSIX and a Win32 implementation are
// chosen when the project is built; everything above this layer sees the same behaviour on both.
//
// Paths are UTF-8 text on every platform. On Windows they reach the system through its wide-character calls,
// so any file name works whatever the ANSI code page, and "/" and "\" both separate folders.
// Every file is read and written as bytes: no line-end translation, no end-of-file character.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // A new file, which must not exist yet. Fails (IsOpen false) when it exists or cannot be made, and in
    // /dev or /proc.
    static TFileWriter CreateNew(const std::string& path);
    // An existing file or device, cut to nothing when it is a file. Never creates one.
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
    // Gives the new file the permissions of the existing file at `path` where the system has such a thing,
    // and its owner and group where this process may set them.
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
// Refused (false) in /dev or /proc. On Windows a `to` that another program holds open (a viewer, a virus
// scanner) is waited for a moment, up to about two seconds, before the rename fails.
bool RenameOver(const std::string& from, const std::string& to);

// Gives the file at `from` the name `to`, which must not exist: false when it does, or when the rename fails
// for another reason. Refused (false) in /dev or /proc.
bool RenameToNewName(const std::string& from, const std::string& to);

// Removes the file; true when it is gone (also when it was not there). Refused (false) in /dev or /proc. On
// failure LastSystemError gives the reason.
bool RemoveFile(const std::string& path);

// Makes the folder and any missing folders above it; true when it exists as a folder afterwards. On failure
// LastSystemError gives the reason ("Not a directory" when the path or a folder above it is a file).
bool MakeFolders(const std::string& path);

// The names in the folder (without "." and ".."), in no particular order; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// A name for a temporary file beside `path`, different for every call in this process:
// "<path>.tmp<process id>-<number>". Where that name would be longer than the folder takes, the name of
// `path` is cut (at a character's start) to make room, so any name the system accepts can be replaced.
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
    NoTemporary, // no file could be made beside it (or may be, through /dev or /proc): it is as it was
    Failed,      // writing or renaming failed, or the file may not be replaced: it is as it was
};

// --- The rules of every file the tool writes ---------------------------------------------------------
//
// Every output (a program, a report, a rerun program, a campaign's files, the settings file) is written by
// the same rules, which PlanOutput decides:
// - a symbolic link is written through: its target is replaced and the link stays;
// - a device, FIFO, socket or terminal, and any path that leads through /dev or /proc (/dev/stdout,
//   /proc/self/fd/1), is written in place, as a shell's redirection would, and never replaced;
// - a folder, a file that may not be written (read-only, locked) and a new file whose folder is missing or
//   (on POSIX systems) takes no new file are refused, with the system's reason, before anything is written;
// - a replaced file keeps its permissions (and its owner and group where the process may set them);
// - nothing is ever created, renamed or removed in /dev (or /proc), whoever runs the tool: the primitives
//   below (TFileWriter::CreateNew, RenameOver, RemoveFile, MakeFolders, RemoveStaleTemporaries, TNameLock)
//   refuse to.

enum class TOutputWay {
    Replace, // a new file is written beside Target and renamed over it (or becomes it, when it is missing)
    InPlace, // the path is opened as it is and written: nothing is created, renamed or removed
    Refused, // it may not be written: Reason says why
};

struct TOutputPlan {
    TOutputWay Way = TOutputWay::Refused;
    std::string Target;  // Replace: the file that takes the bytes, links followed; InPlace: the path itself
    bool Exists = false; // Replace: Target exists (a file whose mode, owner and group are kept)
    bool Device = false; // InPlace: not a regular file (a device, FIFO, socket or terminal)
    std::string Reason;  // Refused: the system's words ("Is a directory", "Permission denied")
};

// How the file at `path` is to be written, looked at now and without waiting on it (a FIFO is not opened).
TOutputPlan PlanOutput(const std::string& path);

// Whether `path` lies in /dev or /proc (its folder, links followed), where nothing is ever created, renamed
// or removed. Always false on Windows, whose devices have names of their own (NUL, COM3, \\.\COM10).
bool InSystemFolder(const std::string& path);

// Who a file is, whatever path names it: two paths name the same file (through links, hard links, "..", or
// a name in another case on Windows) exactly when their identities are equal. Device and inode on POSIX,
// volume serial number and file index on Windows. A file that does not exist yet is named by its folder's
// identity and its name within it (links followed), so two outputs that will become one file compare equal.
struct TFileIdentity {
    uint64_t Volume = 0;
    uint64_t Index = 0;
    std::string MissingName; // "" for an existing file
    bool operator==(const TFileIdentity&) const = default;
};
// Nothing when neither the file nor its folder can be looked at, and for a device, FIFO or socket (which two
// outputs may both write without losing anything).
std::optional<TFileIdentity> FileIdentity(const std::string& path);

// A lock on the name of an output that a run writes as several files (a program in parts), honoured by every
// copy of the tool on the machine: while one holds it, another that asks for it waits. It is a file beside
// the name, "<name>.lock", made when the lock is taken and removed when it goes; one that an ended process
// left is taken over (on Linux the system lets go of a dead process's lock; on Windows the file goes with
// the process). Move-only.
class TNameLock {
public:
    // Takes the lock on `path`, calling `waiting` once first when another process holds it. Holds nothing
    // (Held false) where no lock file can be made: a folder that takes no new file, or /dev.
    static TNameLock Take(const std::string& path, const std::function<void()>& waiting);

    TNameLock() = default;
    TNameLock(TNameLock&& other) noexcept;
    TNameLock& operator=(TNameLock&& other) noexcept;
    TNameLock(const TNameLock&) = delete;
    TNameLock& operator=(const TNameLock&) = delete;
    ~TNameLock();

    bool Held() const;

private:
    void Release();
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::string path_;
    bool made_ = false; // the lock file is empty, as one made for a lock is, and goes with the lock
};

// A file in the system's temporary folder that no other program sees and that goes when it is dropped (or
// the process ends): room for what should not be held in memory. Written, then read back from its start as
// often as needed. Move-only.
class TScratchFile {
public:
    // IsOpen false when none can be made; LastSystemError gives the reason.
    static TScratchFile Open();

    TScratchFile() = default;
    TScratchFile(TScratchFile&& other) noexcept;
    TScratchFile& operator=(TScratchFile&& other) noexcept;
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    ~TScratchFile();

    bool IsOpen() const;
    // Adds the bytes at the end.
    bool Append(std::string_view bytes);
    // Reads from the start from now on (the next Append still adds at the end).
    bool Rewind();
    // Reads up to `size` bytes where the last Read (or Rewind) left off; 0 at the end or on failure.
    size_t Read(char* buffer, size_t size);

private:
    void Close();
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    uint64_t size_ = 0;   // bytes appended
    uint64_t readAt_ = 0; // where Read goes on
};

// Puts `bytes` in place of the file at `path` atomically, by the rules of PlanOutput: a temporary file beside
// it receives them, is synced and is renamed over the file. An existing file keeps its permissions, owner
// and group; a read-only file is never replaced, nor a device. A symbolic link is followed: its target is
// replaced and the link stays. Temporary files that an ended process left beside the target are removed
// first (RemoveStaleTemporaries).
TReplaceResult ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Writes `bytes` over the existing regular file at `path` (through a link, its target) in place, whole, and
// syncs it. For a file whose folder takes no new files (or that is reached through /dev or /proc); a crash in
// the middle can leave it half written, which ReplaceFileAtomically never does.
bool WriteFileInPlace(const std::string& path, std::string_view bytes);
