/*
 * Ties each settings key to its default text and to the member of TGeneratorSettings that holds
 * its value, and does all access through that table. Reading, writing and resetting settings are
 * loops over the rows or steps on one row, where Form decides which of the two member pointers is
 * followed. The radio rule is a pure test on two rows; SetFlag applies it to the settings.
 */
#include "settings_keys.h"

#include "integer_conversion.h"

namespace {

using S = TGeneratorSettings;
constexpr auto Text = TSettingsKeyForm::Text;
constexpr auto Flag = TSettingsKeyForm::Flag;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// In each row exactly one member pointer is set, the one that Form names; the functions below
// follow it without a null check. Each radio group has a single "1" among its defaults.
const std::array<TSettingsKey, 17> SettingsKeys{{
    {"Var1Type", Text, "sbyte", TRadioGroup::None, &S::Var1Type, nullptr},
    {"Var2Type", Text, "sbyte", TRadioGroup::None, &S::Var2Type, nullptr},
    {"ComparisonType", Text, "=", TRadioGroup::None, &S::ComparisonType, nullptr},
    {"Boolean", Flag, "0", TRadioGroup::None, nullptr, &S::Boolean},
    {"Var1Start", Text, "-128", TRadioGroup::None, &S::Var1Start, nullptr},
    {"Var2Start", Text, "-128", TRadioGroup::None, &S::Var2Start, nullptr},
    {"Var1End", Text, "127", TRadioGroup::None, &S::Var1End, nullptr},
    {"Var2End", Text, "127", TRadioGroup::None, &S::Var2End, nullptr},
    {"Var1Inc", Text, "1", TRadioGroup::None, &S::Var1Inc, nullptr},
    {"Var2Inc", Text, "1", TRadioGroup::None, &S::Var2Inc, nullptr},
    {"Var1Up", Flag, "0", TRadioGroup::None, nullptr, &S::Var1Up},
    {"Var2Up", Flag, "0", TRadioGroup::None, nullptr, &S::Var2Up},
    {"Halvern", Flag, "1", TRadioGroup::Compiler, nullptr, &S::Halvern},
    {"Vesmar", Flag, "0", TRadioGroup::Compiler, nullptr, &S::Vesmar},
    {"Core14", Flag, "1", TRadioGroup::Device, nullptr, &S::Core14},
    {"Core14e", Flag, "0", TRadioGroup::Device, nullptr, &S::Core14e},
    {"Core16", Flag, "0", TRadioGroup::Device, nullptr, &S::Core16},
}};

const TSettingsKey* FindSettingsKey(std::string_view name) {
    for (const auto& key : SettingsKeys) {
        if (key.Name.size() != name.size()) {
            continue;
        }
        bool same = true;
        // The lengths are equal here, so one index stays within both names.
        for (size_t i = 0; i < name.size() && same; ++i) {
            same = LowerAscii(key.Name[i]) == LowerAscii(name[i]);
        }
        if (same) {
            return &key;
        }
    }
    return nullptr;
}

TGeneratorSettings FileDefaultSettings() {
    TGeneratorSettings settings;
    for (const auto& key : SettingsKeys) {
        if (key.Form == TSettingsKeyForm::Text) {
            settings.*key.Text = std::string(key.Default);
        } else {
            // Assigned directly, without the radio rule: the table's defaults must themselves
            // leave at most one flag set per group.
            settings.*key.Flag = key.Default == "1";
        }
    }
    return settings;
}

void SetText(TGeneratorSettings& settings, const TSettingsKey& key, std::string value) {
    settings.*key.Text = std::move(value);
}

bool RadioRuleClears(const TSettingsKey& key, bool value, const TSettingsKey& other) {
    // Rows are told apart by address, so `key` must be the element of SettingsKeys itself; a copy
    // would count as another member of its own group.
    return value && key.Group != TRadioGroup::None && other.Group == key.Group && &other != &key;
}

void SetFlag(TGeneratorSettings& settings, const TSettingsKey& key, bool value) {
    // Setting Core16 clears Core14 and Core14e first. Clearing Core16 changes nothing else, so a
    // group can end with no flag set.
    for (const auto& other : SettingsKeys) {
        if (RadioRuleClears(key, value, other)) {
            settings.*other.Flag = false;
        }
    }
    settings.*key.Flag = value;
}

std::string ValueText(const TGeneratorSettings& settings, const TSettingsKey& key) {
    if (key.Form == TSettingsKeyForm::Text) {
        return settings.*key.Text;
    }
    return settings.*key.Flag ? "1" : "0";
}

bool FlagFromText(const TSettingsKey& key, std::string_view text) {
    // This tests whether the conversion succeeded, not the number: for Halvern "0" gives false,
    // while "abc" falls through to its default, true.
    if (const auto value = TryStrToInt(text)) {
        return *value != 0;
    }
    return key.Default == "1";
}
