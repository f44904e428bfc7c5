#pragma once

#include <string_view>

// Pieces of the generated program's text that more than the writer needs to know: the result checker reads
// programs and device output back by them.
namespace ProgramText {

// The separator after every block, and the line between a block's two branches.
inline constexpr std::string_view Separator = "'-----------------";
inline constexpr std::string_view ElseLine = "    Else";

// A branch line is the report prefix, the relation it prints, then the call of _Yes or _No.
inline constexpr std::string_view ReportPrefix = "      HRSOut \"";
inline constexpr std::string_view CallYes = "\" : Gosub _Yes";
inline constexpr std::string_view CallNo = "\" : Gosub _No";

// What the two report subroutines print on the device after the relation.
inline constexpr std::string_view DeviceYes = " Yes";
inline constexpr std::string_view DeviceNo = " No ********";

} // namespace ProgramText
