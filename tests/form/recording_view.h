#pragma once

// A view for the form logic's tests: it holds every control's state as the designed window starts with it,
// keeps a line for every call the logic makes, and plays the user: clicks (refused on a disabled control, as
// a toolkit refuses them), typing, edits of the program pane, closing the window by its frame. During
// ProcessMessages it runs whatever a test put in OnProcessMessages, as if those events were pending.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form_logic.h"
#include "form_view.h"
#include "generator_settings.h"

// Every control with its name in the window's design, written out here on their own so that the tests do
// not lean on the logic's own mapping.
inline const std::vector<std::pair<std::string, TControl>>& ControlNames() {
    static const std::vector<std::pair<std::string, TControl>> names = {
        {"Varin1TypeEditBox", TControl::Varin1TypeEditBox},
        {"Varin2TypeEditBox", TControl::Varin2TypeEditBox},
        {"ComparisonTypeEditBox", TControl::ComparisonTypeEditBox},
        {"Var1StartFromEditBox", TControl::Var1StartFromEditBox},
        {"Var2StartFromEditBox", TControl::Var2StartFromEditBox},
        {"Var1EndAtEditBox", TControl::Var1EndAtEditBox},
        {"Var2EndAtEditBox", TControl::Var2EndAtEditBox},
        {"Var1IncrementsEditBox", TControl::Var1IncrementsEditBox},
        {"Var2IncrementsEditBox", TControl::Var2IncrementsEditBox},
        {"IncrementUp1", TControl::IncrementUp1},
        {"IncrementUp2", TControl::IncrementUp2},
        {"BooleanCheckBox", TControl::BooleanCheckBox},
        {"CompilerBox", TControl::CompilerBox},
        {"HalvernRadioButton", TControl::HalvernRadioButton},
        {"VesmarRadioButton", TControl::VesmarRadioButton},
        {"DeviceGroupBox", TControl::DeviceGroupBox},
        {"Core14RadioButton", TControl::Core14RadioButton},
        {"Core14eRadioButton", TControl::Core14eRadioButton},
        {"Core16RadioButton", TControl::Core16RadioButton},
        {"GoButton", TControl::GoButton},
        {"CancelButton", TControl::CancelButton},
        {"CloseButton", TControl::CloseButton},
        {"Memo1", TControl::Memo1},
        {"Memo2", TControl::Memo2},
    };
    return names;
}

inline std::string Name(TControl control) {
    for (const auto& [name, candidate] : ControlNames()) {
        if (candidate == control) {
            return name;
        }
    }
    return "?";
}

inline TControl ControlNamed(const std::string& name) {
    for (const auto& [candidate, control] : ControlNames()) {
        if (candidate == name) {
            return control;
        }
    }
    ADD_FAILURE() << "no control " << name;
    return TControl::Memo2;
}

class TRecordingView : public TFormView {
public:
    struct TState {
        std::string Text; // a box's text, or a pane's text with CR LF line ends
        bool Checked = false;
        bool Enabled = true;
    };
    struct TError {
        std::string Caption;
        std::string Text;
    };

    // The controls as designed.
    TRecordingView() {
        for (const auto& [name, control] : ControlNames()) {
            Controls[control] = TState{};
        }
        const TGeneratorSettings designed = DesignedSettings();
        const std::pair<TControl, std::string> texts[] = {
            {TControl::Varin1TypeEditBox, designed.Var1Type},
            {TControl::Varin2TypeEditBox, designed.Var2Type},
            {TControl::ComparisonTypeEditBox, designed.ComparisonType},
            {TControl::Var1StartFromEditBox, designed.Var1Start},
            {TControl::Var2StartFromEditBox, designed.Var2Start},
            {TControl::Var1EndAtEditBox, designed.Var1End},
            {TControl::Var2EndAtEditBox, designed.Var2End},
            {TControl::Var1IncrementsEditBox, designed.Var1Inc},
            {TControl::Var2IncrementsEditBox, designed.Var2Inc},
        };
        for (const auto& [box, text] : texts) {
            Controls[box].Text = text;
        }
        Controls[TControl::HalvernRadioButton].Checked = true;
        Controls[TControl::Core14eRadioButton].Checked = true;
        Controls[TControl::DeviceGroupBox].Enabled = false;
    }

    // ---- TFormView ----

    std::string Text(TControl box) const override { return Controls.at(box).Text; }
    void SetText(TControl box, std::string_view text) override {
        Record("SetText " + Name(box) + " " + std::string(text));
        Controls.at(box).Text = text;
    }
    bool Checked(TControl button) const override { return Controls.at(button).Checked; }
    void SetChecked(TControl button, bool checked) override {
        Record("SetChecked " + Name(button) + (checked ? " 1" : " 0"));
        Controls.at(button).Checked = checked;
    }
    bool Enabled(TControl control) const override { return Controls.at(control).Enabled; }
    void SetEnabled(TControl control, bool enabled) override {
        Record("SetEnabled " + Name(control) + (enabled ? " 1" : " 0"));
        Controls.at(control).Enabled = enabled;
        if (!enabled && Focus == control) {
            Focus = TControl::CloseButton; // the next control in the tab order, as a toolkit moves it
        }
    }
    bool HasFocus(TControl control) const override { return Focus == control; }
    void SetFocus(TControl control) override {
        Record("SetFocus " + Name(control));
        EXPECT_TRUE(Controls.at(control).Enabled) << "focus to a disabled " << Name(control);
        Focus = control;
    }
    void AppendToPane(TControl pane, std::string_view text) override {
        Record("AppendToPane " + Name(pane));
        Controls.at(pane).Text += text;
        if (pane == TControl::Memo1) {
            ++ProgramAppends;
            SelectedAll = false;
        }
    }
    void ClearPane(TControl pane) override {
        Record("ClearPane " + Name(pane));
        Controls.at(pane).Text.clear();
        if (pane == TControl::Memo1) {
            SelectedAll = false;
        }
    }
    std::string PaneText(TControl pane) const override { return Controls.at(pane).Text; }
    void ExpectPaneText(TControl pane, size_t bytes) override {
        Record("ExpectPaneText " + Name(pane));
        EXPECT_TRUE(RedrawHeld) << "a hint outside a hold";
        ExpectedPaneBytes = bytes;
    }
    void HoldPaneRedraw(TControl pane, bool held) override {
        Record(std::string("HoldPaneRedraw ") + Name(pane) + (held ? " 1" : " 0"));
        EXPECT_NE(RedrawHeld, held) << "holds and resumes alternate";
        RedrawHeld = held;
    }
    void SelectAll(TControl pane) override {
        Record("SelectAll " + Name(pane));
        SelectedAll = pane == TControl::Memo1;
    }
    void ScrollToEnd(TControl pane) override {
        Record("ScrollToEnd " + Name(pane));
        ScrolledToEnd = pane == TControl::Memo1;
    }
    void SetClipboardText(std::string_view text) override {
        Record("SetClipboardText");
        Clipboard = text;
    }
    void ShowErrorBox(std::string_view caption, std::string_view text) override {
        Record("ShowErrorBox " + std::string(text));
        Errors.push_back({std::string(caption), std::string(text)});
    }
    void ProcessMessages() override {
        ++ProcessMessagesCalls;
        if (OnProcessMessages) {
            OnProcessMessages(ProcessMessagesCalls);
        }
    }
    void Close() override {
        Record("Close");
        CloseWindow();
    }
    void ShowProgress(bool shown) override {
        Record(std::string("ShowProgress ") + (shown ? "1" : "0"));
        ProgressShown = shown;
    }
    void SetProgress(int32_t value, int32_t maximum) override {
        EXPECT_TRUE(maximum == 0 ? value == 0 : 0 <= value && value <= maximum) << value << " of " << maximum;
        Progress.emplace_back(value, maximum);
    }

    // ---- The user ----

    // A click: a push button is pressed, a check box toggles, a radio button that is clear becomes checked
    // and the others of its group clear. A disabled control, or one in a disabled group, takes no click.
    void Click(TControl control) {
        if (!Controls.at(control).Enabled || !Controls.at(GroupOf(control)).Enabled) {
            return;
        }
        switch (control) {
        case TControl::GoButton:
        case TControl::CancelButton:
        case TControl::CloseButton:
            Focus = control;
            Logic->ButtonClicked(control);
            return;
        case TControl::IncrementUp1:
        case TControl::IncrementUp2:
        case TControl::BooleanCheckBox:
            Controls.at(control).Checked = !Controls.at(control).Checked;
            return;
        default:
            break;
        }
        if (Controls.at(control).Checked) {
            return;
        }
        for (const auto& [name, other] : ControlNames()) {
            if (other != control && other != GroupOf(other) && GroupOf(other) == GroupOf(control)) {
                Controls.at(other).Checked = false;
            }
        }
        Controls.at(control).Checked = true;
        Logic->RadioButtonChecked(control);
    }

    // Replaces a box's text as typing does.
    void Type(TControl box, const std::string& text) { Controls.at(box).Text = text; }

    // Applies "ControlName=text to type" (a box) or "ControlName" (a control to click).
    void Act(const std::string& action) {
        const size_t equals = action.find('=');
        if (equals == std::string::npos) {
            Click(ControlNamed(action));
        } else {
            Type(ControlNamed(action.substr(0, equals)), action.substr(equals + 1));
        }
    }

    void EditProgramPane(const std::string& text) {
        Controls.at(TControl::Memo1).Text = text;
        Logic->ProgramPaneEdited();
    }

    // Closing by the frame or the system: the window goes when the logic lets it.
    void CloseWindow() {
        ++CloseQueries;
        if (Logic->CloseQuery()) {
            Closed = true;
        }
    }

    void Show() { Logic->Shown(); }

    // The calls recorded so far that begin with `prefix`.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> calls;
        for (const std::string& call : Calls) {
            if (call.starts_with(prefix)) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    const std::string& Memo1() const { return Controls.at(TControl::Memo1).Text; }
    const std::string& Memo2() const { return Controls.at(TControl::Memo2).Text; }

    TFormLogic* Logic = nullptr;
    std::map<TControl, TState> Controls;
    TControl Focus = TControl::Memo1;
    std::vector<std::string> Calls;
    std::vector<TError> Errors;
    std::string Clipboard = "before";
    bool SelectedAll = false;
    bool ScrolledToEnd = false;
    bool RedrawHeld = false;
    size_t ExpectedPaneBytes = 0; // the last ExpectPaneText's hint
    int ProgramAppends = 0;
    bool ProgressShown = false;
    std::vector<std::pair<int32_t, int32_t>> Progress;
    int ProcessMessagesCalls = 0;
    std::function<void(int call)> OnProcessMessages;
    int CloseQueries = 0;
    bool Closed = false;

private:
    static TControl GroupOf(TControl control) {
        switch (control) {
        case TControl::HalvernRadioButton:
        case TControl::VesmarRadioButton:
            return TControl::CompilerBox;
        case TControl::Core14RadioButton:
        case TControl::Core14eRadioButton:
        case TControl::Core16RadioButton:
            return TControl::DeviceGroupBox;
        default:
            return control;
        }
    }

    void Record(std::string call) { Calls.push_back(std::move(call)); }
};
