/*
 * Moves the settings between TGeneratorSettings and the profile file, and decides which path that
 * file has. Reading turns bytes into one TStoredValue per table row, which ApplyStoredValues then
 * puts into the settings; writing turns the settings into key and value pairs for the profile
 * routines. The variants that work on bytes share these steps with the ones that use the file, so
 * both give the same result. SettingsFilePath gathers facts from the disk and leaves the decision
 * to ChooseSettingsFilePath.
 */
#include "settings_store.h"

#include "platform_files.h"
#include "platform_places.h"

namespace {
constexpr std::string_view UserFolderName = "Comparison_Generator";

// The seventeen keys and their values as the file holds them, in table order.
std::vector<std::pair<std::string, std::string>> KeyValues(const TGeneratorSettings& settings) {
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(SettingsKeys.size());
    for (const auto& key : SettingsKeys) {
        values.emplace_back(std::string(key.Name), ValueText(settings, key));
    }
    return values;
}

} // namespace

TSettingsStore::TSettingsStore(std::string path) : file_(std::move(path)) {}

std::vector<TStoredValue> TSettingsStore::ReadAll() const {
    const auto bytes = ReadRegularFile(Path());
    // When no bytes come back, empty input stands in for them: no section is found and every key
    // reads as its default.
    return StoredValuesFromBytes(bytes ? *bytes : std::string());
}

std::vector<TStoredValue> StoredValuesFromBytes(std::string_view bytes) {
    std::vector<std::pair<std::string_view, std::string_view>> keys;
    keys.reserve(SettingsKeys.size());
    for (const auto& key : SettingsKeys) {
        keys.emplace_back(key.Name, key.Default);
    }
    // The texts come back in the order of `keys`, which is table order, so index i below means the
    // same key in both.
    std::vector<std::string> texts = ReadProfileStrings(bytes, SettingsSection, keys);
    std::vector<TStoredValue> values;
    values.reserve(SettingsKeys.size());
    for (size_t i = 0; i < SettingsKeys.size(); ++i) {
        const auto& key = SettingsKeys[i];
        TStoredValue value;
        // Points at the table row itself, not at a copy, as the address comparison in
        // RadioRuleClears needs.
        value.Key = &key;
        if (key.Form == TSettingsKeyForm::Flag) {
            value.Flag = FlagFromText(key, texts[i]);
        } else {
            value.Text = std::move(texts[i]);
        }
        values.push_back(std::move(value));
    }
    return values;
}

void TSettingsStore::WriteAll(const TGeneratorSettings& settings) {
    file_.WriteStrings(SettingsSection, KeyValues(settings));
}

std::string NewSettingsFileBytes(const TGeneratorSettings& settings) {
    return ProfileBytesWith({}, SettingsSection, KeyValues(settings));
}

std::string SettingsFileBytesWith(std::string_view bytes, const TGeneratorSettings& settings) {
    return ProfileBytesWith(bytes, SettingsSection, KeyValues(settings));
}

// Order decides conflicts within a radio group: with Halvern=1 and Vesmar=1 in the file, Vesmar
// comes later and clears Halvern. A file that holds only Core16=1 first sets Core14 from its
// default, then Core16 clears it.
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
    // An empty executable folder makes all three answers false, which leads to the user's folder
    // if there is one.
    const bool installed = !executableFolder.empty() && IsInstalledCopy(executableFolder);
    const bool writable = !executableFolder.empty() && FolderWritable(executableFolder);
    const bool fileExists = !executableFolder.empty() &&
                            PathKind(JoinPath(executableFolder, SettingsFileName)) == TPathKind::File;
    const std::string path =
        ChooseSettingsFilePath(executableFolder, installed, writable, fileExists, UserConfigFolder());

    // The user's folder is made on the way; should that fail, the first write reports the path it could not
    // write to.
    if (path != JoinPath(executableFolder, SettingsFileName)) {
        MakeFolders(FolderOf(path));
    }
    return path;
}

bool IsInstalledCopy(const std::string& executableDir) {
    // Checked before the name rule, so the uninstaller marks a folder of any name as installed.
    if (PathKind(JoinPath(executableDir, InstallerUninstallerName)) == TPathKind::File) {
        return true;
    }
    std::string folder = executableDir;
    // Trailing separators would hide the last name: "/usr/bin/" becomes "/usr/bin". The size check
    // keeps a lone "/" whole.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    // A "bin" folder inside another: a lone "bin" has no prefix to look in.
    if (folder == "bin" || FileNameOf(folder) != "bin") {
        return false;
    }
    // For "/usr/bin" this looks for the folder "/usr/share".
    return PathKind(JoinPath(FolderOf(folder), "share")) == TPathKind::Folder;
}

std::string ChooseSettingsFilePath(const std::string& executableDir, bool installedCopy,
                                   bool executableDirWritable, bool fileExistsBesideExecutable,
                                   const std::string& userConfigDir) {
    // An existing file keeps a copy that is not installed beside its executable even when the
    // folder is read-only; for an installed copy neither fact counts.
    const bool besideExecutable = !installedCopy && (executableDirWritable || fileExistsBesideExecutable);
    if (besideExecutable || userConfigDir.empty()) {
        return JoinPath(executableDir, SettingsFileName);
    }
    return JoinPath(JoinPath(userConfigDir, UserFolderName), SettingsFileName);
}
