// The settings file onto the controls (LoadSettings, at the first show) and back (SaveSettings, at the
// close): a table of files and the controls they give; the bytes a save writes; a save that fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "settings_keys.h"
#include "settings_store.h"

namespace {

// Starts from DesignedSettings() and lets the caller edit the copy, so an expected value spells
// out only the fields that differ. The default argument is an empty std::function, which tests
// false; calling it would throw std::bad_function_call, hence the check.
TGeneratorSettings Designed(const std::function<void(TGeneratorSettings&)>& change = {}) {
    TGeneratorSettings settings = DesignedSettings();
    if (change) {
        change(settings);
    }
    return settings;
}

// The settings as the view's controls hold them, read control by control.
TGeneratorSettings Shown(const TRecordingView& view) {
    // The two tables below together cover all seventeen fields. A field left out of both would
    // keep its default-constructed value here, and the comparison would say nothing about its
    // control, so a new setting needs a row in one of them.
    TGeneratorSettings settings;
    // Each row pairs a control with a pointer to the member it fills, so one loop serves all the
    // text fields. The text is copied as it stands: "12ab" or "$10" in a box comes back unchanged.
    const std::pair<TControl, std::string TGeneratorSettings::*> texts[] = {
        {TControl::Varin1TypeEditBox, &TGeneratorSettings::Var1Type},
        {TControl::Varin2TypeEditBox, &TGeneratorSettings::Var2Type},
        {TControl::ComparisonTypeEditBox, &TGeneratorSettings::ComparisonType},
        {TControl::Var1StartFromEditBox, &TGeneratorSettings::Var1Start},
        {TControl::Var2StartFromEditBox, &TGeneratorSettings::Var2Start},
        {TControl::Var1EndAtEditBox, &TGeneratorSettings::Var1End},
        {TControl::Var2EndAtEditBox, &TGeneratorSettings::Var2End},
        {TControl::Var1IncrementsEditBox, &TGeneratorSettings::Var1Inc},
        {TControl::Var2IncrementsEditBox, &TGeneratorSettings::Var2Inc},
    };
    for (const auto& [box, field] : texts) {
        settings.*field = view.Text(box);
    }
    // Every radio button is read on its own instead of deriving one from another, so states such
    // as neither Halvern nor Vesmar checked, or no device checked, come out as they are.
    const std::pair<TControl, bool TGeneratorSettings::*> flags[] = {
        {TControl::BooleanCheckBox, &TGeneratorSettings::Boolean},
        {TControl::IncrementUp1, &TGeneratorSettings::Var1Up},
        {TControl::IncrementUp2, &TGeneratorSettings::Var2Up},
        {TControl::HalvernRadioButton, &TGeneratorSettings::Halvern},
        {TControl::VesmarRadioButton, &TGeneratorSettings::Vesmar},
        {TControl::Core14RadioButton, &TGeneratorSettings::Core14},
        {TControl::Core14eRadioButton, &TGeneratorSettings::Core14e},
        {TControl::Core16RadioButton, &TGeneratorSettings::Core16},
    };
    for (const auto& [button, field] : flags) {
        settings.*field = view.Checked(button);
    }
    return settings;
}

// The settings, one "Key=value" a line, for failure messages.
std::string Describe(const TGeneratorSettings& settings) {
    std::string text;
    // Walking SettingsKeys gives the lines in that table's order, so two descriptions can be
    // compared line by line.
    for (const TSettingsKey& key : SettingsKeys) {
        text.append(key.Name).append("=").append(ValueText(settings, key)).append("\n");
    }
    return text;
}

// The seventeen keys as a new file holds them.
const TKeys DefaultKeys = {
    {"Var1Type", "sbyte"}, {"Var2Type", "sbyte"}, {"ComparisonType", "="}, {"Boolean", "0"},
    {"Var1Start", "-128"}, {"Var2Start", "-128"}, {"Var1End", "127"},      {"Var2End", "127"},
    {"Var1Inc", "1"},      {"Var2Inc", "1"},      {"Var1Up", "0"},         {"Var2Up", "0"},
    {"Halvern", "1"},      {"Vesmar", "0"},       {"Core14", "1"},         {"Core14e", "0"},
    {"Core16", "0"},
};

// Shown is what the controls must hold after loading, which is not always what is on disk. With no
// file the controls keep the designed state, Core14e checked, while the file created at that
// moment says Core14=1 and Core14e=0. DeviceGroupEnabled is true in exactly the rows whose Shown
// has Vesmar set.
struct TLoadCase {
    const char* Name;
    std::string File; // "": no file
    TGeneratorSettings Shown;
    bool DeviceGroupEnabled;
};

// The table is built at the first call, from inside a running test, so DesignedKeys is not read
// during static initialization. Being static, it also keeps the returned reference and the rows'
// strings valid for later use.
const std::vector<TLoadCase>& LoadCases() {
    static const std::vector<TLoadCase> cases = {
        {"no file: designed state kept", "", Designed(), false},
        {"every key stored",
         SettingsFileText({{"Var1Type", "word"},
                           {"Var2Type", "constant"},
                           {"ComparisonType", "<"},
                           {"Boolean", "1"},
                           {"Var1Start", "-1024"},
                           {"Var2Start", "7"},
                           {"Var1End", "12ab"},
                           {"Var2End", "2147483647"},
                           {"Var1Inc", "$10"},
                           {"Var2Inc", "524288"},
                           {"Var1Up", "1"},
                           {"Var2Up", "1"},
                           {"Halvern", "0"},
                           {"Vesmar", "1"},
                           {"Core14", "0"},
                           {"Core14e", "0"},
                           {"Core16", "1"}}),
         TGeneratorSettings{"word", "constant", "<", true, "-1024", "7", "12ab", "2147483647", "$10",
                            "524288", true, true, false, true, false, false, true},
         true},
        {"ComparisonType missing shows =",
         SettingsFileText(With(DesignedKeys, {{"ComparisonType", nullptr}})),
         Designed([](auto& s) { s.ComparisonType = "="; }), false},
        {"only the section: every key at its default", "[Options]\r\n", Designed([](auto& s) {
             // A key absent from an existing file takes its default, not its designed value. These
             // are the three keys where the two differ; the other fourteen agree, so Designed()
             // already has them right.
             s.ComparisonType = "=";
             s.Core14 = true;
             s.Core14e = false;
         }),
         false},
        {"flag 2 is set", SettingsFileText(With(DesignedKeys, {{"Boolean", "2"}})),
         Designed([](auto& s) { s.Boolean = true; }), false},
        {"flag 0x10 is set", SettingsFileText(With(DesignedKeys, {{"Var2Up", "0x10"}})),
         Designed([](auto& s) { s.Var2Up = true; }), false},
        {"flag abc reads as its default, set",
         SettingsFileText(With(DesignedKeys, {{"Core14", "abc"}, {"Core14e", "0"}})), Designed([](auto& s) {
             // Core14e is stored as 0 so that only Core14's default of 1 can check a device. If
             // "abc" were read as 0, no device would be checked and the row would fail.
             s.Core14 = true;
             s.Core14e = false;
         }),
         false},
        {"flag abc reads as its default, clear", SettingsFileText(With(DesignedKeys, {{"Core14e", "abc"}})),
         Designed([](auto& s) { s.Core14e = false; }), false},
        {"Halvern and Vesmar both set: Vesmar chosen",
         SettingsFileText(With(DesignedKeys, {{"Halvern", "1"}, {"Vesmar", "1"}})), Designed([](auto& s) {
             // The two buttons exclude each other, so two stored ones cannot both show. Vesmar
             // stays on, and with it the device group is enabled.
             s.Halvern = false;
             s.Vesmar = true;
         }),
         true},
        {"Halvern and Vesmar both clear: neither chosen",
         SettingsFileText(With(DesignedKeys, {{"Halvern", "0"}, {"Vesmar", "0"}})),
         Designed([](auto& s) { s.Halvern = false; }), false},
        {"all device flags clear: no device checked",
         SettingsFileText(With(DesignedKeys, {{"Vesmar", "1"}, {"Halvern", "0"}, {"Core14e", "0"}})),
         Designed([](auto& s) {
             // The group is enabled because Vesmar is chosen, whether or not a device inside it is
             // checked.
             s.Halvern = false;
             s.Vesmar = true;
             s.Core14e = false;
         }),
         true},
        {"Core14 set turns Core14e off",
         SettingsFileText(With(DesignedKeys, {{"Core14", "1"}, {"Core14e", nullptr}})), Designed([](auto& s) {
             // The null value drops Core14e from the file, leaving it at its default of 0. The
             // designed state has Core14e checked, so loading has to clear it, not merely check
             // Core14.
             s.Core14 = true;
             s.Core14e = false;
         }),
         false},
        {"Core14 and Core14e both set: the later key wins",
         SettingsFileText(With(DesignedKeys, {{"Core14", "1"}, {"Core14e", "1"}})), Designed(), false},
        {"key names in another case", "[options]\r\nvar1type=float\r\nCOMPARISONTYPE=<=\r\n",
         Designed([](auto& s) {
             // A lookup that minded case would show the default "sbyte" here. The file holds only
             // two keys, so the other fifteen take their defaults, which is why Core14 and Core14e
             // change as well.
             s.Var1Type = "float";
             s.ComparisonType = "<=";
             s.Core14 = true;
             s.Core14e = false;
         }),
         false},
    };
    return cases;
}

TEST(SettingsOnControls, LoadAtTheFirstShow) {
    for (const TLoadCase& row : LoadCases()) {
        // Names the row in any failure below, since all rows share the same checks and a failed
        // EXPECT lets the loop go on.
        SCOPED_TRACE(row.Name);
        TFormFixture form;
        form.Open(row.File.empty() ? nullptr : row.File.c_str());

        // The controls are read directly from the view first, then through the form logic's own
        // ControlSettings(). Both must match the row, so an error in the logic's reading cannot
        // hide one in the loading.
        EXPECT_EQ(Shown(form.View), row.Shown) << Describe(Shown(form.View));
        EXPECT_EQ(form.Logic->ControlSettings(), row.Shown);
        if (!row.File.empty()) {
            // The window's radio buttons and the settings layer (comparison-gen --settings) follow one rule.
            TGeneratorSettings applied = DesignedSettings();
            // ApplyStoredValues edits the settings in place, so it has to start from the designed
            // state, as the window's controls do.
            ApplyStoredValues(applied, StoredValuesFromBytes(row.File));
            EXPECT_EQ(Shown(form.View), applied) << Describe(applied);
        }
        EXPECT_EQ(form.View.Enabled(TControl::DeviceGroupBox), row.DeviceGroupEnabled);
        // With the group disabled the result is false whatever a button's own state is; with it
        // enabled, each of the three buttons must be enabled too.
        for (TControl device :
             {TControl::Core14RadioButton, TControl::Core14eRadioButton, TControl::Core16RadioButton}) {
            // A button takes clicks when it and its group are enabled.
            EXPECT_EQ(form.View.Enabled(device) && form.View.Enabled(TControl::DeviceGroupBox),
                      row.DeviceGroupEnabled)
                << Name(device);
        }
        // Loading writes nothing into an existing file; a missing one is created with the defaults.
        EXPECT_EQ(ReadFileBytes(form.Path), row.File.empty() ? SettingsFileText(DefaultKeys) : row.File);
        EXPECT_TRUE(form.View.Errors.empty());
    }
}

// The file is read at the first show only: showing the window again leaves the controls as they are.
TEST(SettingsOnControls, LoadOnFirstShowOnly) {
    TFormFixture form;
    form.Open(SettingsFileText(With(DesignedKeys, {{"Var1Type", "word"}})));
    // The designed value is "sbyte", so seeing "word" proves the first show did read the file.
    EXPECT_EQ(form.View.Text(TControl::Varin1TypeEditBox), "word");
    // The file changes behind the open window. A second load would put "dword" in the box.
    WriteFileBytes(form.Path, SettingsFileText(With(DesignedKeys, {{"Var1Type", "dword"}})));
    form.View.Show();
    EXPECT_EQ(form.View.Text(TControl::Varin1TypeEditBox), "word");
}

// Saved is the whole file, compared byte for byte, so the order of keys and the line ends count as
// well as the values.
struct TSaveCase {
    const char* Name;
    std::vector<std::string> Actions; // "ControlName=text to type", or "ControlName" to click
    std::string Saved;
};

// First start, then user actions, then the window is closed: the file holds the window's state, and
// nothing is written after the close.
TEST(SettingsOnControls, SaveAtTheClose) {
    // Actions run in the order listed. VesmarRadioButton comes before Core16RadioButton because
    // the device group is disabled until Vesmar is chosen. Those two clicks change four keys, as
    // Halvern and Core14e go to 0. Typed text is saved as typed: "0x7F" is not turned into 127.
    const TSaveCase cases[] = {
        {"first start, nothing changed: the designed state", {}, SettingsFileText(DesignedKeys)},
        {"typed and clicked",
         {"Varin1TypeEditBox=constant", "ComparisonTypeEditBox=<>", "Var1StartFromEditBox=-5",
          "Var2EndAtEditBox=0x7F", "Var2IncrementsEditBox=2", "BooleanCheckBox", "IncrementUp2",
          "VesmarRadioButton", "Core16RadioButton"},
         SettingsFileText(With(DesignedKeys, {{"Var1Type", "constant"},
                                              {"ComparisonType", "<>"},
                                              {"Var1Start", "-5"},
                                              {"Var2End", "0x7F"},
                                              {"Var2Inc", "2"},
                                              {"Boolean", "1"},
                                              {"Var2Up", "1"},
                                              {"Halvern", "0"},
                                              {"Vesmar", "1"},
                                              {"Core14e", "0"},
                                              {"Core16", "1"}}))},
        {"a preset picked from a list",
         {"Var2StartFromEditBox=-131072", "Var1IncrementsEditBox=524288"},
         SettingsFileText(With(DesignedKeys, {{"Var2Start", "-131072"}, {"Var1Inc", "524288"}}))},
    };
    for (const TSaveCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TFormFixture form;
        form.Open();
        for (const std::string& action : row.Actions) {
            form.View.Act(action);
        }
        // Opening without a file has already created one with the defaults, so even the row with
        // no actions needs this close to write: Core14e goes from 0 to 1 in the file.
        form.View.CloseWindow();
        EXPECT_TRUE(form.View.Closed);
        EXPECT_EQ(ReadFileBytes(form.Path), row.Saved);

        // The box is changed first so that a late write would show, as Var2Type=word. Without a
        // change, a second save would produce the same bytes and pass unnoticed. Both ways to save
        // are then tried, the direct call and another close.
        form.View.Type(TControl::Varin2TypeEditBox, "word");
        form.Logic->SaveSettings();
        form.View.CloseWindow();
        EXPECT_EQ(ReadFileBytes(form.Path), row.Saved);
        EXPECT_TRUE(form.View.Errors.empty());
    }
}

// A file that cannot be written: the error shows at the first show and again at the close, and the
// window closes anyway.
TEST(SettingsOnControls, FailedSaveStillCloses) {
    TFormFixture form;
    // The path must be set before Open(), because the first show already tries to create the file.
    // Its parent folder does not exist, so that write fails.
    form.Path = form.Folder / "missing folder/Comparison_Gen.ini";
    const std::string expected = "Unable to write to " + form.Path + ".";
    form.Open();
    // ASSERT, not EXPECT, because the next lines index Errors[0]; going on with an empty list
    // would read out of bounds.
    ASSERT_EQ(form.View.Errors.size(), 1u);
    EXPECT_EQ(form.View.Errors[0].Text, expected);
    EXPECT_EQ(form.View.Errors[0].Caption, TFormFixture::Caption);
    // The failed write leaves the controls in the designed state, as on an ordinary first start.
    EXPECT_EQ(Shown(form.View), DesignedSettings());

    // Closes through the button, where the save test above uses CloseWindow(). The second error
    // shows that closing tries the write again instead of remembering the first failure.
    form.View.Click(TControl::CloseButton);
    ASSERT_EQ(form.View.Errors.size(), 2u);
    EXPECT_EQ(form.View.Errors[1].Text, expected);
    EXPECT_TRUE(form.View.Closed);
    EXPECT_FALSE(std::filesystem::exists(form.Path));
}

} // namespace
