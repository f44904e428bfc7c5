// comparison-gen: the command-line host of the comparison test-program generator.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "check_command.h"
#include "cli_options.h"
#include "generate_command.h"
#include "matrix_command.h"
#include "platform_places.h"

int main(int argc, char** argv) {
    // The program's bytes go out exactly as written; a closed pipe is a write error, not a silent death.
    PrepareStandardStreams();

    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    try {
        if (!args.empty() && args.front() == "check") {
            return RunCheckCommand({args.begin() + 1, args.end()});
        }
        const TCliOptions options = ParseCliOptions(args);
        if (options.Help) {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (!options.MatrixDir.empty()) {
            return RunMatrixCommand(options);
        }
        return RunGenerateCommand(options);
    } catch (const std::exception& error) {
        // TUserError carries the message meant for the user; anything else is reported the same way.
        std::fprintf(stderr, "comparison-gen: %s\n", error.what());
    }
    return 2;
}
