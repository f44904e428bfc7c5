#pragma once

// The main window on Win32, TForm1, and who does what around it.
//
// - unit_main_design.* holds the designed state as a table: every control with its name, class, parent,
//   place, caption, presets, font, tab order and initial state. The window is built from it.
// - TFormLogic (form/) holds the behaviour. TForm1 owns it and is its view (TFormView): it carries out the
//   logic's operations on the Win32 controls and reports the user's clicks, radio choices, edits of the
//   program pane and every request to close. Nothing here decides what the window does.
// - Text crosses the view as 8-bit Latin-1 and is widened to UTF-16 for the controls (win32_text.h).
// - The program pane, Memo1, is a TProgramPane (program_pane.h): held during a run, it takes the program in
//   timed pieces out of sight and paints itself from its own copy of the text.
// - The controls sit on two panels (panel.h: the settings panel and the button bar) and the window itself;
//   every notification reaches the window's procedure, and the message loop passes messages through
//   IsDialogMessage first, so the dialog keys (Tab, the arrows, Enter, Space) work as in a dialog box. The
//   window keeps its focus as a dialog box does (dialog_focus.h); Enter on a push button presses it, and the
//   focused push button is drawn as the default one (default_button.h).
// - The window's children are placed by layout.h; the program goes on the clipboard through
//   delayed_clipboard.h, which only promises a long text.

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "delayed_clipboard.h"
#include "dialog_focus.h"
#include "form_logic.h"
#include "form_view.h"
#include "program_pane.h"

class TForm1 : public TFormView {
public:
    // Builds the window, hidden, with its controls in their designed state. `settingsPath` is where the
    // settings file lives; empty means its usual place (SettingsFilePath), worked out at the first show.
    explicit TForm1(std::string settingsPath = {});
    ~TForm1() override;

    // The error box every failure reaches: owner window, caption, text (full stop included). The default
    // shows a modal MessageBox with an error icon; tests put a function here that records the message.
    using TErrorDisplay =
        std::function<void(HWND owner, const std::wstring& caption, const std::wstring& text)>;
    static TErrorDisplay ErrorDisplay;
    static void ShowMessageBox(HWND owner, const std::wstring& caption, const std::wstring& text);

    // Shows the window (ShowWindow's command, e.g. SW_SHOWNORMAL); the first show loads the settings.
    void Show(int showCommand);

    // Runs the message loop until the window has closed; returns the exit code PostQuitMessage gave.
    int Run();

    // Handles one message the way the loop does: the dialog keys first, then the window's procedures.
    void DispatchOne(MSG& message);

    HWND Handle() const { return hwnd_; }
    // A control's window by its design name or by the logic's name; nullptr when there is none.
    HWND ControlHandle(std::string_view name) const;
    HWND ControlHandle(TControl control) const;

    TFormLogic& Logic() { return logic_; }

    // TFormView on the Win32 controls.
    std::string Text(TControl box) const override;
    void SetText(TControl box, std::string_view text) override;
    bool Checked(TControl button) const override;
    void SetChecked(TControl button, bool checked) override;
    bool Enabled(TControl control) const override;
    void SetEnabled(TControl control, bool enabled) override;
    bool HasFocus(TControl control) const override;
    void SetFocus(TControl control) override;
    void AppendToPane(TControl pane, std::string_view text) override;
    void ClearPane(TControl pane) override;
    std::string PaneText(TControl pane) const override;
    void ExpectPaneText(TControl pane, size_t bytes) override;
    void HoldPaneRedraw(TControl pane, bool held) override;
    void SelectAll(TControl pane) override;
    void ScrollToEnd(TControl pane) override;
    void SetClipboardText(std::string_view text) override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;
    void ProcessMessages() override;
    void Close() override;
    void ShowProgress(bool shown) override;
    void SetProgress(int32_t value, int32_t maximum) override;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id, int code, HWND control);

    void CreateControls(std::string_view parentName, HWND parent, int offsetLeft, int offsetTop);
    HWND CreateControl(size_t row, HWND parent, int left, int top);
    void LayOut();
    int Scale(int pixels) const;

    // The radio buttons of the group that holds `row`, by row.
    std::vector<size_t> RadioGroup(size_t row) const;
    void RadioClicked(size_t row);
    // Only the checked button of a radio group (or its first, when none is) is a tab stop, so Tab into the
    // group lands on its checked button.
    void SetRadioTabStops(size_t row);

    // Gives the control at `row` the enabled state its own setting and its group box's give it.
    void ApplyEnabled(size_t row);

    // The control that has the window's focus, also while the window is not active.
    HWND FocusedControl() const;
    void FocusControl(HWND control);
    // Hands the edit control `text` at the end of its text.
    void InsertAtEnd(HWND control, std::string_view text);
    // Go, Close and Cancel, whose focused one is the default button; none once the window has gone.
    std::array<HWND, 3> PushButtons() const;

    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    std::vector<HWND> controls_;     // by row of the design table
    std::vector<bool> radioChecked_; // what a radio button showed when the view last looked, by row
    std::vector<bool> ownEnabled_;   // each control's own enabled setting, by row (a radio button is
                                     // enabled on screen only when its group box is too)
    std::vector<HFONT> fonts_;       // by TDesignFont
    TDialogFocus focus_;             // the focused control, kept while the window is not active
    bool fromView_ = false;          // the view, not the user, is changing a control
    TDelayedClipboard clipboard_;    // the program put on the clipboard, or promised to it
    TProgramPane programPane_;       // Memo1
    bool paneHadFocus_ = false;      // Memo1 had the focus when it was last held
    bool destroying_ = false;        // the destructor is taking the window down: no quit message
    TFormLogic logic_;
};
