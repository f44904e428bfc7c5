// Command lines of any arguments (the input split at NUL bytes): the option parser of comparison-gen and of
// its check and run commands, and every --set applied to the settings, must never crash; what they accept
// must hold no empty file or folder name, and a run they accept has programs and one way to run them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check_command.h"
#include "cli_options.h"
#include "errors.h"
#include "run_command.h"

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

    try {
        const TRunArguments run = ParseRunArguments(args);
        if (!run.Help) {
            const TRunnerOptions& options = run.Options;
            Require(run.Campaign.has_value() != !options.Programs.empty());
            Require(!run.Campaign || !run.Campaign->empty());
            for (const std::string& program : options.Programs) {
                Require(!program.empty());
            }
            Require(options.Simulate != options.Upload.has_value());
            Require(options.Upload.has_value() == options.Port.has_value());
            Require(options.Jobs >= 1 && (options.Simulate || options.Jobs == 1));
            Require(run.ShardIndex >= 1 && run.ShardIndex <= run.ShardCount);
            Require(!options.Report || !options.Report->empty());
        }
    } catch (const TUserError&) {
    }
    return 0;
}
