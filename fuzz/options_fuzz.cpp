// Command lines of any arguments (the input split at NUL bytes): the option parser of comparison-gen and of
// its check command, and every --set applied to the settings, must never crash; what they accept must hold
// no empty file or folder name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check_command.h"
#include "cli_options.h"
#include "errors.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty() && args.size() < 64) {
        const size_t end = input.find('\0');
        args.emplace_back(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }

    try {
        const TCliOptions options = ParseCliOptions(args);
        TGeneratorSettings settings = DesignedSettings();
        for (const std::string& set : options.Sets) {
            try {
                ApplySetOption(settings, set);
            } catch (const TUserError&) {
            }
        }
    } catch (const TUserError&) {
    }

    try {
        const TCheckArguments check = ParseCheckArguments(args);
        if (!check.Help) {
            Require(!check.Options.Captures.empty());
            for (const std::string& capture : check.Options.Captures) {
                Require(!capture.empty());
            }
            Require(!check.Options.Campaign || !check.Options.Campaign->empty());
            Require(!(check.Options.Program == "-" && check.Options.Rerun));
        }
    } catch (const TUserError&) {
    }
    return 0;
}
