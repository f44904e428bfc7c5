#pragma once

#include <array>
#include <string>
#include <string_view>

#include "generator_settings.h"

// The seventeen keys of the settings file, in the order the file lists them, with the value a missing key
// reads as (which is also what a new file receives). The file's defaults differ from the window's designed
// state in ComparisonType, Core14 and Core14e, on purpose: the window keeps its designed look on the very
// first start, and the first save writes what it shows.
enum class TSettingsKeyForm { Text, Flag };

// The exclusive group a flag belongs to: its radio buttons uncheck each other.
enum class TRadioGroup { None, Compiler, Device };

struct TSettingsKey {
    std::string_view Name;
    TSettingsKeyForm Form;
    std::string_view Default; // text, or "1"/"0" for a flag
    TRadioGroup Group;
    std::string TGeneratorSettings::*Text; // the field of a text key, else nullptr
    bool TGeneratorSettings::*Flag;        // the field of a flag key, else nullptr
};

extern const std::array<TSettingsKey, 17> SettingsKeys;

inline constexpr std::string_view SettingsSection = "Options";
inline constexpr std::string_view SettingsFileName = "Comparison_Gen.ini";

// The key called `name`, matched without regard to ASCII case, or nullptr.
const TSettingsKey* FindSettingsKey(std::string_view name);

// The settings as a new file holds them.
TGeneratorSettings FileDefaultSettings();

// Puts a text value into its field.
void SetText(TGeneratorSettings& settings, const TSettingsKey& key, std::string value);

// The radio rule, the one place it is kept for the settings and the window's radio buttons alike: a flag of
// a radio group (the compilers, the devices) that becomes set clears the other flags of its group; a flag
// that is cleared, or one of no group, leaves every other flag as it is. Whether giving `key` the state
// `value` clears `other`.
bool RadioRuleClears(const TSettingsKey& key, bool value, const TSettingsKey& other);

// Gives a flag the state that the window's control would take when set from code, by the radio rule.
void SetFlag(TGeneratorSettings& settings, const TSettingsKey& key, bool value);

// A flag as written to the file: "1" or "0". A text key's value as it stands.
std::string ValueText(const TGeneratorSettings& settings, const TSettingsKey& key);

// A flag's value as read from the file: the integer conversion, any non-zero value is set; a text that is not
// an integer reads as the key's default.
bool FlagFromText(const TSettingsKey& key, std::string_view text);
