#include "profile_file.h"

#include <cstdint>
#include <optional>

#include "errors.h"
#include "platform_files.h"

// The file is handled as a list of lines, each kept with the exact line end that closed it, so that joining
// them gives back the file byte for byte. Reading and writing share one notion of what a line is:
//   - a line whose trimmed text begins with "[" opens a section; its name runs to the first "]" (to the end
//     of the line when there is none) and is trimmed;
//   - a line whose trimmed text begins with ";" is a comment;
//   - any other line that holds "=" is a key line; the key is the trimmed text before the first "=";
//   - everything else (blank lines, text without "=") holds no key.
// A key line belongs to the section opened last before it; key lines before the first section belong to none.
//
// A file in UTF-16 with a byte order mark (what Windows editors call "Unicode") is read and written in
// UTF-16: its code units are carried as UTF-8 while the lines are worked on (a lone surrogate as the three
// bytes UTF-8 would give it, a stray last byte kept aside), so that every unit goes back exactly as it came.
// Values cross into and out of such a file as 8-bit text: the program's texts are Latin-1, and a character
// beyond it reads as "?".

namespace {

constexpr size_t MaxValueLength = 2047;
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";
constexpr std::string_view NewFileLineEnd = "\r\n";

enum class TEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

struct TLine {
    std::string Text;
    std::string End; // "\r\n", "\r", "\n", or "" for a last line without a line end
};

struct TProfileText {
    TEncoding Encoding = TEncoding::Bytes;
    std::string Mark;    // the byte order mark the file began with, if any, as it stands in the file
    std::string OddByte; // UTF-16: a last byte that makes no whole code unit
    std::vector<TLine> Lines;
    std::string LineEnd = std::string(NewFileLineEnd); // what new lines end with: the file's first line end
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

// UTF-16 code units as UTF-8. A surrogate pair becomes its character; a lone surrogate becomes the three
// bytes UTF-8 would give its value, which Utf16FromCarried turns back into that one unit.
std::string CarriedFromUtf16(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size());
    const auto unit = [&](size_t i) -> uint32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (first << 8U) | second : (second << 8U) | first;
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t code = unit(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
                i += 2;
            }
        }
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6U));
            text += static_cast<char>(0x80 | (code & 0x3FU));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12U));
            text += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
            text += static_cast<char>(0x80 | (code & 0x3FU));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18U));
            text += static_cast<char>(0x80 | ((code >> 12U) & 0x3FU));
            text += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
            text += static_cast<char>(0x80 | (code & 0x3FU));
        }
    }
    return text;
}

// The code points of UTF-8 text; a byte that starts no whole sequence stands for itself.
template <typename TSink> void ForEachCodePoint(std::string_view text, TSink&& sink) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        bool whole = length > 1 && i + length <= text.size();
        uint32_t code = lead & (0x7FU >> length);
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0U) == 0x80;
            code = (code << 6U) | (next & 0x3FU);
        }
        if (!whole) {
            sink(static_cast<uint32_t>(lead));
            ++i;
        } else {
            sink(code);
            i += length;
        }
    }
}

std::string Utf16FromCarried(std::string_view text, bool bigEndian) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    const auto put = [&](uint32_t unit) {
        const auto high = static_cast<char>(unit >> 8U);
        const auto low = static_cast<char>(unit & 0xFFU);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    ForEachCodePoint(text, [&](uint32_t code) {
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10U));
            put(0xDC00 + ((code - 0x10000) & 0x3FFU));
        } else {
            put(code);
        }
    });
    return bytes;
}

// 8-bit (Latin-1) text as it is carried for a UTF-16 file, and back.
std::string CarriedFromLatin1(std::string_view text) {
    std::string carried;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            carried += c;
        } else {
            carried += static_cast<char>(0xC0 | (code >> 6U));
            carried += static_cast<char>(0x80 | (code & 0x3FU));
        }
    }
    return carried;
}

std::string Latin1FromCarried(std::string_view text) {
    std::string latin1;
    ForEachCodePoint(text, [&](uint32_t code) { latin1 += code < 0x100 ? static_cast<char>(code) : '?'; });
    return latin1;
}

TProfileText SplitLines(std::string_view bytes) {
    TProfileText text;
    std::string carried;
    if (bytes.starts_with(Utf16LittleEndianMark) || bytes.starts_with(Utf16BigEndianMark)) {
        const bool bigEndian = bytes.starts_with(Utf16BigEndianMark);
        text.Encoding = bigEndian ? TEncoding::Utf16BigEndian : TEncoding::Utf16LittleEndian;
        text.Mark = bytes.substr(0, 2);
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0) {
            text.OddByte.assign(1, bytes.back());
            bytes.remove_suffix(1);
        }
        carried = CarriedFromUtf16(bytes, bigEndian);
        bytes = carried;
    } else if (bytes.starts_with(Utf8Mark)) {
        text.Mark = Utf8Mark;
        bytes.remove_prefix(Utf8Mark.size());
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
    if (!text.Lines.empty() && !text.Lines.front().End.empty()) {
        text.LineEnd = text.Lines.front().End;
    }
    return text;
}

std::string JoinLines(const TProfileText& text) {
    std::string carried;
    for (const auto& line : text.Lines) {
        carried += line.Text;
        carried += line.End;
    }
    if (text.Encoding == TEncoding::Bytes) {
        return text.Mark + carried;
    }
    return text.Mark + Utf16FromCarried(carried, text.Encoding == TEncoding::Utf16BigEndian) + text.OddByte;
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
void EndLine(TLine& line, const std::string& lineEnd) {
    if (line.End.empty()) {
        line.End = lineEnd;
    }
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 1);
    line.append(key).append("=").append(value);
    return line;
}

// `value` is in the text's own form (carried UTF-8 for a UTF-16 file).
void SetKey(TProfileText& text, std::string_view section, std::string_view key, std::string_view value) {
    auto& lines = text.Lines;
    const auto range = FindSection(lines, section);
    if (!range) {
        if (!lines.empty()) {
            EndLine(lines.back(), text.LineEnd);
        }
        lines.push_back({std::string("[").append(section).append("]"), text.LineEnd});
        lines.push_back({KeyLine(key, value), text.LineEnd});
        return;
    }
    if (const auto at = FindKey(lines, *range, key)) {
        // A value that reads back the same leaves its line as it is. Otherwise the key keeps its spelling in
        // the file and the line keeps its own line end.
        if (KeyValue(lines[*at].Text) != value) {
            lines[*at].Text = KeyLine(*KeyName(lines[*at].Text), value);
        }
        return;
    }
    const size_t position = NewKeyPosition(lines, *range);
    EndLine(lines[position - 1], text.LineEnd);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position),
                 TLine{KeyLine(key, value), text.LineEnd});
}

// What of a value can go into the file. The value must stay on its key's line, so it is cut at its first
// CR or LF: whatever follows a line break could only be written as a line of its own, and a text box's value
// never holds one. Cutting keeps what the user sees on the first line; nothing is escaped, since the file
// has no escapes that other readers of it would understand.
std::string_view LineSafeValue(std::string_view value) {
    return value.substr(0, value.find_first_of("\r\n"));
}

} // namespace

TProfileFile::TProfileFile(std::string path) : path_(std::move(path)) {}

bool TProfileFile::Exists() const {
    return PathKind(path_) == TPathKind::File;
}

std::string TProfileFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
    const auto bytes = ReadRegularFile(path_);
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
    const std::string value = KeyValue(text.Lines[*at].Text);
    return text.Encoding == TEncoding::Bytes ? value : Latin1FromCarried(value);
}

std::vector<std::string>
ReadProfileStrings(std::string_view bytes, std::string_view section,
                   const std::vector<std::pair<std::string_view, std::string_view>>& keys) {
    const auto text = SplitLines(bytes);
    const auto range = FindSection(text.Lines, section);
    std::vector<std::string> values;
    values.reserve(keys.size());
    for (const auto& [key, defaultValue] : keys) {
        const auto at = range ? FindKey(text.Lines, *range, key) : std::nullopt;
        if (!at) {
            values.emplace_back(defaultValue);
            continue;
        }
        std::string value = KeyValue(text.Lines[*at].Text);
        values.push_back(text.Encoding == TEncoding::Bytes ? std::move(value) : Latin1FromCarried(value));
    }
    return values;
}

std::string ProfileBytesWith(std::string_view bytes, std::string_view section,
                             const std::vector<std::pair<std::string, std::string>>& values) {
    auto text = SplitLines(bytes);
    for (const auto& [key, value] : values) {
        const std::string_view lineSafe = LineSafeValue(value);
        SetKey(text, section, key,
               text.Encoding == TEncoding::Bytes ? std::string(lineSafe) : CarriedFromLatin1(lineSafe));
    }
    return JoinLines(text);
}

void TProfileFile::WriteStrings(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values) {
    // Through a symbolic link (settings kept in a folder of dotfiles) the link's target is written, and the
    // link stays (ReplaceFileAtomically follows it). A missing file, or a link to one, is created; one that
    // exists but cannot be read (a folder, a device, no permission) cannot be rewritten without losing what
    // it holds.
    const TPathKind kind = PathKind(FollowLinks(path_));
    std::string oldBytes;
    if (kind == TPathKind::File) {
        auto bytes = ReadRegularFile(path_);
        if (!bytes) {
            throw TUserError("Unable to write to " + path_);
        }
        oldBytes = std::move(*bytes);
    } else if (kind != TPathKind::Missing) {
        throw TUserError("Unable to write to " + path_);
    }

    const std::string newBytes = ProfileBytesWith(oldBytes, section, values);
    switch (ReplaceFileAtomically(path_, newBytes)) {
    case TReplaceResult::Replaced:
        return;
    case TReplaceResult::NoTemporary:
        // The folder takes no new file, but the file itself may be writable: then it is written in place.
        if (kind == TPathKind::File && WriteFileInPlace(path_, newBytes)) {
            return;
        }
        break;
    case TReplaceResult::Failed:
        break;
    }
    throw TUserError("Unable to write to " + path_);
}
