/*
 * Converts between 8-bit text and UTF-16, keeping no state. Latin-1 maps unit for unit; messages
 * are tried as strict UTF-8 first.
 */
#include "win32_text.h"

#include <windows.h>

#include <climits>

std::wstring WideFromLatin1(std::string_view bytes) {
    std::wstring text(bytes.size(), L'\0');
    for (size_t i = 0; i != bytes.size(); ++i) {
        // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9.
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

std::string Latin1FromWide(std::wstring_view text) {
    std::string bytes(text.size(), '\0');
    for (size_t i = 0; i != text.size(); ++i) {
        bytes[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    }
    return bytes;
}

std::wstring WideFromMessage(std::string_view bytes) {
    // The API takes an int length and fails on 0.
    if (bytes.empty() || bytes.size() > INT_MAX) {
        return WideFromLatin1(bytes);
    }
    const int size = static_cast<int>(bytes.size());
    // With no buffer this only measures; malformed UTF-8 gives 0.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) {
        return WideFromLatin1(bytes);
    }
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), length);
    return text;
}
