#pragma once

// The panel: a plain child window that holds controls, as the window's settings panel and its button bar do.
// It hands every notification of its controls (WM_COMMAND, WM_NOTIFY) on to its parent, so the window
// handles them all in one place (the dialog keys send theirs there too), and draws a bevel around itself
// when it is given one.

#include <windows.h>

// The panel's window class, registered by RegisterPanelClass.
inline constexpr wchar_t PanelClassName[] = L"TPanel";

// Registers the panel's window class for this program (once; later calls do nothing). False when it cannot.
bool RegisterPanelClass(HINSTANCE instance);

// Whether the panel draws its bevel (a raised edge around its client area). A new panel draws none.
void SetPanelBevel(HWND panel, bool bevel);
