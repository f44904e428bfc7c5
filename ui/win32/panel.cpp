/*
 * Registers and runs a container window that passes its children's notifications up to its own
 * parent and can draw a bevel. The bevel flag lives in each window's extra bytes, so panels share
 * no state.
 */
#include "panel.h"

namespace {

// Window extra data of a panel: whether it draws its bevel.
constexpr int PanelBevelIndex = 0;

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
        return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_SIZE:
        // The bevel follows the edges, so a resize must redraw the whole panel, not just the newly
        // exposed strip.
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (GetWindowLongPtrW(hwnd, PanelBevelIndex) != 0) {
            RECT rect;
            GetClientRect(hwnd, &rect);
            DrawEdge(dc, &rect, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

bool RegisterPanelClass(HINSTANCE instance) {
    // The static runs the registration once; later calls return that first result, even a failure.
    static const bool registered = [instance] {
        WNDCLASSEXW panel{};
        panel.cbSize = sizeof panel;
        panel.lpfnWndProc = PanelProc;
        panel.cbWndExtra = sizeof(LONG_PTR);
        panel.hInstance = instance;
        panel.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        panel.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        panel.lpszClassName = PanelClassName;
        return RegisterClassExW(&panel) != 0;
    }();
    return registered;
}

void SetPanelBevel(HWND panel, bool bevel) {
    // Extra bytes start at zero, so a panel has no bevel until this is called; the flag is read at
    // the next paint.
    SetWindowLongPtrW(panel, PanelBevelIndex, bevel ? 1 : 0);
}
