/*
 * Chooses a command by the first argument and hands it the arguments after that word. One constant
 * table holds each command's word, options, help and run function; RunCommandLine searches it and
 * Commands gives out the same rows. The program's own row must stay first, because it runs when no
 * word matches.
 */
#include "commands.h"

#include <array>

#include "check_command.h"
#include "compare_command.h"
#include "expect_command.h"
#include "generate_command.h"
#include "matrix_command.h"
#include "merge_command.h"
#include "run_command.h"

namespace {

// One program, or a campaign with --matrix DIR.
int RunProgramCommand(const std::vector<std::string>& args) {
    const TCliOptions options = ParseCliOptions(args);
    if (options.Help) {
        // Help is tested first, so it wins when --version is given too.
        return PrintHelp(UsageText());
    }
    if (options.Version) {
        return PrintHelp(VersionText());
    }
    if (!options.MatrixDir.empty()) {
        return RunMatrixCommand(options);
    }
    return RunGenerateCommand(options);
}

constexpr std::array<TCommand, 6> CommandTable{{
    {"", ProgramOptions, UsageText, RunProgramCommand},
    {"check", CheckOptions, CheckUsageText, RunCheckCommand},
    {"run", RunOptions, RunUsageText, RunRunCommand},
    {"expect", ExpectOptions, ExpectUsageText, RunExpectCommand},
    {"compare", CompareOptions, CompareUsageText, RunCompareCommand},
    {"merge", MergeOptions, MergeUsageText, RunMergeCommand},
}};

} // namespace

std::span<const TCommand> Commands() {
    return CommandTable;
}

int RunCommandLine(const std::vector<std::string>& args) {
    for (const TCommand& command : CommandTable) {
        // The empty name is skipped so that an empty first argument is not dropped as if it were a
        // command's word; the program's own command receives it with the rest.
        if (!command.Name.empty() && !args.empty() && args.front() == command.Name) {
            return command.Run({args.begin() + 1, args.end()});
        }
    }
    return CommandTable.front().Run(args);
}
