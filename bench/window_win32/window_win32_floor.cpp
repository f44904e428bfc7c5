// The floor of a 65,535-block run in the Windows window, in a process of its own: the program's text (the
// measured run, measured_run.h), made beforehand, put into the window's own program pane with one
// WM_SETTEXT, all of it selected, put on the clipboard as CF_TEXT, and the pane painted: what the run must
// do at the least, in one piece, without handing the window its messages in between.
//
// Prints one line: floor ms=<all of it> settext_ms= select_ms= clipboard_ms= paint_ms= peak_kb=<peak working
// set> bytes=<the program's length>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "measured_run.h"
#include "unit_main.h"
#include "win32_text.h"

int main() {
    const std::string text = MeasuredRunProgram();
    const std::wstring wide = WideFromLatin1(text);

    TForm1 form("Comparison_Gen.ini"); // in the folder the benchmark starts it in
    form.Show(SW_SHOWNORMAL);
    SetForegroundWindow(form.Handle());
    const auto settle = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - settle < std::chrono::milliseconds(300)) {
        form.ProcessMessages();
        Sleep(10);
    }
    const HWND pane = form.ControlHandle("Memo1");

    using TClock = std::chrono::steady_clock;
    const TClock::time_point start = TClock::now();
    SendMessageW(pane, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    const TClock::time_point set = TClock::now();
    SendMessageW(pane, EM_SETSEL, 0, -1);
    const TClock::time_point selected = TClock::now();
    form.SetClipboardText(text);
    const TClock::time_point copied = TClock::now();
    UpdateWindow(pane);
    const TClock::time_point painted = TClock::now();

    std::printf("floor ms=%.1f settext_ms=%.1f select_ms=%.1f clipboard_ms=%.1f paint_ms=%.1f peak_kb=%zu "
                "bytes=%zu\n",
                Milliseconds(painted - start), Milliseconds(set - start), Milliseconds(selected - set),
                Milliseconds(copied - selected), Milliseconds(painted - copied), PeakWorkingSetKilobytes(),
                text.size());
    return 0;
}
