#pragma once

#include <string>
#include <vector>

// `comparison-gen check LOG... [--program FILE]`: reads the captures (and the program), prints the report of
// CheckCaptures on standard output and returns its exit status. Usage errors, unreadable files and captures
// without a result line are raised as TUserError.
int RunCheckCommand(const std::vector<std::string>& args);
