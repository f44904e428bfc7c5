#include "generate_command.h"

#include <cstdio>
#include <string_view>

#include "errors.h"
#include "generator.h"
#include "integer_conversion.h"
#include "output_file.h"
#include "parts_host.h"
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
    throw TUserError(
        std::string(key) + ": " +
        QuotedError(EscapeControlCharacters(text), "' is not a valid operand type (valid: " + kinds + ")"));
}

} // namespace

void CheckNumbersForRun(const TGeneratorSettings& settings) {
    for (const auto& key : NumberKeys) {
        const std::string& text = settings.*key.Field;
        if (!TryStrToInt(text)) {
            throw TUserError(std::string(key.Name) + ": " +
                             QuotedError(EscapeControlCharacters(text), "' is not a valid integer value"));
        }
    }
}

void CheckSettingsForRun(const TGeneratorSettings& settings) {
    CheckNumbersForRun(settings);
    CheckKind("Var1Type", settings.Var1Type);
    CheckKind("Var2Type", settings.Var2Type);
}

TGeneratorSettings SettingsFromOptions(const TCliOptions& options) {
    TGeneratorSettings settings =
        options.SettingsPath.empty() ? DesignedSettings() : LoadSettingsFileAsWindow(options.SettingsPath);
    for (const auto& set : options.Sets) {
        ApplySetOption(settings, set);
    }
    return settings;
}

int RunGenerateCommand(const TCliOptions& options) {
    const TGeneratorSettings settings = SettingsFromOptions(options);
    if (!options.SaveSettingsPath.empty()) {
        SaveSettingsFile(options.SaveSettingsPath, settings);
    }
    CheckSettingsForRun(settings);

    TProgressLine progress(TProgressLine::TerminalStream(options.OutputIsStandardOutput()));
    TPartsHost host(settings, options.OutputPath);
    host.SetProgress(&progress);
    host.SetMessageSink([&](TMessageKind kind, std::string_view text) {
        if (options.Quiet && kind != TMessageKind::Refusal) {
            return;
        }
        progress.Finish();
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
    });
    TComparisonGenerator generator;
    const TRunResult result = generator.Generate(settings, host, options.Run);
    progress.Finish();
    return result.End == TRunEnd::Refused ? 1 : 0;
}
