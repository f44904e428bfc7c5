#pragma once

#include <string>
#include <string_view>

// Text that came from outside (a file name, a value typed by the user, a line of a capture) made safe to
// print on one line of a terminal: control characters are shown escaped ("\r", "\n", "\t", "\x1B"), so that a
// CR in a value cannot erase the message it is part of. Other bytes, UTF-8 included, stay as they are.
std::string EscapeControlCharacters(std::string_view text);
