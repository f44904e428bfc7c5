#pragma once

// TProgramPane: the window's program pane (Memo1) on Win32, an edit control with what a long run needs of it.
//
// - Held (Hold ... Release), the pane shows nothing new: the control is hidden without the window repainting
//   where it was, so the screen keeps its last picture, and it is made one line high, so the edit control
//   lays out each insertion without going over a screenful of its lines. Text appended meanwhile goes into
//   the control in pieces sized to take about PieceTime each (the window handles its messages between two
//   pieces); Release puts in the rest, gives the control back its place and repaints it once, whole.
// - Room for a long run's text is made once, when the run says how long it will be (Expect): an edit
//   control that grows with every insertion copies its whole text each time.
// - The pane keeps its own copy of the text it put into the control, with where each line starts, and paints
//   the control itself from it, as the control would: an edit control that goes over its lines from the first
//   one for every line it paints (Wine's does) takes most of a second to paint the end of a 500,000-line
//   program. As soon as the control's text is changed by anything but the pane (the user's typing, a paste,
//   WM_SETTEXT), the control paints itself again, until the pane is cleared.
//
// Text is 8-bit Latin-1, every byte one character of the control (win32_text.h).

#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

class TProgramPane {
public:
    // How long one piece of held text should take to go into the control.
    static constexpr std::chrono::milliseconds PieceTime{80};

    TProgramPane() = default;
    TProgramPane(const TProgramPane&) = delete;
    TProgramPane& operator=(const TProgramPane&) = delete;

    // Takes on the edit control `edit` (a multi-line edit control, empty).
    void Attach(HWND edit);

    // Whether the pane itself is changing the control's text: the control's notifications are then the
    // pane's doing, not the user's.
    bool Writing() const { return writing_; }

    // The control's text changed by the user's doing (EN_CHANGE that is not the pane's).
    void ChangedByUser();

    // Appends `text` at the end, outside the control's undo history.
    void Append(std::string_view text);
    // Empties the pane.
    void Clear();
    // The pane's text, what is still held included.
    std::string Text() const;

    void Hold();
    void Release();
    bool Held() const { return held_; }

    // The text will grow to about `bytes` in all under the current hold.
    void Expect(size_t bytes);

    // Where the window lays the pane out; while held the control keeps out of sight and takes it at Release.
    void Place(HDWP& positions, const RECT& place);

    void SelectAll();
    void ScrollToEnd();

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    void InsertAtEnd(std::string_view text);
    void FlushHeld();
    void Mirror(std::string_view text);
    void DropMirror();
    bool PaintsItself() const;
    void Paint();

    HWND edit_ = nullptr;
    bool writing_ = false;

    bool held_ = false;
    std::string heldText_;          // appended while held, not yet in the control
    size_t pieceBytes_ = 64 * 1024; // how much held text goes into the control at a time
    RECT place_{};                  // the control's place as the window lays it out

    // The control's text as the pane put it there (and the held text after it), while the pane's own.
    bool mirrored_ = true;
    std::string mirror_;
    std::vector<size_t> lineStarts_{0}; // where each line of mirror_ starts
    bool plainLines_ = true;            // mirror_ holds no tab and ends every line in CR LF (or not at all)
};
