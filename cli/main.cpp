// comparison-gen: the command-line host of the comparison test-program generator.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "errors.h"
#include "output_file.h"
#include "platform_interrupt.h"
#include "platform_places.h"

int main(int argc, char** argv) {
    // The program's bytes go out exactly as written; a closed pipe is seen as a write error, so that the
    // program can end quietly after cleaning up (EndForClosedPipe).
    PrepareStandardStreams();
    // Ctrl-C and SIGTERM remove a temporary file being written before the program ends.
    InstallInterruptCleanup();

    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    try {
        return RunCommandLine(args);
    } catch (const TClosedPipe&) {
        EndForClosedPipe();
    } catch (const std::exception& error) {
        // TUserError carries the message meant for the user; anything else is reported the same way. The
        // user's text in it is shown with its control characters escaped, so the line stays whole.
        std::fprintf(stderr, "comparison-gen: %s\n", EscapeControlCharacters(error.what()).c_str());
    }
    return 2;
}
