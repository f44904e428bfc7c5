#pragma once

#include <string_view>

// The words of the generated program's text that more than the writer needs to know: the writer writes its
// lines with them, and the result checker reads programs and device output back by them. A piece of text
// that the checker relies on is spelt here once, never again in the writer or the checker.
namespace ProgramText {

// The separator after every block, the label the blocks follow, and the line between a block's two branches.
inline constexpr std::string_view Separator = "'-----------------";
inline constexpr std::string_view MainLabel = "Main:";
inline constexpr std::string_view ElseLine = "    Else";

// A block's If line begins with IfStart; a Boolean block writes its comparison twice, joined by BooleanJoin.
inline constexpr std::string_view IfStart = "    If ";
inline constexpr std::string_view BooleanJoin = " And ";

// A branch line is the report prefix, the relation it prints, then the call of _Yes or _No.
inline constexpr std::string_view ReportPrefix = "      HRSOut \"";
inline constexpr std::string_view CallYes = "\" : Gosub _Yes";
inline constexpr std::string_view CallNo = "\" : Gosub _No";

// What the two report subroutines print on the device after the relation.
inline constexpr std::string_view DeviceYes = " Yes";
inline constexpr std::string_view DeviceNo = " No ********";

} // namespace ProgramText
