#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator_settings.h"
#include "profile_file.h"
#include "settings_keys.h"

// One key's value as read from the settings file, in the form its control takes it.
struct TStoredValue {
    const TSettingsKey* Key = nullptr;
    std::string Text;  // for a text key
    bool Flag = false; // for a flag key
};

// The settings file "Comparison_Gen.ini", section "Options", seventeen keys. Opening the store touches
// nothing on disk.
class TSettingsStore {
public:
    explicit TSettingsStore(std::string path);

    const std::string& Path() const { return file_.Path(); }
    bool FileExists() const { return file_.Exists(); }

    // Every key in table order, each read with its default (an unreadable flag reads as its default), from
    // one reading of the file. The caller applies them in this order, radio flags with the radio rules.
    std::vector<TStoredValue> ReadAll() const;

    // Writes all seventeen keys from `settings` in table order, in one replacement of the file. Raises
    // "Unable to write to <path>" on failure.
    void WriteAll(const TGeneratorSettings& settings);

    // Writes the seventeen file defaults, as for a new file.
    void WriteDefaults() { WriteAll(FileDefaultSettings()); }

private:
    TProfileFile file_;
};

// The bytes WriteAll gives a settings file that does not exist yet: the section and the seventeen keys in
// table order, CR LF after every line.
std::string NewSettingsFileBytes(const TGeneratorSettings& settings);

// Every key in table order as ReadAll gives it, from the bytes of a settings file already read.
std::vector<TStoredValue> StoredValuesFromBytes(std::string_view bytes);

// The bytes of a settings file that held `bytes` once WriteAll has written `settings` into it.
std::string SettingsFileBytesWith(std::string_view bytes, const TGeneratorSettings& settings);

// Applies values read from the file onto `settings` in the order given, exactly as the window applies them
// onto its controls: text keys take their text, flags follow SetFlag's radio rules.
void ApplyStoredValues(TGeneratorSettings& settings, const std::vector<TStoredValue>& values);

// Where the settings file lives: "Comparison_Gen.ini" in the folder of the program's executable, for a copy
// run from its own folder (a build tree, an unpacked archive). An installed copy (IsInstalledCopy), or a copy
// whose folder is not writable and holds no settings file, keeps it in the user's configuration folder
// (UserConfigFolder: $XDG_CONFIG_HOME, else ~/.config; %APPDATA% on Windows), sub-folder
// "Comparison_Generator", which is created when needed. So a copy installed in a system folder and once run
// by an administrator leaves no file there that ordinary users could not save over.
std::string SettingsFilePath();

// The uninstaller that the Windows installer puts beside the programs.
inline constexpr std::string_view InstallerUninstallerName = "Uninstall.exe";

// Whether the executable's folder is the "bin" folder of an installation prefix (/usr/bin, /usr/local/bin,
// ~/.local/bin, /opt/NAME/bin): a folder called "bin" beside a folder called "share"; or a folder where
// the Windows installer put the programs, told by its uninstaller (InstallerUninstallerName) beside them.
bool IsInstalledCopy(const std::string& executableDir);

// The rule above with its inputs given, for tests. `userConfigDir` is the configuration folder itself; the
// sub-folder is added here. Without a configuration folder the file stays beside the executable.
std::string ChooseSettingsFilePath(const std::string& executableDir, bool installedCopy,
                                   bool executableDirWritable, bool fileExistsBesideExecutable,
                                   const std::string& userConfigDir);
