/*
 * Remembers one child control in saved_ so that the focus survives deactivation. Focus and the
 * deactivating WM_ACTIVATE store it; the activating WM_ACTIVATE and WM_SETFOCUS give it back.
 */
#include "dialog_focus.h"

HWND TDialogFocus::Focused(HWND window) const {
    const HWND focus = GetFocus();
    if (window && focus && IsChild(window, focus)) {
        return focus;
    }
    return saved_;
}

void TDialogFocus::Focus(HWND window, HWND control) {
    saved_ = control;
    if (window && GetActiveWindow() == window) {
        ::SetFocus(control);
    }
}

bool TDialogFocus::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    // A nonzero lParam means wParam is the control's handle; otherwise a nonzero wParam asks for
    // the previous tab stop.
    case WM_NEXTDLGCTL: {
        // A multi-line pane hands Tab and Shift+Tab on to its parent: move through the tab order.
        const HWND next =
            lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
        if (next) {
            Focus(window, next);
        }
        result = 0;
        return true;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(window, focus)) {
                saved_ = focus;
            }
        } else {
            // A saved control that was destroyed or disabled meanwhile is replaced by the first
            // tab stop.
            const HWND focus = saved_ && IsWindow(saved_) && IsWindowEnabled(saved_)
                                   ? saved_
                                   : GetNextDlgTabItem(window, nullptr, FALSE);
            if (focus) {
                ::SetFocus(focus);
                // Returning here keeps DefWindowProc from moving the focus to the window itself.
                result = 0;
                return true;
            }
        }
        return false;
    case WM_SETFOCUS:
        if (saved_ && IsWindow(saved_) && IsWindowEnabled(saved_)) {
            ::SetFocus(saved_);
        }
        result = 0;
        return true;
    default:
        return false;
    }
}
