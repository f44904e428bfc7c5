#pragma once

#include <string>

#include "generator_settings.h"

// The settings the window would show after loading the settings file at `path`: its designed state, then the
// file's seventeen values applied in table order (missing keys read as the file defaults, the compiler and
// device flags with the radio rules). Unlike the window, a missing file is an error naming it.
TGeneratorSettings LoadSettingsFileAsWindow(const std::string& path);

// Writes all seventeen keys to the settings file at `path`, creating it or updating it in place as the window
// does on close. Raises "Unable to write to <path>" on failure.
void SaveSettingsFile(const std::string& path, const TGeneratorSettings& settings);
