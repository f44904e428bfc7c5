// The program pane (TProgramPane): it paints what the edit control would paint, pixel for pixel; while a run
// holds it, the screen keeps its picture; the release shows the whole program and paints the pane once.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "window_fixture.h" // windows.h, commctrl.h

namespace {

// The pixels of a window's client area as the screen shows them, once everything waiting has been painted.
std::vector<uint32_t> ClientPixels(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = GetDC(window);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + static_cast<size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

// The pixels of a rectangle of the screen.
std::vector<uint32_t> ScreenPixels(const RECT& rect) {
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    SelectObject(memory, old);
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size());
    }
    size_t count = 0;
    for (size_t i = 0; i != a.size(); ++i) {
        count += a[i] != b[i];
    }
    return count;
}

// Lines of several lengths, some far wider than the pane, and a few empty ones.
std::string PaneLines() {
    std::string text;
    for (int line = 0; line != 300; ++line) {
        char head[64];
        std::snprintf(head, sizeof head, "    If Var1 >= Var2 Then HRSOut \"%d Yes\\r\"", line);
        text += line % 11 == 5 ? "" : head;
        if (line % 7 == 3) {
            text += std::string(150, 'x') + " end";
        }
        text += "\r\n";
    }
    return text;
}

// A subclass of the pane that counts the paints that reach it.
LRESULT CALLBACK CountPaints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR count) {
    if (message == WM_PAINT) {
        ++*reinterpret_cast<int*>(count);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

std::function<void()>*& Look() {
    static std::function<void()>* look = nullptr;
    return look;
}

VOID CALLBACK LookTimer(HWND, UINT, UINT_PTR, DWORD) {
    (*Look())();
}

} // namespace

// The same text, selection and scroll position look the same painted by the pane as painted by the edit
// control itself (which it does once its text is set from outside).
TEST_F(TWindowTest, ProgramPanePaintsAsTheEditControlWould) {
    const HWND memo = Control("Memo1");
    const std::string text = PaneLines();
    const std::wstring wide = WideFromLatin1(text);
    struct TState {
        const char* Name;
        int SelectionStart, SelectionEnd; // -1: to the end
        int Columns, Lines;               // scrolled by EM_LINESCROLL
        bool ToTheEnd;                    // scrolled to the last line
    };
    const TState states[] = {
        {"Top", 0, 0, 0, 0, false},
        {"SelectionAcrossLines", 130, 700, 0, 0, false},
        {"ScrolledDownAndRight", 2000, 2100, 12, 120, false},
        {"AllSelectedAtTheEnd", 0, -1, 0, 0, true},
    };
    ::SetFocus(Control("GoButton")); // no caret in the pane
    for (const TState& state : states) {
        SCOPED_TRACE(state.Name);
        const auto show = [&] {
            SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(state.SelectionStart), state.SelectionEnd);
            SendMessageW(memo, WM_VSCROLL, SB_TOP, 0);
            SendMessageW(memo, WM_HSCROLL, SB_LEFT, 0);
            SendMessageW(memo, EM_LINESCROLL, static_cast<WPARAM>(state.Columns), state.Lines);
            if (state.ToTheEnd) {
                SendMessageW(memo, WM_VSCROLL, SB_BOTTOM, 0);
            }
            return ClientPixels(memo);
        };
        form_->ClearPane(TControl::Memo1);
        form_->AppendToPane(TControl::Memo1, text);
        const std::vector<uint32_t> own = show();
        SetWindowTextW(memo, wide.c_str()); // the pane's copy no longer stands for the text
        const std::vector<uint32_t> native = show();
        EXPECT_EQ(Differing(own, native), 0u);
        EXPECT_EQ(form_->PaneText(TControl::Memo1), text);
    }
    // Something else than the pane's background was drawn: the comparison saw text.
    form_->ClearPane(TControl::Memo1);
    const std::vector<uint32_t> empty = ClientPixels(memo);
    form_->AppendToPane(TControl::Memo1, text);
    EXPECT_GT(Differing(ClientPixels(memo), empty), 1000u);
}

namespace {

// A run of 3,999 blocks: long enough to be held for a while, and about 800 KB of program.
void SetLongerRun(TForm1& form) {
    form.SetText(TControl::Varin1TypeEditBox, "sword");
    form.SetText(TControl::Var1StartFromEditBox, "-2000");
    form.SetText(TControl::Var1EndAtEditBox, "1999");
    form.SetChecked(TControl::IncrementUp1, true);
    form.SetChecked(TControl::IncrementUp2, true);
}

} // namespace

// During a run the program pane's place on the screen keeps the picture it had when the hold began, while
// the rest of the window goes on (the progress bar moves); the release shows the whole program, painting the
// pane once.
TEST_F(TWindowTest, HeldProgramPaneLeavesTheScreenAsItWas) {
    SetLongerRun(*form_);
    const HWND memo = Control("Memo1");
    RECT place;
    GetWindowRect(memo, &place);

    int paints = 0;
    SetWindowSubclass(memo, CountPaints, 77, reinterpret_cast<DWORD_PTR>(&paints));
    std::vector<std::vector<uint32_t>> held; // the pane's place on the screen, while held
    int paintsWhileHeld = 0;
    const HWND bar = Control("RunProgressBar");
    std::function<void()> look = [&] {
        // The first block is written (the bar counts blocks): the run holds the pane.
        const bool blocks = (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) == 0;
        if (form_->Logic().Running() && blocks && held.size() < 8) {
            if (held.empty()) {
                paints = 0;
            }
            UpdateWindow(form_->Handle());
            held.push_back(ScreenPixels(place));
            paintsWhileHeld = paints;
        }
    };
    Look() = &look;
    const UINT_PTR timer = SetTimer(nullptr, 0, 40, LookTimer); // comes when the window handles its messages
    Click("GoButton");
    KillTimer(nullptr, timer);
    for (int i = 0; i != 5; ++i) {
        form_->ProcessMessages();
    }
    RemoveWindowSubclass(memo, CountPaints, 77);

    ASSERT_GE(held.size(), 3u);
    for (size_t i = 1; i != held.size(); ++i) {
        EXPECT_EQ(Differing(held[i], held.front()), 0u) << "look " << i;
    }
    EXPECT_EQ(paintsWhileHeld, 0);
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(IsWindowVisible(memo));
    EXPECT_NE(form_->PaneText(TControl::Memo2).find("3999 Comparisons"), std::string::npos)
        << form_->PaneText(TControl::Memo2);
    EXPECT_EQ(ClipboardBytes(), form_->PaneText(TControl::Memo1));
    EXPECT_GT(Differing(ScreenPixels(place), held.front()), 1000u);
}

// A long program is promised to the clipboard and handed over when asked for, by this program or when the
// window goes: the clipboard then still holds it, byte for byte.
TEST_F(TWindowTest, LongProgramStaysOnTheClipboardAfterTheWindow) {
    SetLongerRun(*form_);
    PutOnClipboard("before");
    Click("GoButton");
    const std::string program = form_->PaneText(TControl::Memo1);
    ASSERT_GT(program.size(), 512u * 1024);
    form_.reset();
    EXPECT_EQ(ClipboardBytes(), program);
}

// The window resized while the pane is held: the release gives the pane the place the layout has for it now.
TEST_F(TWindowTest, HeldProgramPaneTakesItsNewPlaceAtTheRelease) {
    const HWND memo = Control("Memo1");
    form_->HoldPaneRedraw(TControl::Memo1, true);
    form_->AppendToPane(TControl::Memo1, "held\r\n");
    SetWindowPos(form_->Handle(), nullptr, 0, 0, 1000, 1000, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(IsWindowVisible(memo));
    form_->HoldPaneRedraw(TControl::Memo1, false);
    RECT client;
    GetClientRect(form_->Handle(), &client);
    RECT place;
    GetWindowRect(memo, &place);
    MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&place), 2);
    const RECT expected{0, 0, client.right, 469};
    EXPECT_TRUE(EqualRect(&place, &expected));
    EXPECT_TRUE(IsWindowVisible(memo));
    EXPECT_EQ(form_->PaneText(TControl::Memo1), "held\r\n");
}
