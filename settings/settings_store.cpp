#include "settings_store.h"

#include "platform_files.h"
#include "platform_places.h"

namespace {
constexpr std::string_view UserFolderName = "Comparison_Generator";
}

TSettingsStore::TSettingsStore(std::string path) : file_(std::move(path)) {}

std::vector<TStoredValue> TSettingsStore::ReadAll() const {
    std::vector<TStoredValue> values;
    values.reserve(SettingsKeys.size());
    for (const auto& key : SettingsKeys) {
        TStoredValue value;
        value.Key = &key;
        auto text = file_.ReadString(SettingsSection, key.Name, key.Default);
        if (key.Form == TSettingsKeyForm::Flag) {
            value.Flag = FlagFromText(key, text);
        } else {
            value.Text = std::move(text);
        }
        values.push_back(std::move(value));
    }
    return values;
}

void TSettingsStore::WriteAll(const TGeneratorSettings& settings) {
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(SettingsKeys.size());
    for (const auto& key : SettingsKeys) {
        values.emplace_back(std::string(key.Name), ValueText(settings, key));
    }
    file_.WriteStrings(SettingsSection, values);
}

void ApplyStoredValues(TGeneratorSettings& settings, const std::vector<TStoredValue>& values) {
    for (const auto& value : values) {
        if (value.Key->Form == TSettingsKeyForm::Text) {
            SetText(settings, *value.Key, value.Text);
        } else {
            SetFlag(settings, *value.Key, value.Flag);
        }
    }
}

std::string SettingsFilePath() {
    const std::string executableFolder = ExecutableFolder();
    const bool writable = !executableFolder.empty() && FolderWritable(executableFolder);
    const bool fileExists = !executableFolder.empty() &&
                            PathKind(JoinPath(executableFolder, SettingsFileName)) == TPathKind::File;
    const std::string path =
        ChooseSettingsFilePath(executableFolder, writable, fileExists, UserConfigFolder());

    // The user's folder is made on the way; should that fail, the first write reports the path it could not
    // write to.
    if (path != JoinPath(executableFolder, SettingsFileName)) {
        MakeFolders(FolderOf(path));
    }
    return path;
}

std::string ChooseSettingsFilePath(const std::string& executableDir, bool executableDirWritable,
                                   bool fileExistsBesideExecutable, const std::string& userConfigDir) {
    if (executableDirWritable || fileExistsBesideExecutable || userConfigDir.empty()) {
        return JoinPath(executableDir, SettingsFileName);
    }
    return JoinPath(JoinPath(userConfigDir, UserFolderName), SettingsFileName);
}
