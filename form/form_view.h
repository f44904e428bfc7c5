#pragma once

// TFormView: what the main window's behaviour (TFormLogic, form_logic.h) needs of a window toolkit. A view
// draws the controls as designed, carries out these operations on them, and reports what the user does by
// calling the logic (see "What a view reports" below). The logic holds no toolkit type; the view holds no
// rule of the window. One view per toolkit: the Qt window (ui/qt/), the Win32 window (ui/win32/).
//
// Text is 8-bit: every string crossing this interface is bytes, one character a byte, taken as Latin-1.
// Pane texts end every line with CR LF, the last line included; a view converts to and from whatever its
// toolkit's text controls hold.
//
// One thread. The logic calls the view only from inside a call the view made into it (or from its
// constructor's caller), and the view calls the logic only from its event handling; ProcessMessages is the
// one place where the two nest: handlers of the logic may run inside it.
//
// What a view reports, each by calling the logic's function of that name (form_logic.h):
//   Created()              once, when the window and its controls stand in their designed state;
//   Shown()                whenever the window is shown (the logic acts on the first time only);
//   ButtonClicked(button)  GoButton, CancelButton or CloseButton pressed (mouse, Enter, Space, accelerator);
//   RadioButtonChecked(b)  the user made a radio button go from clear to checked (mouse or keyboard); the
//                          view has already cleared the other buttons of its group;
//   ProgramPaneEdited()    the user changed the text of Memo1 (typing, pasting, cutting, undo);
//   CloseQuery()           the window is asked to close, by any means (the frame, the system, Alt+F4, a
//                          Close() of its own); the view closes the window only when it returns true.
// Changes the logic makes through this interface are never reported back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The window's controls that the logic addresses, by their names in the window's design.
enum class TControl {
    // Editable drop-down boxes: a text, picked from the presets or typed.
    Varin1TypeEditBox,
    Varin2TypeEditBox,
    ComparisonTypeEditBox,
    Var1StartFromEditBox,
    Var2StartFromEditBox,
    Var1EndAtEditBox,
    Var2EndAtEditBox,
    Var1IncrementsEditBox,
    Var2IncrementsEditBox,
    // Check boxes.
    IncrementUp1,
    IncrementUp2,
    BooleanCheckBox,
    // The compiler group and its radio buttons.
    CompilerBox,
    HalvernRadioButton,
    VesmarRadioButton,
    // The device group and its radio buttons.
    DeviceGroupBox,
    Core14RadioButton,
    Core14eRadioButton,
    Core16RadioButton,
    // Push buttons.
    GoButton,
    CancelButton,
    CloseButton,
    // Multi-line text areas: the program pane and the message pane.
    Memo1,
    Memo2,
};

class TFormView {
public:
    TFormView() = default;
    TFormView(const TFormView&) = delete;
    TFormView& operator=(const TFormView&) = delete;
    virtual ~TFormView() = default;

    // ---- Boxes ----

    // The text a box shows now, as typed or picked.
    virtual std::string Text(TControl box) const = 0;

    // Makes `text` the box's text, as if the user had typed it: the preset list is left as it is, and a text
    // that is none of the presets simply shows.
    virtual void SetText(TControl box, std::string_view text) = 0;

    // ---- Check boxes and radio buttons ----

    // Whether a check box or radio button is checked now.
    virtual bool Checked(TControl button) const = 0;

    // Gives exactly this one check box or radio button the state; nothing else changes, the other buttons of
    // a radio group included (the logic clears them itself), and nothing is reported to the logic. Clearing
    // the checked button of a group leaves the group with none checked.
    virtual void SetChecked(TControl button, bool checked) = 0;

    // ---- Enabled state and focus ----

    // The control's own enabled setting, as designed or as last set by SetEnabled, whatever its group's.
    virtual bool Enabled(TControl control) const = 0;

    // Enables or disables a control. A disabled control takes no input and cannot hold the focus. Disabling
    // a group box need not disable its buttons: the logic sets them one by one.
    virtual void SetEnabled(TControl control, bool enabled) = 0;

    // Whether the control holds the window's focus (the one it has the keyboard in when the window is
    // active).
    virtual bool HasFocus(TControl control) const = 0;

    // Gives the window's focus to an enabled control.
    virtual void SetFocus(TControl control) = 0;

    // ---- Panes (Memo1, Memo2) ----

    // Appends `text` at the end of the pane: whole lines, each ending in CR LF. It is the program's output,
    // not an edit: it does not go into the pane's undo history.
    virtual void AppendToPane(TControl pane, std::string_view text) = 0;

    // Empties the pane.
    virtual void ClearPane(TControl pane) = 0;

    // The pane's whole text as it stands, lines ending in CR LF (the last line only when it has one). The
    // logic asks only for a pane the user has edited; a character outside Latin-1 comes back as '?'.
    virtual std::string PaneText(TControl pane) const = 0;

    // A hint given while the pane is held: the text appended under this hold will bring the pane's whole text
    // to about `bytes`. A view may make room for it at once rather than grow the pane step by step, or ignore
    // it; the text may still end up shorter or longer.
    virtual void ExpectPaneText(TControl pane, size_t bytes) = 0;

    // Holds (true) or resumes (false) the pane's redrawing. While held the pane need not repaint or lay
    // out the text appended to it; resuming shows its whole text and repaints it once. The logic counts
    // nested holds itself: calls alternate, starting with a hold.
    virtual void HoldPaneRedraw(TControl pane, bool held) = 0;

    // Selects the pane's whole text.
    virtual void SelectAll(TControl pane) = 0;

    // Scrolls the pane so that its last line shows.
    virtual void ScrollToEnd(TControl pane) = 0;

    // ---- The system ----

    // Puts `text` on the system clipboard as plain text, replacing what it held. Lines end in CR LF; a view
    // hands the bytes on as they are where its clipboard takes 8-bit text, else converts from Latin-1.
    virtual void SetClipboardText(std::string_view text) = 0;

    // Shows a modal error box (an error icon, an OK button) over the window, with this caption and text,
    // and returns when the user has closed it. `text` is a failure's message: a file path in it is in the
    // system's file-name encoding (UTF-8 on Linux), a value typed into a box is Latin-1; a view shows UTF-8
    // where the bytes are valid UTF-8, else Latin-1.
    virtual void ShowErrorBox(std::string_view caption, std::string_view text) = 0;

    // Handles every event pending for the window, then returns. Any of the logic's entry points may run
    // inside (Cancel, Close, a close by the system ...); it never waits for an event to come.
    virtual void ProcessMessages() = 0;

    // Asks the window to close, as its frame's close button does: the view then calls the logic's
    // CloseQuery() (possibly before returning) and closes the window if that returns true.
    virtual void Close() = 0;

    // ---- The run's progress ----

    // Shows or hides the progress indicator.
    virtual void ShowProgress(bool shown) = 0;

    // Sets the progress indicator to `value` blocks of `maximum`; a maximum of 0 means the run's length is
    // not known yet (a busy indicator). 0 <= value <= maximum.
    virtual void SetProgress(int32_t value, int32_t maximum) = 0;
};
