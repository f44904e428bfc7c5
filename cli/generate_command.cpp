#include "generate_command.h"

#include <cstdio>

#include "errors.h"
#include "generator.h"
#include "output_file.h"
#include "progress.h"
#include "settings_file_options.h"
#include "stream_host.h"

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

    TOutputFile output(options.OutputPath);
    TProgressLine progress(TProgressLine::TerminalStream(options.OutputPath.empty()));
    TStreamHost host(settings, output);
    host.SetProgress(&progress);
    TComparisonGenerator generator;
    const TRunResult result = generator.Generate(settings, host);
    progress.Finish();

    for (const auto& message : host.Messages()) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return result.End == TRunEnd::Refused ? 1 : 0;
}
