// The window's size: the designed rectangle where the screen's work area holds it, else moved into the work
// area and made shorter; a window made shorter than designed (by the screen or the user) takes the height
// from the program pane alone, down to a minimum size at which every setting and button stays whole.
// The first test runs on a 1600x1200 screen and again on a 1366x768 one (see CMakeLists.txt).
#include <algorithm>
#include <string>

#include "window_fixture.h"

namespace {

RECT ScreenRect(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

RECT ClientScreenRect(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

} // namespace

class TWindowSizeTest : public TWindowTest {
protected:
    // Every control but the program pane at its designed size, and every visible one within its parent's
    // client area and the window's.
    void ExpectEveryControlWhole() {
        const RECT client = ClientScreenRect(form_->Handle());
        for (const TDesignedControl& row : DesignedControls()) {
            SCOPED_TRACE(std::string(row.Name));
            const HWND control = Control(row.Name);
            const RECT rect = ScreenRect(control);
            if (row.Parent.empty()) {
                EXPECT_EQ(rect.right - rect.left, client.right - client.left);
            } else {
                EXPECT_EQ(rect.right - rect.left, row.Width);
            }
            // (A drop-down box's own rectangle is its closed field's: designed_state_test checks its height.)
            if (row.Control != TControl::Memo1 && row.Align != TDesignAlign::Client &&
                row.Kind != TDesignKind::Box) {
                EXPECT_EQ(Height(rect), row.Height);
            }
            if (IsWindowVisible(control)) {
                EXPECT_TRUE(Inside(rect, ClientScreenRect(GetParent(control))));
                EXPECT_TRUE(Inside(rect, client));
            }
        }
        EXPECT_GE(Height(ScreenRect(Control("Panel2"))), 232);
    }
};

// Where the designed rectangle fits the work area it stands; else the whole window is within the work area,
// as high as the work area lets it be, and only the program pane is shorter than designed.
TEST_F(TWindowSizeTest, WindowFitsTheScreensWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form_->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT area = monitor.rcWork;
    const RECT designed{505, 148, 505 + 777, 148 + 872};
    const RECT frame = ScreenRect(form_->Handle());
    if (Inside(designed, area)) {
        EXPECT_TRUE(EqualRect(&frame, &designed));
        EXPECT_EQ(Height(ScreenRect(Control("Memo1"))), 469);
    } else {
        // (The window manager may move the frame a pixel or so to fit its own decoration.)
        EXPECT_TRUE(Inside(ClientScreenRect(form_->Handle()), area));
        EXPECT_EQ(frame.right - frame.left, 777);
        EXPECT_EQ(Height(frame), std::min(872L, area.bottom - area.top));
        RECT client;
        GetClientRect(form_->Handle(), &client);
        EXPECT_EQ(Height(ScreenRect(Control("Memo1"))), 469 - (834 - client.bottom));
    }
    ExpectEveryControlWhole();
}

// The user cannot make the window smaller than its minimum size; down to it, only the program pane gives up
// height (to 120 pixels at the least), and every setting and button stays whole.
TEST_F(TWindowSizeTest, ShorterWindowShrinksOnlyTheProgramPane) {
    MINMAXINFO limits{};
    SendMessageW(form_->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT least{0, 0, 761, 834 - 469 + 120};
    AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongPtrW(form_->Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(form_->Handle(), GWL_EXSTYLE)));
    EXPECT_EQ(limits.ptMinTrackSize.x, std::min(777L, least.right - least.left));
    EXPECT_EQ(limits.ptMinTrackSize.y, least.bottom - least.top);

    for (const int height : {872, 800, 700, static_cast<int>(limits.ptMinTrackSize.y)}) {
        SCOPED_TRACE(height);
        SetWindowPos(form_->Handle(), nullptr, 0, 0, 777, height, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        GetClientRect(form_->Handle(), &client);
        const int shortfall = std::max(0, 834 - static_cast<int>(client.bottom));
        EXPECT_EQ(Height(ScreenRect(Control("Memo1"))), std::max(469 - shortfall, 120));
        ExpectEveryControlWhole();
    }
    EXPECT_EQ(Height(ScreenRect(Control("Memo1"))), 120);
}
