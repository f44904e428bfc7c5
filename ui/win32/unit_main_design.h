#pragma once

// The main window's designed state on Win32, as data: every control with its name, kind, parent, place,
// size, caption or text, preset list, font, tab order and initial state. unit_main.cpp builds the window
// from this table and holds no place or caption of its own; nothing here behaves.
//
// Places are in pixels at 96 dots per inch, relative to the parent as designed: a radio button's place is
// within its group box, although on screen it is the settings panel's child like the group box itself
// (so that its notifications and the dialog keys reach the window the usual way).

#include <optional>
#include <span>
#include <string_view>

#include "form_view.h"

enum class TDesignKind {
    Panel,       // a plain window holding controls, with or without a bevel
    Pane,        // multi-line edit control
    Label,       // static text
    Box,         // editable drop-down box (CBS_DROPDOWN)
    CheckBox,    // BS_AUTOCHECKBOX
    GroupBox,    // BS_GROUPBOX
    RadioButton, // BS_AUTORADIOBUTTON, grouped by its group box
    PushButton,  // BS_PUSHBUTTON
    ProgressBar, // msctls_progress32, hidden until a run
};

// How a child of the window itself is aligned; controls inside panels are placed, not aligned.
enum class TDesignAlign { None, Top, Bottom, Client };

enum class TDesignFont {
    Window,        // "MS Sans Serif", height -11
    WindowBold,    // "MS Sans Serif", height -11, bold
    Pane,          // "Courier New", height -12
    BoxBold,       // "Courier New", height -11, bold
};

enum class TDesignBevel { None, RaisedInnerLoweredOuter };

struct TDesignedControl {
    std::string_view Name;
    std::optional<TControl> Control; // the control as the logic names it, if the logic addresses it
    TDesignKind Kind;
    std::string_view Parent; // "" for the window itself
    TDesignAlign Align;
    int Left, Top, Width, Height;
    std::string_view Caption;      // caption, or the box's text
    std::span<const std::string_view> Presets;
    TDesignFont Font;
    int ItemHeight;                // boxes: height of a list item; 0 otherwise
    int TabOrder;                  // within the parent; -1: not a tab stop, nor a container of tab stops
    bool Checked;
    bool Enabled;
    bool Visible;
    bool HorizontalScrollBar;      // panes
    bool VerticalScrollBar;        // panes
    TDesignBevel Bevel;            // panels
};

// The window itself.
struct TDesignedWindow {
    std::string_view Caption;
    int Left, Top, Width, Height; // outer size, frame included
    TDesignFont Font;
};

extern const TDesignedWindow DesignedWindow;

// The client area as designed: as wide as the window's own children, as high as their heights together.
int DesignedClientWidth();
int DesignedClientHeight();

// Where the client area is shorter than designed (a small screen, the user's resizing), the program pane
// gives up the difference, down to this height (about seven lines and its scroll bar); every other control
// keeps its designed size.
constexpr int ProgramPaneLeastHeight = 120;

// Every control, parents before their children. The control id of row i is DesignedControlId(i).
std::span<const TDesignedControl> DesignedControls();

constexpr int FirstControlId = 100; // clear of IDOK and IDCANCEL, which the dialog keys send
inline int DesignedControlId(size_t row) { return FirstControlId + static_cast<int>(row); }

// The row of a control by its name, or of the control the logic addresses; nullptr when there is none.
const TDesignedControl* FindDesignedControl(std::string_view name);
const TDesignedControl& DesignedControl(TControl control);
size_t DesignedRow(const TDesignedControl& row);

// The font's face, height (negative: character height) and weight.
struct TDesignedFontFace {
    std::string_view Face;
    int Height;
    bool Bold;
};
TDesignedFontFace DesignedFontFace(TDesignFont font);
