#pragma once

// Push buttons as in a dialog box: the one with the focus is the default button, drawn so, and Enter presses
// it. The dialog manager alone would press only a button it takes for the default one, which it does not
// always after Tab or Shift+Tab, and it changes the buttons' styles itself as the focus moves between them.

#include <windows.h>

#include <span>

// Draws the button of `buttons` that has the focus as the default button, and no other as one. Null
// handles are passed over. Called whenever a button gains or loses the focus and after every message the
// window handles.
void ShowDefaultButton(std::span<const HWND> buttons);

// Enter (or keypad Enter), without Ctrl, Alt or Shift, on one of `buttons` presses it, once however long the
// key is held (a disabled button is not pressed). True when `message` was such a key on one of them: it is
// then handled, and goes no further.
bool PressedByEnter(const MSG& message, std::span<const HWND> buttons);
