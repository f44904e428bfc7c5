/*
 * Supplies one complete set of starting settings; the designated initializers must keep the
 * declaration order of TGeneratorSettings, as C++ requires, so reordering its fields means
 * reordering them here.
 */
#include "generator_settings.h"

TGeneratorSettings DesignedSettings() {
    return TGeneratorSettings{
        .Var1Type = "sbyte",
        .Var2Type = "sbyte",
        .ComparisonType = ">=",
        .Boolean = false,
        .Var1Start = "-128",
        .Var2Start = "-128",
        .Var1End = "127",
        .Var2End = "127",
        .Var1Inc = "1",
        .Var2Inc = "1",
        .Var1Up = false,
        .Var2Up = false,
        .Halvern = true,
        .Vesmar = false,
        .Core14 = false,
        .Core14e = true,
        .Core16 = false,
    };
}
