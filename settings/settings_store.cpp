#include "settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view UserFolderName = "Comparison_Generator";

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

// The folder that holds the running executable, or "" when it cannot be found.
std::string ExecutableFolder() {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0) {
            return "";
        }
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2); // the link may have been cut: read it again with more room
    }
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : target.substr(0, slash);
}

} // namespace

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

std::string UserConfigDir() {
    // A relative $XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && configHome[0] == '/') {
        return configHome;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] == '\0') {
        return "";
    }
    return JoinPath(home, ".config");
}

std::string SettingsFilePath() {
    const std::string executableFolder = ExecutableFolder();
    const bool writable = !executableFolder.empty() && access(executableFolder.c_str(), W_OK) == 0;
    const bool fileExists =
        !executableFolder.empty() && TProfileFile(JoinPath(executableFolder, SettingsFileName)).Exists();
    const std::string path = ChooseSettingsFilePath(executableFolder, writable, fileExists, UserConfigDir());

    // The user's folder is made on the way; should that fail, the first write reports the path it could not
    // write to.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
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
