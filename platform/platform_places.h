#pragma once

// Places and the process's surroundings: the executable's folder, the user's configuration folder, paths,
// the standard streams and the command line. POSIX and Win32 implementations, chosen at build time.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The running executable's full path, or "" when it cannot be found.
std::string ExecutablePath();

// The folder that holds the running executable, or "" when it cannot be found.
std::string ExecutableFolder();

// The folder where per-user settings of programs live: on Windows the roaming application data folder
// (%APPDATA%); elsewhere $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config (the home folder
// taken from the user database when $HOME is unset). "" when there is none.
std::string UserConfigFolder();

// Whether new files can be made in the folder.
bool FolderWritable(const std::string& folder);

// `folder`, a separator when it does not end in one, and `name`; just `name` when the folder is "".
std::string JoinPath(const std::string& folder, std::string_view name);

// The folder part of a path: "." when it has none. On Windows both "/" and "\" separate folders.
std::string FolderOf(const std::string& path);

// The parts of a file's name. Here "/" and "\" both end a folder on every system, as in the names that a
// program, a capture or a manifest row is given on either system (unlike FolderOf on POSIX systems, where
// "\" can be part of a name). A name's extension runs from its last "." to its end, unless that dot is the
// name's first character (".profile" has none).
// - FileNameOf: without its folder ("dir/a_lt_b.log" gives "a_lt_b.log").
// - ExtensionOf: the file name's extension with its dot (".log"), or "" when it has none.
// - WithoutExtension: the path without that extension ("dir/a_lt_b.log" gives "dir/a_lt_b"; "a.dir/x" stays).
// - FileStemOf: the file name without its extension ("dir/a_lt_b.log" gives "a_lt_b").
std::string FileNameOf(std::string_view path);
std::string ExtensionOf(std::string_view path);
std::string WithoutExtension(std::string_view path);
std::string FileStemOf(std::string_view path);

// Whether `path` is absolute: "/..." on POSIX; "C:\...", "C:/..." or "\\server\..." on Windows.
bool IsAbsolutePath(std::string_view path);

// `path` made absolute against the current folder ("camp/a.bas" gives "/home/me/camp/a.bas"; on Windows also
// "C:a.bas" and "\\a.bas" are completed); an absolute path as it is.
std::string AbsolutePath(const std::string& path);

// The files that `pattern` names. On Windows, where the shell hands * and ? to the program as they stand,
// the files of its folder whose names match, in the order of their names, each written with the folder as
// the pattern writes it ("captures\\*.log" gives "captures\\a.log" ...); the pattern itself when it holds no
// wildcard or matches nothing, so that a message can name it. Elsewhere the pattern itself: the shell has
// expanded it already.
std::vector<std::string> ExpandWildcards(const std::string& pattern);

// The number of processors this program can run on at once (at least 1).
unsigned ProcessorCount();

// Sets the standard streams up for a program that writes exact bytes: binary mode on Windows (no CR added,
// no Ctrl-Z), and on POSIX a closed pipe is reported as a write error rather than ending the process. Also
// does PrepareFileWrites.
void PrepareStandardStreams();

// Makes a write beyond the process's file-size limit fail as a full disk does (the write reports an error,
// which the program turns into "Unable to write to <path>") instead of ending the process (SIGXFSZ on
// POSIX; Windows has no such limit).
void PrepareFileWrites();

// The most memory this process can have, in bytes: the least of the machine's physical memory, the process's
// address-space and data-size limits and (on Linux) its control group's memory limit. 0 when none is known.
uint64_t MemoryForThisProcess();

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// The command line's arguments after the program's name, as UTF-8 (on Windows read in UTF-16 from the
// system, so any character survives; elsewhere `argv` as it is).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
