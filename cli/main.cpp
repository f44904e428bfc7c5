// comparison-gen: the command-line host of the comparison test-program generator.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "check_command.h"
#include "cli_options.h"
#include "errors.h"
#include "generate_command.h"
#include "matrix_command.h"
#include "output_file.h"
#include "platform_interrupt.h"
#include "platform_places.h"
#include "run_command.h"

namespace {

// Help and version text go out as the program does, so a closed pipe ends them the same way.
int PrintToStandardOutput(const std::string& text) {
    TOutputFile out("-");
    out.Write(text);
    out.Commit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The program's bytes go out exactly as written; a closed pipe is seen as a write error, so that the
    // program can end quietly after cleaning up (EndForClosedPipe).
    PrepareStandardStreams();
    // Ctrl-C and SIGTERM remove a temporary file being written before the program ends.
    InstallInterruptCleanup();

    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    try {
        if (!args.empty() && args.front() == "check") {
            return RunCheckCommand({args.begin() + 1, args.end()});
        }
        if (!args.empty() && args.front() == "run") {
            return RunRunCommand({args.begin() + 1, args.end()});
        }
        if (!args.empty() && args.front() == "expect") {
            return RunExpectCommand({args.begin() + 1, args.end()});
        }
        const TCliOptions options = ParseCliOptions(args);
        if (options.Help) {
            return PrintToStandardOutput(UsageText());
        }
        if (options.Version) {
            return PrintToStandardOutput(VersionText());
        }
        if (!options.MatrixDir.empty()) {
            return RunMatrixCommand(options);
        }
        return RunGenerateCommand(options);
    } catch (const TClosedPipe&) {
        EndForClosedPipe();
    } catch (const std::exception& error) {
        // TUserError carries the message meant for the user; anything else is reported the same way. The
        // user's text in it is shown with its control characters escaped, so the line stays whole.
        std::fprintf(stderr, "comparison-gen: %s\n", EscapeControlCharacters(error.what()).c_str());
    }
    return 2;
}
