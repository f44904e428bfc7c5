#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli_options.h"

// The commands of comparison-gen, a row each: the word that names it, its options, its --help and what runs
// it. A command's --help lists every one of its options (OptionsHelp), and the tests hold the manual page and
// the bash completion against the same rows, so no option can be missing from any of them.
struct TCommand {
    // The word after "comparison-gen" ("check"); "" for the program's own command (one program, or a campaign
    // with --matrix DIR), which runs when the first argument is no command's word.
    std::string_view Name;
    // Its options, as its parse reads them.
    std::vector<TOptionRow> (*Options)();
    // The text of its --help.
    std::string (*Help)();
    // Reads the arguments after its word, does the command and returns the exit status. Errors are raised as
    // TUserError; the reader of standard output going away as TClosedPipe.
    int (*Run)(const std::vector<std::string>& args);
};

// Every command, the program's own first.
std::span<const TCommand> Commands();

// Runs the command that the arguments after the program's name name (the program's own when the first is
// no command's word) and returns its exit status.
int RunCommandLine(const std::vector<std::string>& args);
