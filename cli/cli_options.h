#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generator_settings.h"

// The command line of comparison-gen, parsed. Settings start from the window's designed state; --settings
// FILE replaces them with what the window would show after loading FILE; the --set options then apply in
// the order given.
struct TCliOptions {
    bool Help = false;
    std::string OutputPath;           // -o FILE; empty: standard output
    std::string SettingsPath;         // --settings FILE
    std::string SaveSettingsPath;     // --save-settings FILE
    std::vector<std::string> Sets;    // the KEY=VALUE texts of --set, in order
    std::string MatrixDir;            // --matrix DIR; non-empty: a campaign instead of one program
    std::optional<std::string> Kinds; // --kinds LIST, as given; none: all eight
    std::optional<std::string> Ops;   // --ops LIST, as given; none: all six
};

// Parses the arguments after the program name; raises TUserError with a one-line usage error.
TCliOptions ParseCliOptions(const std::vector<std::string>& args);

// Applies one "KEY=VALUE" to `settings`: keys are the settings-file keys, matched without regard to case;
// text keys take VALUE as it stands; flag keys take the integer conversion (non-zero is set), the compiler
// and device flags behaving as their radio buttons. Raises TUserError naming an unknown key or a flag value
// that is not an integer.
void ApplySetOption(TGeneratorSettings& settings, const std::string& keyValue);

// The text of --help.
std::string UsageText();
