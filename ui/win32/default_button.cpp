/*
 * Drives default-button drawing from the keyboard focus alone, and turns an Enter key message into
 * a button click.
 */
#include "default_button.h"

void ShowDefaultButton(std::span<const HWND> buttons) {
    const HWND focus = GetFocus();
    for (const HWND button : buttons) {
        if (!button) {
            continue;
        }
        const bool isDefault = button == focus;
        // Only a style that differs is sent, so repeated calls cause no needless redraws.
        if (((GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) != isDefault) {
            SendMessageW(button, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        }
    }
}

bool PressedByEnter(const MSG& message, std::span<const HWND> buttons) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN ||
        (GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU) | GetKeyState(VK_SHIFT)) < 0) {
        return false;
    }
    for (const HWND button : buttons) {
        if (button && message.hwnd == button) {
            // Bit 30 is set when the key was already down, so auto-repeat is swallowed without
            // another click.
            if ((message.lParam & (1 << 30)) == 0 && IsWindowEnabled(message.hwnd)) {
                SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            }
            return true;
        }
    }
    return false;
}
