#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text that came from outside (a file name, a value typed by the user, a line of a capture) made safe to
// print on one line of a terminal: control characters are shown escaped ("\r", "\n", "\t", "\x1B"), so that a
// CR in a value cannot erase the message it is part of. The C1 controls are escaped too, both as the bytes
// 0x80-0x9F standing outside a UTF-8 character (a terminal reading Latin-1 obeys them) and as the characters
// U+0080-U+009F ("\xC2\x9B"). Other bytes, UTF-8 included, stay as they are.
std::string EscapeControlCharacters(std::string_view text);

// The longest value a message shows whole, in characters.
inline constexpr size_t MostShownCharacters = 200;

// A path or a value as a message shows it: escaped as above and, when longer than MostShownCharacters
// characters, cut to its first and last hundred with its length: "abc...xyz (5000 characters)".
std::string ShownValue(std::string_view text);

// The counted noun: "1 block", "2 blocks".
std::string CountOf(size_t count, std::string_view singular, std::string_view plural);
