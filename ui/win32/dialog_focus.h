#pragma once

// The focus of a window that holds its controls as a dialog box does. The control that had the focus is
// kept while the window is not active and given back when it is activated again (or when the window itself
// is given the focus); focus asked for while the window is not active is kept for that moment. Tab and
// Shift+Tab out of a multi-line edit control (which hands them to its parent as WM_NEXTDLGCTL) move through
// the tab order.

#include <windows.h>

class TDialogFocus {
public:
    // The control with `window`'s focus, also while the window is not active (the one it gets back when it
    // is activated); nullptr when there is none.
    HWND Focused(HWND window) const;

    // Gives `control`, a child of `window`, the focus: at once when the window is active, else when it is
    // activated next.
    void Focus(HWND window, HWND control);

    // Handles `window`'s focus messages (WM_ACTIVATE, WM_SETFOCUS, WM_NEXTDLGCTL). True when the message is
    // handled and the window procedure returns `result`; false when it goes on to DefWindowProc.
    bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    HWND saved_ = nullptr; // the focused control while the window is not active
};
