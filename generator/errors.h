#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A failure the user is meant to read. The message is the exact text the error display shows (it adds the
// closing full stop itself), e.g. "'12ab' is not a valid integer value" or "Division by zero".
class TUserError : public std::runtime_error {
public:
    explicit TUserError(const std::string& message) : std::runtime_error(message) {}
};

// "'<text><rest>": the form of the messages that quote what the user typed, e.g.
// QuotedError("12ab", "' is not a valid integer value").
inline std::string QuotedError(std::string_view text, std::string_view rest) {
    std::string message;
    message.reserve(text.size() + rest.size() + 1);
    message.append("'").append(text).append(rest);
    return message;
}
