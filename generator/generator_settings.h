#pragma once

#include <string>

// Every setting that a run reads. The fields are named as the keys of the settings file and stand in the
// order in which that file lists them. The bounds and steps are kept as the text that was typed or picked;
// a run parses them. Halvern/Vesmar form one exclusive group and Core14/Core14e/Core16 another; a group may
// have no flag set.
struct TGeneratorSettings {
    std::string Var1Type;
    std::string Var2Type;
    std::string ComparisonType;
    bool Boolean = false;
    std::string Var1Start;
    std::string Var2Start;
    std::string Var1End;
    std::string Var2End;
    std::string Var1Inc;
    std::string Var2Inc;
    bool Var1Up = false;
    bool Var2Up = false;
    bool Halvern = false;
    bool Vesmar = false;
    bool Core14 = false;
    bool Core14e = false;
    bool Core16 = false;

    bool operator==(const TGeneratorSettings&) const = default;
};

// The window's designed state: both kinds "sbyte", operator ">=", both operands -128 to 127 in steps of 1,
// both descending, Boolean clear, Halvern, enhanced 14-bit core.
TGeneratorSettings DesignedSettings();
