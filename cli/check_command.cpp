#include "check_command.h"

#include <cstdio>
#include <optional>

#include "cli_options.h"
#include "errors.h"
#include "platform_files.h"
#include "serial_check.h"

namespace {

TNamedText ReadNamedFile(const std::string& path) {
    auto bytes = ReadRegularFile(path);
    if (!bytes) {
        throw TUserError("Unable to read " + path);
    }
    return {path, std::move(*bytes)};
}

} // namespace

int RunCheckCommand(const std::vector<std::string>& args) {
    std::vector<std::string> logPaths;
    std::optional<std::string> programPath;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (arg == "--program") {
            if (i + 1 >= args.size()) {
                throw TUserError("option --program needs a value");
            }
            if (programPath) {
                throw TUserError("--program can be given once");
            }
            programPath = args[++i];
        } else if (arg.size() > 1 && arg.front() == '-') {
            throw TUserError("unknown option '" + arg + "' for check (see --help)");
        } else {
            logPaths.push_back(arg);
        }
    }
    if (logPaths.empty()) {
        throw TUserError("check needs at least one capture file (see --help)");
    }

    std::vector<TNamedText> captures;
    for (const auto& path : logPaths) {
        captures.push_back(ReadNamedFile(path));
    }
    std::optional<TNamedText> program;
    if (programPath) {
        program = ReadNamedFile(*programPath);
    }
    const TCheckOutcome outcome = CheckCaptures(captures, program ? &*program : nullptr);
    std::fputs(outcome.Report.c_str(), stdout);
    return outcome.ExitCode;
}
