/*
 * Holds the main window's designed state in one constant table and answers questions about it: a
 * row by name or by the logic's control, the row's index, the client size and the font data. Rows
 * refer to their parent by name, an empty parent meaning the window itself, and share the preset
 * lists defined ahead of the table. A row's position doubles as its identity, since control ids
 * are computed from it, so inserting or moving a row renumbers those after it. The lookups hand
 * out references into the table rather than copies, and the index calculation depends on that. The
 * data is constant, so no call order is needed.
 */
#include "unit_main_design.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

using K = TDesignKind;
using A = TDesignAlign;
using F = TDesignFont;
using C = TControl;

// Both type boxes offer this list, so a change here shows in both. The table gives them the
// initial text "sbyte", which is spelled exactly as the entry here; the two are separate literals
// and have to be kept in step by hand.
constexpr std::array<std::string_view, 8> Kinds = {"byte", "word", "dword", "float",
                                                    "sbyte", "sword", "sdword", "constant"};
// Used by the comparison box alone, whose initial text ">=" is the last entry.
constexpr std::array<std::string_view, 6> Operators = {"=", "<>", "<", ">", "<=", ">="};
// Shared by both start boxes, which begin with "-128". The values are kept as text because they
// fill a box whose text the user can also edit, so a preset is a suggestion and not a limit.
constexpr std::array<std::string_view, 11> Starts = {"-64",    "-100",   "-128",   "0",
                                                     "-1024",  "-2048",  "-8192",  "-32768",
                                                     "-65536", "-131072", "-2147483648"};
// Shared by both end boxes, which begin with "127". Entries match those of the start list in
// order, as in -64 with 63 and -128 with 127, but not by index: the start list has an extra "0" at
// index 3, so -1024 sits at index 4 while 1023 sits at index 3.
constexpr std::array<std::string_view, 10> Ends = {"63",    "99",    "127",    "1023",   "2047",
                                                   "8191",  "32767", "65535",  "131071", "2147483647"};
// Shared by both increment boxes, which begin with "1". The entries are powers of two in ascending
// order, though not a complete run: 4 and 64, for example, are left out, and can still be typed
// because the box is editable.
constexpr std::array<std::string_view, 13> Increments = {"1",     "2",     "8",      "16",     "32",
                                                         "256",   "512",   "1024",   "32768",  "65536",
                                                         "131072", "262144", "524288"};

// An empty span for rows without a preset list. Code that loops over a row's presets then simply
// does nothing, with no separate test for the kind of control.
constexpr std::span<const std::string_view> None;

// Rows: name, control, kind, parent, align, left, top, width, height, caption, presets, font, item height,
// tab order, checked, enabled, visible, horizontal scroll bar, vertical scroll bar, bevel.
const TDesignedControl Controls[] = {
    // The window: the two panes aligned to the top, the button bar to the bottom, the settings panel
    // filling the rest. Tab order: Memo1, the button bar, Memo2, the settings panel.
    {"Memo1", C::Memo1, K::Pane, "", A::Top, 0, 0, 761, 469, "", None, F::Pane, 0, 0, false, true, true, true,
     true, TDesignBevel::None},
    {"Panel1", {}, K::Panel, "", A::Bottom, 0, 769, 761, 65, "", None, F::Window, 0, 1, false, true, true,
     false, false, TDesignBevel::None},
    {"Memo2", C::Memo2, K::Pane, "", A::Top, 0, 469, 761, 68, "", None, F::Pane, 0, 2, false, true, true,
     false, false, TDesignBevel::None},
    {"Panel2", {}, K::Panel, "", A::Client, 0, 537, 761, 232, "", None, F::Window, 0, 3, false, true, true,
     false, false, TDesignBevel::RaisedInnerLoweredOuter},

    // The button bar: the run's progress (shown during a run), then Generate, Close, Cancel in tab order.
    {"RunProgressBar", {}, K::ProgressBar, "Panel1", A::None, 12, 20, 396, 17, "", None, F::Window, 0, -1,
     false, true, false, false, false, TDesignBevel::None},
    {"GoButton", C::GoButton, K::PushButton, "Panel1", A::None, 420, 16, 75, 25, "Generate", None, F::Window,
     0, 0, false, true, true, false, false, TDesignBevel::None},
    {"CloseButton", C::CloseButton, K::PushButton, "Panel1", A::None, 604, 16, 75, 25, "Close", None,
     F::Window, 0, 1, false, true, true, false, false, TDesignBevel::None},
    {"CancelButton", C::CancelButton, K::PushButton, "Panel1", A::None, 512, 16, 75, 25, "Cancel", None,
     F::Window, 0, 2, false, true, true, false, false, TDesignBevel::None},

    // The settings panel: labels first (no tab stops), then the controls in tab order.
    {"Label1", {}, K::Label, "Panel2", A::None, 12, 12, 69, 13, "Varin1 Type", None, F::WindowBold, 0, -1,
     false, true, true, false, false, TDesignBevel::None},
    {"Label2", {}, K::Label, "Panel2", A::None, 12, 36, 69, 13, "Varin2 Type", None, F::WindowBold, 0, -1,
     false, true, true, false, false, TDesignBevel::None},
    {"Label3", {}, K::Label, "Panel2", A::None, 12, 60, 98, 13, "Comparison Type", None, F::WindowBold, 0, -1,
     false, true, true, false, false, TDesignBevel::None},
    {"Label5", {}, K::Label, "Panel2", A::None, 172, 12, 59, 13, "Start From", None, F::WindowBold, 0, -1,
     false, true, true, false, false, TDesignBevel::None},
    {"Label6", {}, K::Label, "Panel2", A::None, 172, 36, 59, 13, "Start From", None, F::WindowBold, 0, -1,
     false, true, true, false, false, TDesignBevel::None},
    {"Label7", {}, K::Label, "Panel2", A::None, 344, 12, 39, 13, "End At", None, F::WindowBold, 0, -1, false,
     true, true, false, false, TDesignBevel::None},
    {"Label8", {}, K::Label, "Panel2", A::None, 344, 36, 39, 13, "End At", None, F::WindowBold, 0, -1, false,
     true, true, false, false, TDesignBevel::None},
    {"Label9", {}, K::Label, "Panel2", A::None, 496, 12, 63, 13, "Increments", None, F::WindowBold, 0, -1,
     false, true, true, false, false, TDesignBevel::None},
    {"Label10", {}, K::Label, "Panel2", A::None, 496, 36, 63, 13, "Increments", None, F::WindowBold, 0, -1,
     false, true, true, false, false, TDesignBevel::None},
    {"Varin1TypeEditBox", C::Varin1TypeEditBox, K::Box, "Panel2", A::None, 84, 8, 77, 22, "sbyte", Kinds,
     F::BoxBold, 14, 0, false, true, true, false, false, TDesignBevel::None},
    {"Varin2TypeEditBox", C::Varin2TypeEditBox, K::Box, "Panel2", A::None, 84, 32, 77, 22, "sbyte", Kinds,
     F::BoxBold, 14, 1, false, true, true, false, false, TDesignBevel::None},
    {"ComparisonTypeEditBox", C::ComparisonTypeEditBox, K::Box, "Panel2", A::None, 112, 56, 45, 22, ">=",
     Operators, F::BoxBold, 14, 2, false, true, true, false, false, TDesignBevel::None},
    {"IncrementUp1", C::IncrementUp1, K::CheckBox, "Panel2", A::None, 664, 12, 85, 17, "Ascending", None,
     F::WindowBold, 0, 3, false, true, true, false, false, TDesignBevel::None},
    {"IncrementUp2", C::IncrementUp2, K::CheckBox, "Panel2", A::None, 664, 36, 85, 17, "Ascending", None,
     F::WindowBold, 0, 4, false, true, true, false, false, TDesignBevel::None},
    {"BooleanCheckBox", C::BooleanCheckBox, K::CheckBox, "Panel2", A::None, 12, 88, 149, 17,
     "Boolean Comparison", None, F::WindowBold, 0, 5, false, true, true, false, false, TDesignBevel::None},
    {"Var1StartFromEditBox", C::Var1StartFromEditBox, K::Box, "Panel2", A::None, 236, 8, 101, 22, "-128",
     Starts, F::BoxBold, 14, 6, false, true, true, false, false, TDesignBevel::None},
    {"Var2StartFromEditBox", C::Var2StartFromEditBox, K::Box, "Panel2", A::None, 236, 36, 101, 22, "-128",
     Starts, F::BoxBold, 14, 7, false, true, true, false, false, TDesignBevel::None},
    {"Var1EndAtEditBox", C::Var1EndAtEditBox, K::Box, "Panel2", A::None, 388, 8, 97, 22, "127", Ends,
     F::BoxBold, 14, 8, false, true, true, false, false, TDesignBevel::None},
    {"Var2EndAtEditBox", C::Var2EndAtEditBox, K::Box, "Panel2", A::None, 388, 32, 97, 22, "127", Ends,
     F::BoxBold, 14, 9, false, true, true, false, false, TDesignBevel::None},
    {"CompilerBox", C::CompilerBox, K::GroupBox, "Panel2", A::None, 8, 116, 129, 69, "Compiler", None,
     F::WindowBold, 0, 10, false, true, true, false, false, TDesignBevel::None},
    {"HalvernRadioButton", C::HalvernRadioButton, K::RadioButton, "CompilerBox", A::None, 8, 20, 85, 17,
     "Halvern", None, F::WindowBold, 0, 0, true, true, true, false, false, TDesignBevel::None},
    {"VesmarRadioButton", C::VesmarRadioButton, K::RadioButton, "CompilerBox", A::None, 8, 40, 85, 17,
     "Vesmar", None, F::WindowBold, 0, 1, false, true, true, false, false, TDesignBevel::None},
    {"DeviceGroupBox", C::DeviceGroupBox, K::GroupBox, "Panel2", A::None, 152, 116, 157, 85, "Device", None,
     F::WindowBold, 0, 11, false, false, true, false, false, TDesignBevel::None},
    {"Core14RadioButton", C::Core14RadioButton, K::RadioButton, "DeviceGroupBox", A::None, 8, 20, 145, 17,
     "Standard 14-bit Core", None, F::WindowBold, 0, 0, false, true, true, false, false, TDesignBevel::None},
    {"Core14eRadioButton", C::Core14eRadioButton, K::RadioButton, "DeviceGroupBox", A::None, 8, 40, 145, 17,
     "Enhanced 14-bit Core", None, F::WindowBold, 0, 1, true, true, true, false, false, TDesignBevel::None},
    {"Core16RadioButton", C::Core16RadioButton, K::RadioButton, "DeviceGroupBox", A::None, 8, 60, 85, 17,
     "18F", None, F::WindowBold, 0, 2, false, true, true, false, false, TDesignBevel::None},
    {"Var1IncrementsEditBox", C::Var1IncrementsEditBox, K::Box, "Panel2", A::None, 564, 8, 89, 21, "1",
     Increments, F::Window, 13, 12, false, true, true, false, false, TDesignBevel::None},
    {"Var2IncrementsEditBox", C::Var2IncrementsEditBox, K::Box, "Panel2", A::None, 564, 36, 89, 21, "1",
     Increments, F::Window, 13, 13, false, true, true, false, false, TDesignBevel::None},
};

} // namespace

// Width and height are outer sizes, so they exceed the client area the rows add up to: 777 against
// 761 across and 872 against 834 down, leaving 16 and 38 pixels for the frame and caption. The
// header's extern declaration must be seen first, because a const at namespace scope would
// otherwise be local to this source.
const TDesignedWindow DesignedWindow = {"Vesmar Comparison Generator", 505, 148, 777, 872, TDesignFont::Window};

// Takes the furthest right edge among the window's own children. Controls inside panels are
// skipped because their places are relative to their parent, not to the window. All four top-level
// rows start at 0 and are 761 wide, so the result is 761.
int DesignedClientWidth() {
    int width = 0;
    for (const TDesignedControl& row : Controls) {
        if (row.Parent.empty()) {
            width = std::max(width, row.Left + row.Width);
        }
    }
    return width;
}

// Adds the heights of the window's own children, which is right only while they are stacked one
// above another without gaps or overlap: 469 + 65 + 68 + 232 = 834. Two children placed side by
// side would both be counted. Row order does not matter to the sum, which is useful because the
// rows follow the tab order and not the order down the screen.
int DesignedClientHeight() {
    int height = 0;
    for (const TDesignedControl& row : Controls) {
        if (row.Parent.empty()) {
            height += row.Height;
        }
    }
    return height;
}

// The span views the table itself, so it stays valid for the whole run, and an index into it is
// the row number that DesignedControlId takes.
std::span<const TDesignedControl> DesignedControls() {
    return Controls;
}

// Searches from the top for an exact, case-sensitive match. An empty name finds nothing, since no
// row has one, although an empty parent is meaningful.
const TDesignedControl* FindDesignedControl(std::string_view name) {
    for (const TDesignedControl& row : Controls) {
        if (row.Name == name) {
            return &row;
        }
    }
    // An unknown name is an ordinary outcome here, so callers must test the pointer before using
    // it.
    return nullptr;
}

// Rows the logic does not address, such as the panels, the labels and the progress bar, hold an
// empty optional. That compares unequal to any control value, so they are passed over without a
// separate check.
const TDesignedControl& DesignedControl(TControl control) {
    for (const TDesignedControl& row : Controls) {
        if (row.Control == control) {
            return row;
        }
    }
    // A reference cannot express "not found", so a control value without a row is treated as a
    // programming error. A new value that the logic uses through this lookup therefore needs a row
    // in the table.
    throw std::logic_error("a control the window does not have");
}

// Subtracts addresses, so the argument must be an element of the table itself, as the two lookups
// return. A copy of a row, for instance from a loop variable taken by value, has an unrelated
// address and makes the result undefined. For "GoButton" the index is 5, which gives control id
// 105.
size_t DesignedRow(const TDesignedControl& row) {
    return static_cast<size_t>(&row - Controls);
}

// Negative heights measure the characters without the internal leading. At 96 dots per inch, -11
// is about 8 points (11 * 72 / 96 = 8.25) and -12 is 9 points. The switch has no default, so a
// compiler can warn when a new font has no case.
TDesignedFontFace DesignedFontFace(TDesignFont font) {
    switch (font) {
    case TDesignFont::Window:
        return {"MS Sans Serif", -11, false};
    case TDesignFont::WindowBold:
        return {"MS Sans Serif", -11, true};
    case TDesignFont::Pane:
        return {"Courier New", -12, false};
    case TDesignFont::BoxBold:
        return {"Courier New", -11, true};
    }
    // Reached only when the value is none of the four fonts, such as an integer cast to the
    // enumeration.
    throw std::logic_error("a font the design does not have");
}
