#pragma once

// The window's 8-bit text and the UTF-16 of the Win32 controls, converted at the boundary.

#include <string>
#include <string_view>

// Every byte as the Latin-1 character of that code.
std::wstring WideFromLatin1(std::string_view bytes);

// Every character as its Latin-1 byte; a character outside Latin-1 becomes '?'.
std::string Latin1FromWide(std::wstring_view text);

// A failure's message for the error box: UTF-8 where the bytes are valid UTF-8 (a file path), else Latin-1
// (a value typed into a box).
std::wstring WideFromMessage(std::string_view bytes);
