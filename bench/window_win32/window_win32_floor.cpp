// The floor of a 65,535-block run in the Windows window, in a process of its own: the program's text (operand
// 1 "sword" -32768..32767 by 1 ascending, operand 2 "sbyte" -128..127 by 1 ascending, as
// bench/window_run.sh), made beforehand, put into the window's own program pane with one WM_SETTEXT, all of
// it selected, put on the clipboard as CF_TEXT, and the pane painted: what the run must do at the least, in
// one piece, without handing the window its messages in between.
//
// Prints one line: floor ms=<all of it> settext_ms= select_ms= clipboard_ms= paint_ms= peak_kb=<peak working
// set> bytes=<the program's length>
#include <windows.h>

#include <psapi.h> // after windows.h

#include <chrono>
#include <cstdio>
#include <string>

#include "fixed_settings_host.h"
#include "generator.h"
#include "unit_main.h"
#include "win32_text.h"

namespace {

TGeneratorSettings RunSettings() {
    TGeneratorSettings settings = DesignedSettings();
    settings.Var1Type = "sword";
    settings.Var1Start = "-32768";
    settings.Var1End = "32767";
    settings.Var1Up = true;
    settings.Var2Up = true;
    return settings;
}

class TTextHost : public TFixedSettingsHost {
public:
    using TFixedSettingsHost::TFixedSettingsHost;
    void AddProgramLine(std::string_view line) override { Text.append(line).append("\r\n"); }
    void AddMessage(std::string_view) override {}
    void ClearPanes() override { Text.clear(); }
    void ClearProgramPane() override { Text.clear(); }
    void CopyProgramToClipboard() override {}

    std::string Text;
};

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main() {
    TTextHost host(RunSettings());
    TComparisonGenerator generator;
    generator.Generate(RunSettings(), host);
    const std::wstring wide = WideFromLatin1(host.Text);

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
    form.SetClipboardText(host.Text);
    const TClock::time_point copied = TClock::now();
    UpdateWindow(pane);
    const TClock::time_point painted = TClock::now();

    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("floor ms=%.1f settext_ms=%.1f select_ms=%.1f clipboard_ms=%.1f paint_ms=%.1f peak_kb=%zu "
                "bytes=%zu\n",
                Milliseconds(painted - start), Milliseconds(set - start), Milliseconds(selected - set),
                Milliseconds(copied - selected), Milliseconds(painted - copied),
                counters.PeakWorkingSetSize / 1024, host.Text.size());
    return 0;
}
