#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The command lines a user gives the runner (a compiler's, a device programmer's) with placeholders that the
// runner fills in for each program: {program} (the program's path), {hex} (where the compiled program is,
// beside the program with the extension .hex), {device} (the device's name), {clock} (the clock in Hz) and
// {baud} (the serial rate). A placeholder is "{" letters "}" not right after "$" or "\": "${HOME}", "{a,b}",
// "{ print }" and "\{program}" stay as written; one of letters that is not among the five is refused.
//
// No value becomes shell text. Each reaches the child through its environment (CG_PROGRAM, CG_HEX,
// CG_DEVICE, CG_CLOCK, CG_BAUD, set for that child alone), and the placeholder is replaced by what fits the
// quoting where it stands:
// - sh: the command is read as sh reads it (unquoted, '...', "...", backslashes, comments). Unquoted, a
//   placeholder becomes "${CG_PROGRAM}"; inside double quotes ${CG_PROGRAM}; inside single quotes the text
//   stays literal for this shell and is meant for a nested one (sh -c 'cc {program}'), so it is the
//   reference that fits the nested script's own quoting at that point: "${CG_PROGRAM}", or ${CG_PROGRAM}
//   inside its double quotes. '{program}' and "{program}" written whole are taken as {program}. The shell
//   never parses a value as commands. A placeholder inside double quotes that hold other text too
//   (sh -c "cc {program}", echo "made {hex}") is expanded by this shell, and a nested shell would parse the
//   value: such a value may hold none of $ ` \ " ' ; & | < > ( ) and no control character, else the command
//   is refused (write the placeholder outside those quotes, where any name is safe).
// - cmd.exe, which has no safe form: its quotes ("..." toggles, ^ escapes outside them) are followed, the
//   value is put in double quotes where the placeholder stands unquoted and bare inside quotes, and a value
//   holding " % ! ^ & | < > or a control character is refused.

enum class TShell { Posix, Cmd };

#ifdef _WIN32
inline constexpr TShell SystemShell = TShell::Cmd;
#else
inline constexpr TShell SystemShell = TShell::Posix;
#endif

struct TCommandValues {
    std::string Program;
    std::string Hex;
    std::string Device;
    std::string Clock; // Hz, in decimal
    std::string Baud;
};

// A command ready for the shell: its line, and the variables the child gets (every one of the five, an
// empty value for one that has none).
struct TExpandedCommand {
    std::string CommandLine;
    std::vector<std::pair<std::string, std::string>> Environment;
};

// Raises TUserError naming a placeholder of `command` that is not one of the five, and the five.
void CheckPlaceholders(const std::string& command);

// Whether `command` holds the placeholder `name` ("device", without braces).
bool UsesPlaceholder(const std::string& command, std::string_view name);

// The command for `shell` with its placeholders replaced as above. Raises TUserError naming the placeholder,
// its value and the character when a value cannot be handed over safely where it stands.
TExpandedCommand ExpandCommand(const std::string& command, const TCommandValues& values,
                               TShell shell = SystemShell);

// The program that the shell could not find when a user's command ended with `exitCode` having printed
// `output`: sh ends with 127 ("sh: 1: NAME: not found"), cmd.exe with 9009 ("'NAME' is not recognized as an
// internal or external command"). NAME is the one the shell named, else (it printed nothing) the command's
// first word; nothing when the command ended otherwise, or printed other words with that status (its own).
std::optional<std::string> CommandNotFound(int exitCode, std::string_view output, std::string_view command,
                                           TShell shell = SystemShell);

// Whether `name` can be a device's name: 1 to 32 ASCII letters and digits ("16F877", "PIC18F452").
bool IsDeviceName(std::string_view name);
