#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A profile (INI) file, read and written the way the Windows profile routines do it, for the settings file.
//
// Reading: lines are trimmed; CR, LF and CR LF all end a line; a UTF-8 byte order mark is ignored; section
// and key names match without regard to ASCII case; the first matching section and the first matching key in
// it win; a line without "=" is no key; one pair of matching quotes around a value is removed; a value is cut
// to 2047 characters; "Key=" reads as the empty text. A missing file, section or key reads as the default.
// A file in UTF-16 with a byte order mark is read as such; its values come out as 8-bit (Latin-1) text.
//
// Writing: all given keys are applied in one atomic replacement of the file (a temporary file beside it,
// then a rename); where the folder takes no new file but the file may be written, it is written in place.
// An existing key's line is rewritten in place, keeping the key's spelling, unless its value already reads
// back the same; a new key goes after the last key line of its section; a new section goes at the end. New
// lines end as the file's first line does (CR LF in a new file) and are written in the file's own encoding
// (UTF-16 stays UTF-16); every other byte of the file stays as it was. A value can never put a line break
// into the file. A symbolic link is written through: its target takes the new bytes and the link stays. A
// file that may not be written (read-only, locked) is never replaced. A write that fails raises TUserError
// "Unable to write to <path>" and leaves the old file untouched. Temporary files that an ended process left
// beside the file are removed.
class TProfileFile {
public:
    explicit TProfileFile(std::string path);

    const std::string& Path() const { return path_; }

    // Whether the file exists (as a file) now.
    bool Exists() const;

    // One key's value, or `defaultValue` when the file, the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Writes every (key, value) pair into `section`, in the order given, as one replacement of the file;
    // creates the file and the section as needed.
    void WriteStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& values);

private:
    std::string path_;
};

// The values of several keys of one section, read from a profile file's bytes in one pass, each exactly as
// TProfileFile::ReadString gives it (its default when the section or the key is missing). For reading many
// keys of a big file without reading and splitting it once per key.
std::vector<std::string>
ReadProfileStrings(std::string_view bytes, std::string_view section,
                   const std::vector<std::pair<std::string_view, std::string_view>>& keys);

// The bytes of a profile file that held `bytes` once WriteStrings has written `values` into `section`: what
// WriteStrings puts in the file, worked out without touching one.
std::string ProfileBytesWith(std::string_view bytes, std::string_view section,
                             const std::vector<std::pair<std::string, std::string>>& values);
