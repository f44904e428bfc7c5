// Prints the screen point at the centre of a control of the window "Vesmar Comparison Generator" ("X Y"),
// found by its caption, so that a script can click it with xdotool wherever the window manager has put the
// window and however high it has made the frame. Wine's screen coordinates are the X screen's.
// Usage: window_point CAPTION          (exit status 1 when there is no such window or control)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct TSearch {
    std::wstring Caption;
    HWND Found = nullptr;
};

BOOL CALLBACK FindByCaption(HWND control, LPARAM search) {
    auto* wanted = reinterpret_cast<TSearch*>(search);
    wchar_t caption[256] = {};
    GetWindowTextW(control, caption, 256);
    if (wanted->Caption == caption && IsWindowVisible(control)) {
        wanted->Found = control;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: window_point CAPTION\n", stderr);
        return 2;
    }
    const HWND window = FindWindowW(L"TForm1", L"Vesmar Comparison Generator");
    if (!window) {
        return 1;
    }
    TSearch search;
    const std::string caption = argv[1];
    search.Caption.assign(caption.begin(), caption.end());
    EnumChildWindows(window, FindByCaption, reinterpret_cast<LPARAM>(&search));
    if (!search.Found) {
        return 1;
    }
    RECT rect;
    GetWindowRect(search.Found, &rect);
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
}
