#pragma once

#include <string>

// The command lines a user gives the runner (a compiler's, a device programmer's) with placeholders that the
// runner fills in for each program: {program} (the program's path), {hex} (where the compiled program is,
// beside the program with the extension .hex) and {device} (the device's name). Each value is quoted for the
// system's shell (QuoteForShell), so that no file name can change what the command does; a placeholder that
// the user quoted already ("{program}" or '{program}') is taken as if written bare. Everything else in the
// command stays exactly as written.

struct TCommandValues {
    std::string Program;
    std::string Hex;
    std::string Device;
};

// The command with its placeholders filled in. Raises TUserError naming the placeholder when a value cannot
// be quoted safely for the shell (on Windows, a double quote or a line end).
std::string ExpandCommand(const std::string& command, const TCommandValues& values);
