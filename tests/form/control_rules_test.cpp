// The rules that tie controls together, and the error guard: the compiler and device radio buttons clicked
// by the user and set from the settings file; Cancel while idle; any failure as one error box; the error
// box's caption and text.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace {

// Choosing Vesmar, Halvern, Vesmar: each change empties both panes and the device group follows; a click on
// the button already checked changes nothing; with Halvern the device buttons take no clicks.
TEST(ControlRules, RadioButtonsClickedByTheUser) {
    struct TStep {
        TControl Click;
        bool Emptied;
        bool DeviceEnabled;
        TControl CheckedDevice;
    };
    const TStep steps[] = {
        {TControl::VesmarRadioButton, true, true, TControl::Core14eRadioButton},
        {TControl::HalvernRadioButton, true, false, TControl::Core14eRadioButton},
        {TControl::Core14RadioButton, false, false, TControl::Core14eRadioButton}, // disabled: no click
        {TControl::VesmarRadioButton, true, true, TControl::Core14eRadioButton},
        {TControl::VesmarRadioButton, false, true, TControl::Core14eRadioButton}, // already checked
        {TControl::Core16RadioButton, true, true, TControl::Core16RadioButton},
        {TControl::Core16RadioButton, false, true, TControl::Core16RadioButton},
        {TControl::Core14RadioButton, true, true, TControl::Core14RadioButton},
    };
    TFormFixture form;
    form.Open();
    for (const TStep& step : steps) {
        SCOPED_TRACE(Name(step.Click));
        form.View.Controls[TControl::Memo1].Text = "program\r\n";
        form.View.Controls[TControl::Memo2].Text = "messages\r\n";
        form.View.Click(step.Click);
        EXPECT_EQ(form.View.Memo1().empty() && form.View.Memo2().empty(), step.Emptied);
        EXPECT_EQ(form.View.Enabled(TControl::DeviceGroupBox), step.DeviceEnabled);
        for (TControl device :
             {TControl::Core14RadioButton, TControl::Core14eRadioButton, TControl::Core16RadioButton}) {
            EXPECT_EQ(form.View.Enabled(device), step.DeviceEnabled) << Name(device);
            EXPECT_EQ(form.View.Checked(device), device == step.CheckedDevice) << Name(device);
        }
    }
    EXPECT_TRUE(form.View.Errors.empty());
}

// Set from the settings file, a radio button behaves as set from code: checking one clears the others of its
// group and runs its handler; clearing a checked one only clears it; the state it already has does nothing.
TEST(ControlRules, RadioButtonsSetFromTheFile) {
    struct TCase {
        const char* Name;
        TKeys Changes;
        std::vector<std::string> Calls; // what the radio flags did, in order
    };
    const TCase cases[] = {
        {"the designed state again: nothing", {}, {}},
        {"Vesmar checked: Halvern cleared, panes emptied, device group enabled",
         {{"Halvern", "0"}, {"Vesmar", "1"}},
         {"SetChecked HalvernRadioButton 0", "SetChecked VesmarRadioButton 1", "ClearPane Memo1",
          "ClearPane Memo2", "SetEnabled DeviceGroupBox 1", "SetEnabled Core14RadioButton 1",
          "SetEnabled Core14eRadioButton 1", "SetEnabled Core16RadioButton 1"}},
        {"Halvern cleared: only cleared", {{"Halvern", "0"}}, {"SetChecked HalvernRadioButton 0"}},
        {"Core14e cleared, then Core16 checked",
         {{"Core14e", "0"}, {"Core16", "1"}},
         {"SetChecked Core14eRadioButton 0", "SetChecked Core16RadioButton 1", "ClearPane Memo1",
          "ClearPane Memo2"}},
        {"Core14 checked clears Core14e, which is then already clear",
         {{"Core14", "1"}, {"Core14e", "0"}},
         {"SetChecked Core14eRadioButton 0", "SetChecked Core14RadioButton 1", "ClearPane Memo1",
          "ClearPane Memo2"}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TFormFixture form;
        form.Open(SettingsFileText(With(DesignedKeys, row.Changes)));
        std::vector<std::string> calls;
        bool fromFlags = false;
        for (const std::string& call : form.View.Calls) {
            // The text boxes and check boxes come first; the radio flags follow them.
            fromFlags = fromFlags ||
                        (call.starts_with("SetChecked ") && call.find("RadioButton") != std::string::npos);
            if (fromFlags) {
                calls.push_back(call);
            }
        }
        EXPECT_EQ(calls, row.Calls);
        EXPECT_TRUE(form.View.Errors.empty());
    }
}

// Cancel while idle: nothing visible happens; the next run clears the request and runs to its end.
TEST(ControlRules, CancelWhileIdle) {
    TFormFixture form;
    form.Open();
    const size_t callsBefore = form.View.Calls.size();
    form.View.Click(TControl::CancelButton);
    EXPECT_EQ(form.View.Calls.size(), callsBefore);
    EXPECT_TRUE(form.Logic->CancelRequested());
}

// Any failure, of any type, ends the handler that met it and reaches the error box once; the window then
// goes on. A failure during a run ends the run on that way out too.
TEST(ControlRules, GuardShowsAnyFailureOnce) {
    struct TCase {
        const char* Name;
        std::function<void()> Fail;
        const char* Text;
    };
    const TCase cases[] = {
        {"a standard exception", [] { throw std::runtime_error("Out of paper"); }, "Out of paper."},
        {"something else thrown", [] { throw 42; }, "Unexpected failure."},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TFormFixture form;
        form.Open();
        form.View.OnProcessMessages = [&](int call) {
            if (call == 3) {
                row.Fail();
            }
        };
        form.View.Click(TControl::GoButton);
        ASSERT_EQ(form.View.Errors.size(), 1u);
        EXPECT_EQ(form.View.Errors[0].Caption, TFormFixture::Caption);
        EXPECT_EQ(form.View.Errors[0].Text, row.Text);
        EXPECT_FALSE(form.Logic->Running());
        EXPECT_TRUE(form.View.Enabled(TControl::GoButton));
        EXPECT_FALSE(form.View.RedrawHeld);
        EXPECT_EQ(form.View.Clipboard, "before");

        form.View.OnProcessMessages = nullptr;
        form.View.Click(TControl::GoButton);
        EXPECT_EQ(form.View.Errors.size(), 1u);
        EXPECT_NE(form.View.Clipboard, "before");
    }
}

TEST(ControlRules, ApplicationTitle) {
    const std::pair<const char*, const char*> cases[] = {
        {"Comparison_Generator", "Comparison_generator"},     // the program
        {"Comparison_Generator.exe", "Comparison_generator"}, // a Windows file name
        {"My.Tool.exe", "My"},                                // up to the first full stop
        {"cOMPARE", "compare"},                               // first character kept as it is
        {"X.exe", "X"},                                       // one character
        {".hidden", ""},                                      // nothing before the full stop
    };
    for (const auto& [fileName, title] : cases) {
        EXPECT_EQ(ApplicationTitle(fileName), title) << fileName;
    }
}

TEST(ControlRules, ErrorBoxText) {
    const std::pair<const char*, const char*> cases[] = {
        {"Division by zero", "Division by zero."},         // ends in a letter
        {"'-1' is not 12", "'-1' is not 12."},             // ends in a digit
        {"'12ab'", "'12ab'"},                              // a quote sorts before the full stop
        {"Done.", "Done."},                                // ends in a full stop
        {"Unable to write to /", "Unable to write to /."}, // a slash sorts after the full stop
        {"Stop!", "Stop!"},                                // ends in an exclamation mark
        {"", ""},                                          // empty
        {"caf\xe9", "caf\xe9."},                           // an 8-bit letter sorts after it too
    };
    for (const auto& [message, text] : cases) {
        EXPECT_EQ(ErrorBoxText(message), text) << message;
    }
}

} // namespace
