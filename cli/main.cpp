// comparison-gen: the command-line host of the comparison test-program generator.

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "check_command.h"
#include "cli_options.h"
#include "generate_command.h"
#include "matrix_command.h"

int main(int argc, char** argv) {
    // A closed pipe on standard output is reported as a write error, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> args(argv + 1, argv + argc);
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
