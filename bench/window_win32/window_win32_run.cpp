// One 65,535-block run in the Windows window (the measured run, measured_run.h), in a process of its own,
// measured from outside the window: the window is TForm1 as the shipped program makes it, its settings read
// from Comparison_Gen.ini in the folder the benchmark starts it in, and this program presses Generate
// (BM_CLICK, which returns when the run is over) and watches.
//
// How long the window goes without handling its messages is seen from a thread of this program: it posts a
// tick to a window of its own on the window's thread, waits until the tick has been handled (which happens
// only when the window hands its messages over), and posts the next 1 ms later; the longest time between
// two handled ticks is the longest gap. After the run this program's own loop hands the window its
// messages until none is left (its last paints included), and each message's handling counts as a gap too.
//
// Prints one line: window run_ms=<Generate pressed to the run's end> idle_ms=<Generate pressed to the
// window idle again> longest_gap_ms=<the longest gap from the press until idle> peak_kb=<peak working set>
// bytes=<the clipboard's text>, and writes the clipboard's text to window.bas in the folder it runs in.
// Exit status 1 when the window does not hold the run's settings or the clipboard does not hold the run's
// program.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "measured_run.h"
#include "unit_main.h"

namespace {

using TClock = std::chrono::steady_clock;

// The longest time between two chances the window had to handle its messages, once started.
class TGapClock {
public:
    void Start() {
        last_ = TClock::now();
        longest_ = {};
    }
    // The window has a chance to handle its messages now.
    void Mark() {
        const TClock::time_point now = TClock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    TClock::duration Longest() const { return longest_; }

private:
    TClock::time_point last_;
    TClock::duration longest_{};
};

// Posts ticks to a message-only window on the thread that makes it, one at a time, 1 ms after the last was
// handled; each handled tick marks the gap clock.
class TTicker {
public:
    explicit TTicker(TGapClock& gaps) : gaps_(gaps) {
        WNDCLASSEXW tickClass{};
        tickClass.cbSize = sizeof tickClass;
        tickClass.lpfnWndProc = &TTicker::TickProc;
        tickClass.hInstance = GetModuleHandleW(nullptr);
        tickClass.lpszClassName = L"TBenchTicker";
        RegisterClassExW(&tickClass);
        window_ = CreateWindowExW(0, tickClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  tickClass.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        handled_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    ~TTicker() {
        Stop();
        DestroyWindow(window_);
        CloseHandle(handled_);
    }
    TTicker(const TTicker&) = delete;
    TTicker& operator=(const TTicker&) = delete;

    void Start() {
        stop_ = false;
        thread_ = std::thread([this] {
            while (!stop_) {
                PostMessageW(window_, WM_APP, 0, 0);
                WaitForSingleObject(handled_, INFINITE);
                Sleep(1);
            }
        });
    }
    // Ends the ticks; a tick posted and not yet handled stays in the queue (handling it marks the clock).
    void Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            SetEvent(handled_);
            thread_.join();
        }
    }

private:
    static LRESULT CALLBACK TickProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP) {
            auto* ticker = reinterpret_cast<TTicker*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            ticker->gaps_.Mark();
            SetEvent(ticker->handled_);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    TGapClock& gaps_;
    HWND window_ = nullptr;
    HANDLE handled_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The clipboard's CF_TEXT (asking its owner for a promised text), "" when there is none.
std::string ClipboardText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner)) {
        return text;
    }
    if (const HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            text.assign(bytes);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace

int main() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);

    TForm1 form("Comparison_Gen.ini"); // in the folder the benchmark starts it in
    form.Show(SW_SHOWNORMAL);
    SetForegroundWindow(form.Handle());
    const TClock::time_point settle = TClock::now();
    while (TClock::now() - settle < std::chrono::milliseconds(300)) {
        form.ProcessMessages();
        Sleep(10);
    }
    if (form.Logic().ControlSettings() != MeasuredRunSettings()) {
        std::fprintf(stderr, "the window does not hold the run's settings\n");
        return 1;
    }

    TGapClock gaps;
    TTicker ticker(gaps);
    const HWND go = form.ControlHandle("GoButton");
    gaps.Start();
    ticker.Start();
    const TClock::time_point pressed = TClock::now();
    SendMessageW(go, BM_CLICK, 0, 0);
    const TClock::time_point ended = TClock::now();
    ticker.Stop();
    // Idle: the run is over and no message of any kind waits (a window to paint counts as one); a window
    // that never gets there is given up on after a minute.
    while (TClock::now() - ended < std::chrono::minutes(1)) {
        gaps.Mark();
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            form.DispatchOne(message);
        } else if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
            break;
        }
    }
    const TClock::time_point idle = TClock::now();
    const size_t peakKb = PeakWorkingSetKilobytes();

    const std::string copied = ClipboardText(form.Handle());
    std::ofstream("window.bas", std::ios::binary) << copied;
    std::printf("window run_ms=%.1f idle_ms=%.1f longest_gap_ms=%.1f peak_kb=%zu bytes=%zu\n",
                Milliseconds(ended - pressed), Milliseconds(idle - pressed), Milliseconds(gaps.Longest()),
                peakKb, copied.size());
    if (copied != MeasuredRunProgram()) {
        std::fprintf(stderr, "the clipboard does not hold the generator's program\n");
        return 1;
    }
    return 0;
}
