#include "program_pane.h"

#include <commctrl.h>

#include <algorithm>

#include "win32_text.h"

namespace {

constexpr UINT_PTR PaneSubclassId = 2;

// Bounds of a piece of held text: the logic hands text over in batches of 16 KB; beyond 4 MB a piece would
// hold the window for long even where lines go in quickly.
constexpr size_t LeastPieceBytes = 16 * 1024;
constexpr size_t MostPieceBytes = 4 * 1024 * 1024;

// Room made beyond what a run says it will write, for a run whose later blocks are longer than its first.
size_t WithMargin(size_t characters) {
    return characters + characters / 8 + 4096;
}

} // namespace

void TProgramPane::Attach(HWND edit) {
    edit_ = edit;
    SetWindowSubclass(edit_, SubclassProc, PaneSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

// ---- Text ----

void TProgramPane::Append(std::string_view text) {
    Mirror(text);
    if (held_) {
        heldText_.append(text);
        if (heldText_.size() >= pieceBytes_) {
            FlushHeld();
        }
        return;
    }
    InsertAtEnd(text);
}

void TProgramPane::Clear() {
    heldText_.clear();
    writing_ = true;
    SetWindowTextW(edit_, L"");
    writing_ = false;
    mirrored_ = true;
    mirror_.clear();
    lineStarts_.assign(1, 0);
    plainLines_ = true;
}

std::string TProgramPane::Text() const {
    if (mirrored_) {
        return mirror_;
    }
    std::wstring text(static_cast<size_t>(std::max(GetWindowTextLengthW(edit_), 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit_, text.data(), static_cast<int>(text.size()))));
    return Latin1FromWide(text) + heldText_;
}

void TProgramPane::ChangedByUser() {
    DropMirror();
}

// At the end of the text, outside the undo history (EM_REPLACESEL with FALSE). The caret is moved there
// only when it is elsewhere: after an insertion it already is, and moving it costs a pass over the lines.
void TProgramPane::InsertAtEnd(std::string_view text) {
    writing_ = true;
    const auto length = static_cast<DWORD>(std::max(GetWindowTextLengthW(edit_), 0));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != length || end != length) {
        SendMessageW(edit_, EM_SETSEL, length, length);
    }
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideFromLatin1(text).c_str()));
    writing_ = false;
}

// The held text goes in as one piece, and the next piece is sized from how long this one took.
void TProgramPane::FlushHeld() {
    if (heldText_.empty()) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    InsertAtEnd(heldText_);
    const auto taken =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const auto estimate = static_cast<size_t>(static_cast<double>(heldText_.size()) *
                                              std::chrono::duration<double>(PieceTime).count() /
                                              std::max(std::chrono::duration<double>(taken).count(), 1e-4));
    pieceBytes_ = std::clamp(std::min(estimate, 2 * pieceBytes_), LeastPieceBytes, MostPieceBytes);
    heldText_.clear();
}

// ---- The hold ----

void TProgramPane::Hold() {
    held_ = true;
    SetWindowPos(edit_, nullptr, 0, 0, place_.right - place_.left, 0,
                 SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caret goes to the start while the control is still one line high: it then shows the first lines, which
// the control finds at once, rather than the last ones (whatever selects or scrolls next does so from there).
void TProgramPane::Release() {
    if (!held_) {
        return;
    }
    FlushHeld();
    SendMessageW(edit_, EM_SETSEL, 0, 0);
    held_ = false;
    SetWindowPos(edit_, nullptr, place_.left, place_.top, place_.right - place_.left,
                 place_.bottom - place_.top, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(edit_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

// The control's buffer is replaced by one with room for the whole run, holding its text so far. Done only
// while that text is short: the control lays out all of it again.
void TProgramPane::Expect(size_t bytes) {
    const auto length = static_cast<size_t>(std::max(GetWindowTextLengthW(edit_), 0));
    if (!held_ || bytes <= length || length > 256 * 1024) {
        return;
    }
    const size_t characters = WithMargin(bytes);
    const HLOCAL buffer = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (characters + 1) * sizeof(wchar_t));
    if (!buffer) {
        return; // the control grows as it goes
    }
    if (auto* text = static_cast<wchar_t*>(LocalLock(buffer))) {
        GetWindowTextW(edit_, text, static_cast<int>(length + 1));
        LocalUnlock(buffer);
    }
    const auto old = reinterpret_cast<HLOCAL>(SendMessageW(edit_, EM_GETHANDLE, 0, 0));
    writing_ = true;
    SendMessageW(edit_, EM_SETHANDLE, reinterpret_cast<WPARAM>(buffer), 0);
    writing_ = false;
    if (reinterpret_cast<HLOCAL>(SendMessageW(edit_, EM_GETHANDLE, 0, 0)) == buffer) {
        LocalFree(old);
    } else {
        LocalFree(buffer);
    }
}

void TProgramPane::Place(HDWP& positions, const RECT& place) {
    place_ = place;
    if (!held_ && positions) {
        positions = DeferWindowPos(positions, edit_, nullptr, place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TProgramPane::SelectAll() {
    FlushHeld();
    SendMessageW(edit_, EM_SETSEL, 0, -1);
}

void TProgramPane::ScrollToEnd() {
    SendMessageW(edit_, WM_VSCROLL, SB_BOTTOM, 0);
}

// ---- The pane's own copy, and painting from it ----

void TProgramPane::Mirror(std::string_view text) {
    if (!mirrored_) {
        return;
    }
    char previous = mirror_.empty() ? '\0' : mirror_.back();
    size_t at = mirror_.size();
    for (const char c : text) {
        if (c == '\t' || (previous == '\r' && c != '\n') || (c == '\n' && previous != '\r')) {
            plainLines_ = false;
        }
        if (c == '\n') {
            lineStarts_.push_back(at + 1);
        }
        previous = c;
        ++at;
    }
    mirror_.append(text);
}

void TProgramPane::DropMirror() {
    mirrored_ = false;
    std::string().swap(mirror_);
    std::vector<size_t>().swap(lineStarts_);
}

bool TProgramPane::PaintsItself() const {
    return mirrored_ && plainLines_ && !held_ && heldText_.empty() &&
           (mirror_.empty() || mirror_.back() != '\r') && IsWindowEnabled(edit_);
}

// What the edit control paints, drawn the way it draws it: the background in the colours the parent gives
// for an edit control, then the visible lines within the formatting rectangle from the place the control
// gives the first of them, then the selected part of each line again in the selection's colours.
void TProgramPane::Paint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(edit_, &paint);
    const HWND parent = GetParent(edit_);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit_)));
    if (!brush) {
        brush = reinterpret_cast<HBRUSH>(DefWindowProcW(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(edit_)));
    }
    RECT client;
    GetClientRect(edit_, &client);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    RECT box;
    GetClipBox(dc, &box);
    FillRect(dc, &box, brush);

    RECT format{};
    SendMessageW(edit_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    IntersectClipRect(dc, format.left, format.top, format.right, format.bottom);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(edit_, WM_GETFONT, 0, 0));
    const HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = std::max<int>(metrics.tmHeight, 1);

    const auto first = static_cast<size_t>(SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0));
    if (first < lineStarts_.size()) {
        const auto origin = static_cast<DWORD>(SendMessageW(edit_, EM_POSFROMCHAR, lineStarts_[first], 0));
        const int x = static_cast<short>(LOWORD(origin));
        int y = static_cast<short>(HIWORD(origin));
        DWORD selectionStart = 0;
        DWORD selectionEnd = 0;
        SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                     reinterpret_cast<LPARAM>(&selectionEnd));
        for (size_t line = first; line < lineStarts_.size() && y < format.bottom; ++line, y += lineHeight) {
            if (y + lineHeight <= box.top || y >= box.bottom) {
                continue;
            }
            const size_t begin = lineStarts_[line];
            const size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] - 2 : mirror_.size();
            const std::wstring text = WideFromLatin1(std::string_view(mirror_).substr(begin, end - begin));
            ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
            const size_t from = std::clamp<size_t>(selectionStart, begin, end) - begin;
            const size_t to = std::clamp<size_t>(selectionEnd, begin, end) - begin;
            if (from < to) {
                SIZE before{};
                GetTextExtentPoint32W(dc, text.data(), static_cast<int>(from), &before);
                const COLORREF background = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
                const COLORREF foreground = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                const int mode = SetBkMode(dc, OPAQUE);
                ExtTextOutW(dc, x + before.cx, y, 0, nullptr, text.data() + from,
                            static_cast<UINT>(to - from), nullptr);
                SetBkMode(dc, mode);
                SetTextColor(dc, foreground);
                SetBkColor(dc, background);
            }
        }
    }
    if (oldFont) {
        SelectObject(dc, oldFont);
    }
    EndPaint(edit_, &paint);
}

LRESULT CALLBACK TProgramPane::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
    auto* pane = reinterpret_cast<TProgramPane*>(self);
    switch (message) {
    case WM_PAINT:
        if (pane->PaintsItself()) {
            pane->Paint();
            return 0;
        }
        break;
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case EM_SETHANDLE:
        if (!pane->writing_) {
            pane->DropMirror();
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, SubclassProc, PaneSubclassId);
        pane->edit_ = nullptr;
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}
