#pragma once

#include <string>

#include "generator_settings.h"

// The settings the window would show after loading the settings file at `path`: its designed state, then the
// file's seventeen values applied in table order (missing keys read as the file defaults, the compiler and
// device flags with the radio rules). The file is read once, whatever its size. Unlike the window, a file
// that is missing or cannot be read (a folder, a FIFO, no permission) is an error with the system's reason:
// "Unable to read <path>: <reason>".
TGeneratorSettings LoadSettingsFileAsWindow(const std::string& path);

// Writes all seventeen keys to the settings file at `path`, creating it or updating it in place as the window
// does on close; "-" writes them to standard output, as a new settings file holds them. A FIFO or a device is
// refused ("Unable to write to <path>: Not a regular file") rather than opened, which could wait for ever.
// Raises "Unable to write to <path>" on failure.
void SaveSettingsFile(const std::string& path, const TGeneratorSettings& settings);
