#pragma once

#include <stdexcept>
#include <string>

// A failure the user is meant to read. The message is the exact text the error display shows (it adds the
// closing full stop itself), e.g. "'12ab' is not a valid integer value" or "Division by zero".
class TUserError : public std::runtime_error {
public:
    explicit TUserError(const std::string& message) : std::runtime_error(message) {}
};
