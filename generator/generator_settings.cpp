#include "generator_settings.h"

TGeneratorSettings DesignedSettings() {
    TGeneratorSettings s;
    s.Var1Type = "sbyte";
    s.Var2Type = "sbyte";
    s.ComparisonType = ">=";
    s.Boolean = false;
    s.Var1Start = "-128";
    s.Var2Start = "-128";
    s.Var1End = "127";
    s.Var2End = "127";
    s.Var1Inc = "1";
    s.Var2Inc = "1";
    s.Var1Up = false;
    s.Var2Up = false;
    s.Halvern = true;
    s.Vesmar = false;
    s.Core14 = false;
    s.Core14e = true;
    s.Core16 = false;
    return s;
}
