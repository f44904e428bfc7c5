#include "command_template.h"

#include "errors.h"
#include "message_text.h"

namespace {

struct TPlaceholder {
    std::string_view Name;
    std::string_view Variable;
    std::string TCommandValues::*Value;
};

constexpr TPlaceholder Placeholders[] = {
    {"program", "CG_PROGRAM", &TCommandValues::Program}, {"hex", "CG_HEX", &TCommandValues::Hex},
    {"device", "CG_DEVICE", &TCommandValues::Device},    {"clock", "CG_CLOCK", &TCommandValues::Clock},
    {"baud", "CG_BAUD", &TCommandValues::Baud},
};

constexpr std::string_view KnownPlaceholders = "{program}, {hex}, {device}, {clock} and {baud}";

// What a nested shell would read as more than text, for a value expanded inside double quotes; and what
// could change a command line of cmd.exe, whatever the quotes.
constexpr std::string_view NestedShellSpecial = "$`\\\"';&|<>()";
constexpr std::string_view CmdSpecial = "\"%!^&|<>";

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the placeholder-shaped text ("{" letters "}") at `at`, or 0.
size_t PlaceholderAt(std::string_view command, size_t at) {
    if (command[at] != '{' || (at > 0 && (command[at - 1] == '$' || command[at - 1] == '\\'))) {
        return 0;
    }
    size_t end = at + 1;
    while (end < command.size() && IsLetter(command[end])) {
        ++end;
    }
    return end > at + 1 && end < command.size() && command[end] == '}' ? end + 1 - at : 0;
}

const TPlaceholder* Known(std::string_view placeholder) {
    for (const auto& known : Placeholders) {
        if (placeholder.substr(1, placeholder.size() - 2) == known.Name) {
            return &known;
        }
    }
    return nullptr;
}

// The first character of `value` found in `special` or a control character; 0 when none.
char FirstSpecial(std::string_view value, std::string_view special) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || special.find(c) != std::string_view::npos) {
            return c;
        }
    }
    return 0;
}

std::string Refusal(std::string_view placeholder, const std::string& value, char special,
                    std::string_view why) {
    return std::string(placeholder) + " stands for " + ShownValue(value) + ", which holds '" +
           EscapeControlCharacters(std::string(1, special)) + "': " + std::string(why);
}

// sh's quoting as it reads a command, one character at a time.
struct TShQuoting {
    enum TState { Unquoted, Single, Double, Comment };
    TState State = Unquoted;
    bool Escaped = false;                      // the next character is taken as it is (after a backslash)
    bool WordStart = true;                     // an unquoted "#" here begins a comment
    size_t DoubleOpenedAt = std::string::npos; // where the double quotes now open began

    void Feed(char c, size_t at) {
        if (Escaped) {
            Escaped = false;
            WordStart = false;
            return;
        }
        switch (State) {
        case Unquoted:
            if (c == '\\') {
                Escaped = true;
            } else if (c == '\'') {
                State = Single;
            } else if (c == '"') {
                State = Double;
                DoubleOpenedAt = at;
            } else if (c == '#' && WordStart) {
                State = Comment;
            }
            WordStart = std::string_view(" \t\n;&|()<>").find(c) != std::string_view::npos;
            break;
        case Single:
            State = c == '\'' ? Unquoted : Single;
            break;
        case Double:
            if (c == '\\') {
                Escaped = true; // only before $ ` " \ or a line end does it escape; before others it is
                                // a character itself, and the next one means nothing special here anyway
            } else if (c == '"') {
                State = Unquoted;
            }
            break;
        case Comment:
            if (c == '\n') {
                State = Unquoted;
                WordStart = true;
            }
            break;
        }
    }
};

std::string Reference(std::string_view variable, bool inDoubleQuotes) {
    const std::string braced = "${" + std::string(variable) + "}";
    return inDoubleQuotes ? braced : "\"" + braced + "\"";
}

std::string ExpandForSh(const std::string& command, const TCommandValues& values) {
    // `outer` is this shell; `nested` reads the text this shell hands on within a word, which is what a
    // nested shell reads when the word is its script (sh -c '...').
    TShQuoting outer;
    TShQuoting nested;
    std::string expanded;
    const auto checkNested = [&](std::string_view name, const std::string& value) {
        if (const char special = FirstSpecial(value, NestedShellSpecial)) {
            throw TUserError(Refusal(name, value, special,
                                     "it stands inside double quotes with other text, where a shell that "
                                     "reads the text as a script (sh -c \"...\") would take that as part of "
                                     "the command; write " +
                                         std::string(name) + " outside those double quotes"));
        }
    };
    for (size_t at = 0; at < command.size();) {
        const char c = command[at];
        const size_t length =
            outer.Escaped || outer.State == TShQuoting::Comment ? 0 : PlaceholderAt(command, at);
        // '{program}' written whole: the user's own quotes, taken as {program}.
        const size_t whole =
            !outer.Escaped && outer.State == TShQuoting::Unquoted && c == '\'' && at + 1 < command.size()
                ? PlaceholderAt(command, at + 1)
                : 0;
        if (whole > 0 && at + 1 + whole < command.size() && command[at + 1 + whole] == '\'' &&
            Known(std::string_view(command).substr(at + 1, whole)) != nullptr) {
            expanded += Reference(Known(std::string_view(command).substr(at + 1, whole))->Variable, false);
            nested.Feed('x', at);
            outer.WordStart = false;
            at += whole + 2;
            continue;
        }
        if (length == 0) {
            const TShQuoting before = outer;
            outer.Feed(c, at);
            // What this shell hands on of the character: quotes and escaping backslashes are its own.
            const bool own = before.Escaped ? false
                             : before.State == TShQuoting::Unquoted
                                 ? c == '\\' || c == '\'' || c == '"' || outer.State == TShQuoting::Comment
                             : before.State == TShQuoting::Single ? c == '\''
                             : before.State == TShQuoting::Double
                                 ? c == '"' || (c == '\\' && at + 1 < command.size() &&
                                                std::string_view("$`\"\\\n").find(command[at + 1]) !=
                                                    std::string_view::npos)
                                 : true;
            if (before.State == TShQuoting::Unquoted && !before.Escaped && outer.WordStart) {
                nested = TShQuoting(); // a new word: a new script, if it is one
            } else if (!own) {
                nested.Feed(c, at);
            }
            expanded += c;
            ++at;
            continue;
        }
        const std::string_view name = std::string_view(command).substr(at, length);
        const TPlaceholder* placeholder = Known(name);
        const std::string& value = values.*placeholder->Value;
        const bool closedRightAfter = at + length < command.size() && command[at + length] == '"';
        switch (outer.State) {
        case TShQuoting::Unquoted:
            expanded += Reference(placeholder->Variable, false);
            break;
        case TShQuoting::Double:
            if (!(outer.DoubleOpenedAt + 1 == at && closedRightAfter)) {
                checkNested(name, value);
            }
            expanded += Reference(placeholder->Variable, true);
            break;
        case TShQuoting::Single:
            // Literal here: the reference is for the nested script, quoted as it stands there.
            if (nested.State == TShQuoting::Double && !nested.Escaped) {
                if (!(nested.DoubleOpenedAt + 1 == at && closedRightAfter)) {
                    checkNested(name, value);
                }
                expanded += Reference(placeholder->Variable, true);
            } else {
                expanded += Reference(placeholder->Variable, false);
            }
            break;
        case TShQuoting::Comment:
            break;
        }
        nested.Feed('x', at);
        outer.WordStart = false;
        at += length;
    }
    return expanded;
}

std::string ExpandForCmd(const std::string& command, const TCommandValues& values) {
    std::string expanded;
    bool quoted = false;
    bool caret = false;
    for (size_t at = 0; at < command.size();) {
        const char c = command[at];
        const size_t length = caret ? 0 : PlaceholderAt(command, at);
        if (length == 0) {
            if (caret) {
                caret = false;
            } else if (c == '^' && !quoted) {
                caret = true;
            } else if (c == '"') {
                quoted = !quoted;
            }
            expanded += c;
            ++at;
            continue;
        }
        const std::string_view name = std::string_view(command).substr(at, length);
        const std::string& value = values.*Known(name)->Value;
        if (const char special = FirstSpecial(value, CmdSpecial)) {
            throw TUserError(Refusal(name, value, special,
                                     "cmd.exe could take it as part of the command, and no quoting keeps "
                                     "it from doing so (a value with \" % ! ^ & | < > or a control "
                                     "character is refused)"));
        }
        expanded += quoted ? value : "\"" + value + "\"";
        at += length;
    }
    return expanded;
}

} // namespace

void CheckPlaceholders(const std::string& command) {
    for (size_t at = 0; at < command.size(); ++at) {
        if (const size_t length = PlaceholderAt(command, at); length > 0) {
            const std::string_view name = std::string_view(command).substr(at, length);
            if (Known(name) == nullptr) {
                throw TUserError("unknown placeholder " + EscapeControlCharacters(name) + " in " +
                                 ShownValue(command) + ": the placeholders are " +
                                 std::string(KnownPlaceholders));
            }
        }
    }
}

bool UsesPlaceholder(const std::string& command, std::string_view name) {
    for (size_t at = 0; at < command.size(); ++at) {
        if (const size_t length = PlaceholderAt(command, at);
            length > 0 && std::string_view(command).substr(at + 1, length - 2) == name) {
            return true;
        }
    }
    return false;
}

TExpandedCommand ExpandCommand(const std::string& command, const TCommandValues& values, TShell shell) {
    CheckPlaceholders(command);
    TExpandedCommand result;
    result.CommandLine = shell == TShell::Cmd ? ExpandForCmd(command, values) : ExpandForSh(command, values);
    for (const auto& placeholder : Placeholders) {
        result.Environment.emplace_back(placeholder.Variable, values.*placeholder.Value);
    }
    return result;
}

namespace {

// The first word of a command line as a shell reads it, without its quotes ("'/opt/cc x' -o" gives "/opt/cc
// x").
std::string FirstWord(std::string_view command) {
    std::string word;
    char quote = 0;
    size_t at = command.find_first_not_of(" \t");
    for (; at < command.size(); ++at) {
        const char c = command[at];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|') {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

// The lines of `output`, without their line ends.
template <typename TVisit> void ForEachLine(std::string_view output, const TVisit& visit) {
    while (!output.empty()) {
        const size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (visit(line)) {
            return;
        }
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    }
}

// The name sh gave in "sh: 1: NAME: not found" (dash), "bash: line 1: NAME: command not found" or
// "sh: NAME: No such file or directory".
std::string NameShGave(std::string_view output) {
    std::string name;
    ForEachLine(output, [&](std::string_view line) {
        for (const std::string_view end :
             {": not found", ": command not found", ": No such file or directory"}) {
            if (line.ends_with(end)) {
                line.remove_suffix(end.size());
                const size_t colon = line.rfind(": ");
                name = std::string(colon == std::string_view::npos ? line : line.substr(colon + 2));
                return true;
            }
        }
        return false;
    });
    return name;
}

// The name cmd.exe gave in "'NAME' is not recognized as an internal or external command," (Wine's cmd:
// "Can't recognize 'NAME ARGS' as an internal or external command, or batch script.").
std::string NameCmdGave(std::string_view output) {
    std::string name;
    ForEachLine(output, [&](std::string_view line) {
        const size_t close = line.find("' is not recognized");
        const size_t wineOpen = line.find("recognize '");
        const size_t wineClose = line.find("' as an internal or external command");
        const size_t end = close != std::string_view::npos ? close : wineClose;
        const size_t open = close != std::string_view::npos      ? line.find('\'')
                            : wineOpen != std::string_view::npos ? wineOpen + 10
                                                                 : std::string_view::npos;
        if (open == std::string_view::npos || end == std::string_view::npos || end <= open) {
            return false;
        }
        const std::string_view quoted = line.substr(open + 1, end - open - 1);
        name = close != std::string_view::npos ? std::string(quoted) : FirstWord(quoted);
        return true;
    });
    return name;
}

} // namespace

std::optional<std::string> CommandNotFound(int exitCode, std::string_view output, std::string_view command,
                                           TShell shell) {
    if (exitCode != (shell == TShell::Cmd ? 9009 : 127)) {
        return std::nullopt;
    }
    const std::string name = shell == TShell::Cmd ? NameCmdGave(output) : NameShGave(output);
    if (!name.empty()) {
        return name;
    }
    // The shell says so when it cannot find a program: other words are the program's own, ending with a
    // status that happens to be the same.
    if (output.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    return FirstWord(command);
}

bool IsDeviceName(std::string_view name) {
    if (name.empty() || name.size() > 32) {
        return false;
    }
    for (const char c : name) {
        if (!IsLetter(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}
