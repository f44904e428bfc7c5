/*
 * Prepares outside text for one line of a message. Counting, cutting and escaping all step through
 * the text by the result of CharacterLength, and take a byte that starts no well-formed character
 * as one character of its own. ShownValue counts first, then cuts, then escapes, so a cut falls
 * neither inside a UTF-8 character nor inside an escape such as "\x1B".
 */
#include "message_text.h"

#include <cstdio>

namespace {

void AppendHex(std::string& out, unsigned char byte) {
    // Room for four characters, such as "\x1B", and the closing null.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
    out += hex;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at the start of `text` (1 for an ASCII byte), or 0 when the
// bytes there are not one.
size_t CharacterLength(std::string_view text) {
    // Needs a text that is not empty; the callers test this before the call. 0xC0 and 0xC1 could
    // only start overlong forms, and lead bytes above 0xF4 only values beyond U+10FFFF, so both
    // give 0.
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    const auto second = static_cast<unsigned char>(text.size() > 1 ? text[1] : 0);
    // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

// The characters of `text` (a byte that starts no character counts as one).
size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    while (!text.empty()) {
        const size_t length = CharacterLength(text);
        text.remove_prefix(length == 0 ? 1 : length);
        ++count;
    }
    return count;
}

// The first `count` characters of `text`.
std::string_view FirstCharacters(std::string_view text, size_t count) {
    size_t at = 0;
    for (; count > 0 && at < text.size(); --count) {
        const size_t length = CharacterLength(text.substr(at));
        at += length == 0 ? 1 : length;
    }
    return text.substr(0, at);
}

// The last `count` characters of `text`, starting at a character's start.
std::string_view LastCharacters(std::string_view text, size_t count) {
    const size_t total = CountCharacters(text);
    if (total <= count) {
        return text;
    }
    // The size of the leading part is the byte offset of the rest: with five characters and a
    // count of two, the first three are skipped, however many bytes they take.
    return text.substr(FirstCharacters(text, total - count).size());
}

} // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const auto code = static_cast<unsigned char>(text[0]);
        const size_t length = CharacterLength(text);
        if (length > 1) {
            // U+0080-U+009F is "\xC2\x80" to "\xC2\x9F".
            if (code == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) {
                AppendHex(escaped, code);
                AppendHex(escaped, static_cast<unsigned char>(text[1]));
            } else {
                escaped.append(text.substr(0, length));
            }
            text.remove_prefix(length);
            continue;
        }
        text.remove_prefix(1);
        // Here the byte is ASCII or belongs to no character. Stray bytes from 0xA0 up pass
        // unchanged, while 0x80 to 0x9F go on to AppendHex.
        if (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code <= 0x9F)) {
            escaped += static_cast<char>(code);
        } else if (code == '\r') {
            escaped += "\\r";
        } else if (code == '\n') {
            escaped += "\\n";
        } else if (code == '\t') {
            escaped += "\\t";
        } else {
            AppendHex(escaped, code);
        }
    }
    return escaped;
}

std::string ShownValue(std::string_view text) {
    const size_t characters = CountCharacters(text);
    if (characters <= MostShownCharacters) {
        return EscapeControlCharacters(text);
    }
    // A text of 201 characters is already cut: it shows 100 at each end and leaves out one. The
    // count in the message is of characters before escaping.
    const size_t half = MostShownCharacters / 2;
    return EscapeControlCharacters(FirstCharacters(text, half)) + "..." +
           EscapeControlCharacters(LastCharacters(text, half)) + " (" + std::to_string(characters) +
           " characters)";
}

std::string CountOf(size_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}
