#include "command_template.h"

#include <string_view>

#include "errors.h"
#include "message_text.h"
#include "platform_process.h"

namespace {

struct TPlaceholder {
    std::string_view Name;
    std::string TCommandValues::*Value;
};

constexpr TPlaceholder Placeholders[] = {
    {"{program}", &TCommandValues::Program},
    {"{hex}", &TCommandValues::Hex},
    {"{device}", &TCommandValues::Device},
};

} // namespace

std::string ExpandCommand(const std::string& command, const TCommandValues& values) {
    std::string expanded;
    for (size_t at = 0; at < command.size();) {
        const TPlaceholder* found = nullptr;
        size_t quotes = 0; // 1 when the user put the placeholder in quotes of their own
        for (const auto& placeholder : Placeholders) {
            const std::string_view rest = std::string_view(command).substr(at);
            if (rest.starts_with(placeholder.Name)) {
                found = &placeholder;
            } else if (rest.size() >= placeholder.Name.size() + 2 && (rest[0] == '"' || rest[0] == '\'') &&
                       rest.substr(1).starts_with(placeholder.Name) &&
                       rest[placeholder.Name.size() + 1] == rest[0]) {
                found = &placeholder;
                quotes = 1;
            }
            if (found != nullptr) {
                break;
            }
        }
        if (found == nullptr) {
            expanded += command[at++];
            continue;
        }
        const std::string& value = values.*found->Value;
        const std::string quoted = QuoteForShell(value);
        if (quoted.empty()) {
            throw TUserError(std::string(found->Name) + " stands for '" + EscapeControlCharacters(value) +
                             "', which the shell cannot be given safely (a double quote or a line end)");
        }
        expanded += quoted;
        at += found->Name.size() + 2 * quotes;
    }
    return expanded;
}
