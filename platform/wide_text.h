#pragma once

// UTF-8 and UTF-16 text, for handing paths and command lines to the wide-character Windows calls.

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
