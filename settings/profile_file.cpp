#include "profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "errors.h"

// The file is handled as a list of lines, each kept with the exact line end that closed it, so that joining
// them gives back the file byte for byte. Reading and writing share one notion of what a line is:
//   - a line whose trimmed text begins with "[" opens a section; its name runs to the first "]" (to the end
//     of the line when there is none) and is trimmed;
//   - a line whose trimmed text begins with ";" is a comment;
//   - any other line that holds "=" is a key line; the key is the trimmed text before the first "=";
//   - everything else (blank lines, text without "=") holds no key.
// A key line belongs to the section opened last before it; key lines before the first section belong to none.

namespace {

constexpr size_t MaxValueLength = 2047;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view NewLineEnd = "\r\n";

struct TLine {
    std::string Text;
    std::string End; // "\r\n", "\r", "\n", or "" for a last line without a line end
};

struct TProfileText {
    std::string Mark; // the UTF-8 byte order mark the file began with, if any
    std::vector<TLine> Lines;
};

// The lines of a section: the header line and the body up to (not including) the next section's header.
struct TSectionRange {
    size_t Header;
    size_t End;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

TProfileText SplitLines(std::string_view bytes) {
    TProfileText text;
    if (bytes.starts_with(ByteOrderMark)) {
        text.Mark = ByteOrderMark;
        bytes.remove_prefix(ByteOrderMark.size());
    }
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            text.Lines.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        const size_t endLength = crLf ? 2 : 1;
        text.Lines.push_back(
            {std::string(bytes.substr(start, end - start)), std::string(bytes.substr(end, endLength))});
        start = end + endLength;
    }
    return text;
}

std::string JoinLines(const TProfileText& text) {
    std::string bytes = text.Mark;
    for (const auto& line : text.Lines) {
        bytes += line.Text;
        bytes += line.End;
    }
    return bytes;
}

// The name of the section that the line opens, or nothing when it opens none.
std::optional<std::string_view> SectionName(std::string_view line) {
    const auto trimmed = Trim(line);
    if (!trimmed.starts_with('[')) {
        return std::nullopt;
    }
    const auto inside = trimmed.substr(1);
    return Trim(inside.substr(0, inside.find(']')));
}

// The key of a key line, or nothing when the line holds no key.
std::optional<std::string_view> KeyName(std::string_view line) {
    const auto trimmed = Trim(line);
    if (trimmed.starts_with('[') || trimmed.starts_with(';')) {
        return std::nullopt;
    }
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(0, equals));
}

// The value of a key line: trimmed, one pair of matching quotes removed, cut to its greatest length.
std::string KeyValue(std::string_view line) {
    const auto trimmed = Trim(line);
    auto value = Trim(trimmed.substr(trimmed.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, MaxValueLength));
}

// The first section called `section`; later sections of the same name are never seen.
std::optional<TSectionRange> FindSection(const std::vector<TLine>& lines, std::string_view section) {
    for (size_t header = 0; header < lines.size(); ++header) {
        const auto name = SectionName(lines[header].Text);
        if (!name || !SameName(*name, section)) {
            continue;
        }
        size_t end = header + 1;
        while (end < lines.size() && !SectionName(lines[end].Text)) {
            ++end;
        }
        return TSectionRange{header, end};
    }
    return std::nullopt;
}

// The first key line of the section called `key`.
std::optional<size_t> FindKey(const std::vector<TLine>& lines, TSectionRange range, std::string_view key) {
    for (size_t i = range.Header + 1; i < range.End; ++i) {
        const auto name = KeyName(lines[i].Text);
        if (name && SameName(*name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// Where a new key of the section goes: after its last key line, or after its header when it has no key.
size_t NewKeyPosition(const std::vector<TLine>& lines, TSectionRange range) {
    size_t after = range.Header;
    for (size_t i = range.Header + 1; i < range.End; ++i) {
        if (KeyName(lines[i].Text)) {
            after = i;
        }
    }
    return after + 1;
}

// A line is inserted after `line`: a last line without a line end gets one first.
void EndLine(TLine& line) {
    if (line.End.empty()) {
        line.End = NewLineEnd;
    }
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 1);
    line.append(key).append("=").append(value);
    return line;
}

void SetKey(TProfileText& text, std::string_view section, std::string_view key, std::string_view value) {
    auto& lines = text.Lines;
    const auto range = FindSection(lines, section);
    if (!range) {
        if (!lines.empty()) {
            EndLine(lines.back());
        }
        lines.push_back({std::string("[").append(section).append("]"), std::string(NewLineEnd)});
        lines.push_back({KeyLine(key, value), std::string(NewLineEnd)});
        return;
    }
    if (const auto at = FindKey(lines, *range, key)) {
        // The key keeps its spelling in the file; the line keeps its own line end.
        lines[*at].Text = KeyLine(*KeyName(lines[*at].Text), value);
        return;
    }
    const size_t position = NewKeyPosition(lines, *range);
    EndLine(lines[position - 1]);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position),
                 TLine{KeyLine(key, value), std::string(NewLineEnd)});
}

// What of a value can go into the file. The value must stay on its key's line, so it is cut at its first
// CR or LF: whatever follows a line break could only be written as a line of its own, and a text box's value
// never holds one. Cutting keeps what the user sees on the first line; nothing is escaped, since the file
// has no escapes that other readers of it would understand.
std::string_view LineSafeValue(std::string_view value) {
    return value.substr(0, value.find_first_of("\r\n"));
}

// The bytes of the file, or nothing when it cannot be read as a regular file. `status` receives its status.
std::optional<std::string> ReadFileBytes(const std::string& path, struct stat* status = nullptr) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat fileStatus {};
    std::optional<std::string> bytes;
    if (fstat(fd, &fileStatus) == 0 && S_ISREG(fileStatus.st_mode)) {
        bytes.emplace();
        char buffer[8192];
        for (;;) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count > 0) {
                bytes->append(buffer, static_cast<size_t>(count));
            } else if (count == 0) {
                break;
            } else if (errno != EINTR) {
                bytes.reset();
                break;
            }
        }
    }
    close(fd);
    if (bytes && status) {
        *status = fileStatus;
    }
    return bytes;
}

bool WriteBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be synced costs nothing but that.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(fsync(fd));
        close(fd);
    }
}

// Puts `bytes` in place of the file at `path` in one step: a temporary file beside it receives them, is
// synced and is then renamed over the file. On any failure the temporary file is removed and the old file is
// as it was. `keepMode` carries the old file's permissions, which the new file takes where the file system
// allows it; a new file gets the usual permissions under the process's umask.
void ReplaceFile(const std::string& path, std::string_view bytes, std::optional<mode_t> keepMode) {
    static unsigned temporaryCounter = 0;
    std::string temporaryPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporaryPath = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(temporaryCounter++);
        fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        throw TUserError("Unable to write to " + path);
    }
    if (keepMode) {
        static_cast<void>(fchmod(fd, *keepMode & 07777));
    }
    bool written = WriteBytes(fd, bytes) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temporaryPath.c_str(), path.c_str()) != 0) {
        unlink(temporaryPath.c_str());
        throw TUserError("Unable to write to " + path);
    }
    SyncFolder(FolderOf(path));
}

} // namespace

TProfileFile::TProfileFile(std::string path) : path_(std::move(path)) {}

bool TProfileFile::Exists() const {
    struct stat status {};
    return stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string TProfileFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
    const auto bytes = ReadFileBytes(path_);
    if (!bytes) {
        return std::string(defaultValue);
    }
    const auto text = SplitLines(*bytes);
    const auto range = FindSection(text.Lines, section);
    if (!range) {
        return std::string(defaultValue);
    }
    const auto at = FindKey(text.Lines, *range, key);
    if (!at) {
        return std::string(defaultValue);
    }
    return KeyValue(text.Lines[*at].Text);
}

void TProfileFile::WriteStrings(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values) {
    // A missing file is created; one that exists but cannot be read (a folder, no permission) cannot be
    // rewritten without losing what it holds.
    struct stat oldStatus {};
    std::optional<mode_t> keepMode;
    std::string oldBytes;
    if (auto bytes = ReadFileBytes(path_, &oldStatus)) {
        oldBytes = std::move(*bytes);
        keepMode = oldStatus.st_mode;
    } else if (lstat(path_.c_str(), &oldStatus) == 0 || errno != ENOENT) {
        throw TUserError("Unable to write to " + path_);
    }

    auto text = SplitLines(oldBytes);
    for (const auto& [key, value] : values) {
        SetKey(text, section, key, LineSafeValue(value));
    }
    ReplaceFile(path_, JoinLines(text), keepMode);
}
