#include "generate_command.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "errors.h"
#include "generator.h"
#include "integer_conversion.h"
#include "output_file.h"
#include "output_rules.h"
#include "parts_host.h"
#include "platform_files.h"
#include "progress.h"
#include "settings_file_options.h"
#include "stream_host.h"
#include "vocabulary.h"

namespace {

// The six numbers in the order the run parses them, so that the first bad one is the one the run would name.
struct TNumberKey {
    std::string_view Name;
    std::string TGeneratorSettings::*Field;
};
constexpr TNumberKey NumberKeys[] = {
    {"Var1Inc", &TGeneratorSettings::Var1Inc},     {"Var2Inc", &TGeneratorSettings::Var2Inc},
    {"Var1Start", &TGeneratorSettings::Var1Start}, {"Var1End", &TGeneratorSettings::Var1End},
    {"Var2Start", &TGeneratorSettings::Var2Start}, {"Var2End", &TGeneratorSettings::Var2End},
};

void CheckKind(std::string_view key, const std::string& text) {
    if (FindOperandKind(text) != nullptr) {
        return;
    }
    std::string kinds;
    for (const auto& kind : OperandKinds) {
        kinds += kinds.empty() ? "" : " ";
        kinds += kind.Text;
    }
    throw TUserError(std::string(key) + ": " +
                     QuotedError(ShownValue(text), "' is not a valid operand type (valid: " + kinds + ")"));
}

void CheckNumbers(const TGeneratorSettings& settings) {
    for (const auto& key : NumberKeys) {
        const std::string& text = settings.*key.Field;
        if (!TryStrToInt(text)) {
            throw TUserError(std::string(key.Name) + ": " +
                             QuotedError(ShownValue(text), "' is not a valid integer value"));
        }
    }
}

// The window's run divides the span of the governing operand by its step after the first block, and reports
// only "Division by zero"; the command line names the step before anything is written.
void CheckLockstepStep(const TGeneratorSettings& settings, const TRunOptions& run) {
    if (run.Values != TValuePlan::Lockstep) {
        return; // every pair refuses a zero step in its own words; boundaries use no step
    }
    const TRunNumbers numbers = ParseRunNumbers(settings);
    const bool governs1 = LockstepGoverningOperand(numbers) == 1;
    if ((governs1 ? numbers.Increment1 : numbers.Increment2) == 0) {
        throw TUserError(std::string(governs1 ? "Var1Inc" : "Var2Inc") +
                         ": a step of 0 divides the span by zero");
    }
}

} // namespace

void CheckNumbersForRun(const TGeneratorSettings& settings, const TRunOptions& run) {
    CheckNumbers(settings);
    CheckLockstepStep(settings, run);
}

void CheckSettingsForRun(const TGeneratorSettings& settings, const TRunOptions& run) {
    CheckNumbers(settings);
    CheckKind("Var1Type", settings.Var1Type);
    CheckKind("Var2Type", settings.Var2Type);
    CheckLockstepStep(settings, run);
}

TGeneratorSettings SettingsFromOptions(const TCliOptions& options) {
    TGeneratorSettings settings =
        options.SettingsPath.empty() ? DesignedSettings() : LoadSettingsFileAsWindow(options.SettingsPath);
    for (const auto& set : options.Sets) {
        ApplySetOption(settings, set);
    }
    return settings;
}

// The files of one program's run, refused before anything is read or written when an output may not be
// written or would overwrite the settings file read or the other output. --save-settings may rewrite the file
// that --settings read: that is how a settings file is updated.
void CheckGenerateFiles(const TCliOptions& options) {
    TFileRoles roles;
    if (!options.SettingsPath.empty()) {
        roles.Input("--settings", options.SettingsPath);
    }
    if (!options.OutputIsStandardOutput()) {
        TFileRoles::TAlsoWrites parts;
        if (options.Run.MaxBlocks > 0) {
            parts = [path = options.OutputPath](std::string_view name) {
                return PartNumberOf(name, path).has_value();
            };
        }
        roles.Output("-o", options.OutputPath, parts);
    }
    if (!options.SaveSettingsPath.empty()) {
        roles.Output("--save-settings", options.SaveSettingsPath, {}, "--settings");
    }
    roles.Check();
}

int RunGenerateCommand(const TCliOptions& options) {
    CheckGenerateFiles(options);
    const TGeneratorSettings settings = SettingsFromOptions(options);
    if (!options.SaveSettingsPath.empty()) {
        SaveSettingsFile(options.SaveSettingsPath, settings);
    }
    CheckSettingsForRun(settings, options.Run);

    // A run that may be split writes several files: a second run onto the same name waits for this one to
    // end, so that the folder never holds parts of both.
    const bool inParts = options.Run.MaxBlocks > 0 && !options.OutputIsStandardOutput();
    TNameLock lock;
    if (inParts) {
        lock = TNameLock::Take(options.OutputPath, [&] {
            if (!options.Quiet) {
                std::fprintf(stderr, "%s is being written by another run: waiting for it to end\n",
                             ShownValue(options.OutputPath).c_str());
                std::fflush(stderr);
            }
        });
    }

    TProgressLine progress(TProgressLine::TerminalStream(options.OutputIsStandardOutput()));
    TPartsHost host(settings, options.OutputPath);
    host.SetProgress(&progress);
    const auto print = [&](std::string_view text) {
        progress.Finish();
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
    };
    host.SetMessageSink([&](TMessageKind kind, std::string_view text) {
        if (kind == TMessageKind::Refusal) {
            // The way to write it all the same (a run split in parts refused is one split in longer ones).
            print(std::string(text) +
                  "; --max-blocks 100 (with -o FILE) writes it as programs of 100 at most");
        } else if (!options.Quiet) {
            print(text);
        }
    });
    TComparisonGenerator generator;
    const TRunResult result = generator.Generate(settings, host, options.Run);
    progress.Finish();
    if (result.End == TRunEnd::Refused) {
        return 1;
    }
    if (inParts) {
        // Parts or a whole program that an earlier run left beside this one's would contradict it.
        RemoveOtherParts(options.OutputPath, static_cast<int32_t>(host.Files().size()));
    }
    if (options.Strict && !result.Warnings.empty()) {
        // The warnings are why the status is 1: -q does not hide them then.
        if (options.Quiet) {
            for (const auto& warning : result.Warnings) {
                print(EscapeControlCharacters(warning));
            }
        }
        return 1;
    }
    return 0;
}
