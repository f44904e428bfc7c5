#include "settings_file_options.h"

#include "errors.h"
#include "settings_store.h"

TGeneratorSettings LoadSettingsFileAsWindow(const std::string& path) {
    const TSettingsStore store(path);
    if (!store.FileExists()) {
        throw TUserError(QuotedError(path, "' is not a settings file that exists"));
    }
    TGeneratorSettings settings = DesignedSettings();
    ApplyStoredValues(settings, store.ReadAll());
    return settings;
}

void SaveSettingsFile(const std::string& path, const TGeneratorSettings& settings) {
    TSettingsStore(path).WriteAll(settings);
}
