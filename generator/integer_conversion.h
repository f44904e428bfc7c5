#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The one integer conversion of the program, used for the bounds, the steps and the settings flags:
// optional leading blanks, an optional "+" or "-", then either decimal digits or a hexadecimal number
// introduced by "$", "0x" or "0X", and nothing after the digits. A decimal value must lie in the signed
// 32-bit range; a hexadecimal one may have up to 32 significant bits and is taken as the bit pattern
// ("$FFFFFFFF" is -1). A sign before a hexadecimal number negates the pattern.

// The value, or nothing when the text is not an integer.
std::optional<int32_t> TryStrToInt(std::string_view text);

// The value; raises "'<text>' is not a valid integer value" when the text is not an integer.
int32_t StrToInt(std::string_view text);
