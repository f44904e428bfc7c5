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
