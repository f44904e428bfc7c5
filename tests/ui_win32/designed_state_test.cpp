// The window as built on Win32 against its design, written out here independently of the table the window
// is built from: every control's class, place, size, caption, state, font and presets; the window's own
// caption and place; the tab order; the aligned panels when the window is resized.
#include <string_view>
#include <vector>

#include "window_fixture.h"

namespace {

// One row of the design, checked field by field by EveryControlStandsAsDesigned. Class is compared
// without regard to case. Text must match the caption exactly; for a combo box it is the text
// shown in its edit field, such as "sbyte".
struct TExpectedControl {
    const char* Name;
    const wchar_t* Class;
    int Left, Top, Width, Height; // within the parent as designed (radio buttons: within their group box)
    const char* Text;
    bool Enabled; // on screen: the device buttons are in a disabled group box
    // Compared only in rows whose class is Button. Push buttons and group boxes answer BM_GETCHECK
    // with zero, which is unchecked, so false is right for them too.
    bool Checked;
};

// The controls placed within a panel (the aligned ones are checked by the layout test).
const TExpectedControl ExpectedControls[] = {
    {"GoButton", L"Button", 420, 16, 75, 25, "Generate", true, false},
    {"CancelButton", L"Button", 512, 16, 75, 25, "Cancel", true, false},
    {"CloseButton", L"Button", 604, 16, 75, 25, "Close", true, false},
    {"Label1", L"Static", 12, 12, 69, 13, "Varin1 Type", true, false},
    {"Label2", L"Static", 12, 36, 69, 13, "Varin2 Type", true, false},
    {"Label3", L"Static", 12, 60, 98, 13, "Comparison Type", true, false},
    {"Label5", L"Static", 172, 12, 59, 13, "Start From", true, false},
    {"Label6", L"Static", 172, 36, 59, 13, "Start From", true, false},
    {"Label7", L"Static", 344, 12, 39, 13, "End At", true, false},
    {"Label8", L"Static", 344, 36, 39, 13, "End At", true, false},
    {"Label9", L"Static", 496, 12, 63, 13, "Increments", true, false},
    {"Label10", L"Static", 496, 36, 63, 13, "Increments", true, false},
    {"Varin1TypeEditBox", L"ComboBox", 84, 8, 77, 22, "sbyte", true, false},
    {"Varin2TypeEditBox", L"ComboBox", 84, 32, 77, 22, "sbyte", true, false},
    {"ComparisonTypeEditBox", L"ComboBox", 112, 56, 45, 22, ">=", true, false},
    {"IncrementUp1", L"Button", 664, 12, 85, 17, "Ascending", true, false},
    {"IncrementUp2", L"Button", 664, 36, 85, 17, "Ascending", true, false},
    {"BooleanCheckBox", L"Button", 12, 88, 149, 17, "Boolean Comparison", true, false},
    {"Var1StartFromEditBox", L"ComboBox", 236, 8, 101, 22, "-128", true, false},
    {"Var2StartFromEditBox", L"ComboBox", 236, 36, 101, 22, "-128", true, false},
    {"Var1EndAtEditBox", L"ComboBox", 388, 8, 97, 22, "127", true, false},
    {"Var2EndAtEditBox", L"ComboBox", 388, 32, 97, 22, "127", true, false},
    {"CompilerBox", L"Button", 8, 116, 129, 69, "Compiler", true, false},
    {"HalvernRadioButton", L"Button", 8, 20, 85, 17, "Halvern", true, true},
    {"VesmarRadioButton", L"Button", 8, 40, 85, 17, "Vesmar", true, false},
    {"DeviceGroupBox", L"Button", 152, 116, 157, 85, "Device", false, false},
    {"Core14RadioButton", L"Button", 8, 20, 145, 17, "Standard 14-bit Core", false, false},
    {"Core14eRadioButton", L"Button", 8, 40, 145, 17, "Enhanced 14-bit Core", false, true},
    {"Core16RadioButton", L"Button", 8, 60, 85, 17, "18F", false, false},
    {"Var1IncrementsEditBox", L"ComboBox", 564, 8, 89, 21, "1", true, false},
    {"Var2IncrementsEditBox", L"ComboBox", 564, 36, 89, 21, "1", true, false},
};

// A control's place within its parent window.
RECT PlaceInParent(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // Passing nullptr as the source window means screen coordinates. The RECT is handed over as
    // two points, its top left and bottom right corners, so both move by the same offset and the
    // width and height stay as they were.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

// Each row is looked up by name and measured on the live window. A control that is not found ends
// the whole test at the ASSERT, since nothing after it could be read; any other mismatch is
// reported under the row's name and the loop goes on.
TEST_F(TWindowTest, EveryControlStandsAsDesigned) {
    for (const TExpectedControl& expected : ExpectedControls) {
        SCOPED_TRACE(expected.Name);
        const HWND control = Control(expected.Name);
        ASSERT_NE(control, nullptr);
        wchar_t className[64] = {};
        GetClassNameW(control, className, 64);
        EXPECT_EQ(lstrcmpiW(className, expected.Class), 0) << Latin1FromWide(className);

        RECT place = PlaceInParent(control);
        const std::string_view name = expected.Name;
        // The table gives radio buttons relative to their group box, but their parent window is
        // the panel, so the group's corner is subtracted. HalvernRadioButton stands at 16, 136 on
        // the panel; with CompilerBox at 8, 116 that leaves the 8, 20 of its row. Names starting
        // with "Core" are measured against DeviceGroupBox and other radio buttons against
        // CompilerBox, so a button in a third group would need its own branch here.
        if (name.ends_with("RadioButton")) { // placed within its group box, a sibling on the panel
            const RECT group = PlaceInParent(Control(name.starts_with("Core") ? "DeviceGroupBox" : "CompilerBox"));
            OffsetRect(&place, -group.left, -group.top);
        }
        EXPECT_EQ(place.left, expected.Left);
        EXPECT_EQ(place.top, expected.Top);
        EXPECT_EQ(place.right - place.left, expected.Width);
        // A row with a designed height of 22 therefore passes at 22, 23 or 24, while the other
        // classes must match to the pixel.
        if (lstrcmpiW(className, L"ComboBox") == 0) {
            // A closed box is as high as its font lets it be: the designed height where the system allows it
            // (CB_SETITEMHEIGHT), under Wine up to 2 pixels more.
            EXPECT_GE(place.bottom - place.top, expected.Height);
            EXPECT_LE(place.bottom - place.top, expected.Height + 2);
        } else {
            EXPECT_EQ(place.bottom - place.top, expected.Height);
        }

        EXPECT_EQ(WindowText(control), expected.Text);
        // IsWindowEnabled reads the control's own disabled style. The device buttons are siblings
        // of their group box, not its children, so disabling the box alone would leave them
        // enabled; each of them has to be disabled itself to match its row.
        EXPECT_EQ(IsWindowEnabled(control) != FALSE, expected.Enabled);
        if (lstrcmpiW(className, L"Button") == 0) {
            EXPECT_EQ(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED, expected.Checked);
        }
    }
    // The panes start empty, the progress bar hidden.
    EXPECT_EQ(WindowText(Control("Memo1")), "");
    EXPECT_EQ(WindowText(Control("Memo2")), "");
    EXPECT_FALSE(IsWindowVisible(Control("RunProgressBar")));
}

TEST_F(TWindowTest, ControlsAreTheirKindOfWindowsControl) {
    // Two kinds of style check in one row. Style lists independent flags that must be set.
    // TypeMask and Type are for types stored as a number, where testing single bits would mislead:
    // CBS_DROPDOWNLIST is 3 and contains the bit of CBS_DROPDOWN, which is 2, so the masked value
    // is compared as a whole. A row with both at 0 skips the second check, because 0 equals 0.
    struct TCase {
        const char* Name;
        LONG_PTR Style;     // bits that must be set
        LONG_PTR TypeMask;  // the bits that hold the control's type
        LONG_PTR Type;
    };
    const TCase cases[] = {
        {"Memo1", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL, 0, 0},
        {"Varin1TypeEditBox", 0, 0x3, CBS_DROPDOWN},
        {"Var2IncrementsEditBox", 0, 0x3, CBS_DROPDOWN},
        {"IncrementUp1", 0, BS_TYPEMASK, BS_AUTOCHECKBOX},
        {"BooleanCheckBox", 0, BS_TYPEMASK, BS_AUTOCHECKBOX},
        {"CompilerBox", 0, BS_TYPEMASK, BS_GROUPBOX},
        {"HalvernRadioButton", WS_GROUP, BS_TYPEMASK, BS_AUTORADIOBUTTON},
        {"Core14RadioButton", WS_GROUP, BS_TYPEMASK, BS_AUTORADIOBUTTON},
        {"CloseButton", WS_TABSTOP, BS_TYPEMASK, BS_PUSHBUTTON},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const LONG_PTR style = GetWindowLongPtrW(Control(test.Name), GWL_STYLE);
        EXPECT_EQ(style & test.Style, test.Style);
        EXPECT_EQ(style & test.TypeMask, test.Type);
    }
    // The message pane has no scroll bars; the radio buttons after the first of a group start no group.
    EXPECT_EQ(GetWindowLongPtrW(Control("Memo2"), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    // WS_GROUP on a later button would split the group there: checking one button would no longer
    // clear those beyond the split, and the arrow keys would stop at it.
    EXPECT_EQ(GetWindowLongPtrW(Control("VesmarRadioButton"), GWL_STYLE) & WS_GROUP, 0);
    EXPECT_EQ(GetWindowLongPtrW(Control("Core16RadioButton"), GWL_STYLE) & WS_GROUP, 0);
    // Room for a 65,535-block program (about 13 MB).
    EXPECT_GE(static_cast<size_t>(SendMessageW(Control("Memo1"), EM_GETLIMITTEXT, 0, 0)), size_t{20'000'000});
}

// Reads every list back item by item and compares whole vectors, so a missing, extra, repeated or
// moved entry fails. The starts are not in numeric or alphabetical order (0 comes after -128 and
// before -1024), so a box that sorts its items would fail as well.
TEST_F(TWindowTest, BoxesHoldTheirPresetsInOrder) {
    const std::vector<std::string> kinds = {"byte", "word", "dword", "float", "sbyte", "sword", "sdword",
                                            "constant"};
    const std::vector<std::string> starts = {"-64",   "-100",  "-128",   "0",       "-1024",      "-2048",
                                             "-8192", "-32768", "-65536", "-131072", "-2147483648"};
    const std::vector<std::string> ends = {"63",   "99",    "127",   "1023",   "2047",
                                           "8191", "32767", "65535", "131071", "2147483647"};
    const std::vector<std::string> increments = {"1",    "2",     "8",     "16",     "32",     "256",   "512",
                                                 "1024", "32768", "65536", "131072", "262144", "524288"};
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Varin1TypeEditBox", kinds},        {"Varin2TypeEditBox", kinds},
        {"ComparisonTypeEditBox", {"=", "<>", "<", ">", "<=", ">="}},
        {"Var1StartFromEditBox", starts},    {"Var2StartFromEditBox", starts},
        {"Var1EndAtEditBox", ends},          {"Var2EndAtEditBox", ends},
        {"Var1IncrementsEditBox", increments}, {"Var2IncrementsEditBox", increments},
    };
    for (const auto& [name, presets] : cases) {
        SCOPED_TRACE(name);
        const HWND box = Control(name);
        std::vector<std::string> items;
        const auto count = SendMessageW(box, CB_GETCOUNT, 0, 0);
        // If the box cannot be read, the count is zero or negative, the loop does not run, and the
        // empty list fails the comparison below.
        for (LRESULT i = 0; i < count; ++i) {
            // CB_GETLBTEXTLEN leaves out the terminating null, but CB_GETLBTEXT writes it, hence
            // the extra character. For "byte" the buffer has 5 characters; the message returns 4,
            // and the resize drops the null so that the strings compare equal.
            std::wstring item(static_cast<size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
            item.resize(static_cast<size_t>(
                SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
            items.push_back(Latin1FromWide(item));
        }
        EXPECT_EQ(items, presets);
    }
}

TEST_F(TWindowTest, ControlsUseTheirDesignedFonts) {
    struct TCase {
        const char* Name;
        const wchar_t* Face;
        // As in LOGFONTW, a negative height asks for a character height in pixels without the
        // internal leading: -12 means characters 12 pixels high. A positive value would mean the
        // cell height, which is a different size.
        LONG Height;
        bool Bold;
    };
    const TCase cases[] = {
        {"Memo1", L"Courier New", -12, false},         {"Memo2", L"Courier New", -12, false},
        {"Label3", L"MS Sans Serif", -11, true},       {"IncrementUp1", L"MS Sans Serif", -11, true},
        {"CompilerBox", L"MS Sans Serif", -11, true},  {"Core16RadioButton", L"MS Sans Serif", -11, true},
        {"Varin1TypeEditBox", L"Courier New", -11, true}, {"Var2EndAtEditBox", L"Courier New", -11, true},
        {"Var1IncrementsEditBox", L"MS Sans Serif", -11, false}, {"GoButton", L"MS Sans Serif", -11, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(Control(test.Name), WM_GETFONT, 0, 0));
        // WM_GETFONT returns null for a control that still draws with the system font, so this
        // catches one that was never given a font.
        ASSERT_NE(font, nullptr);
        LOGFONTW face{};
        ASSERT_NE(GetObjectW(font, sizeof face, &face), 0);
        // The LOGFONTW holds the face that was asked for, not the one the system substituted, so
        // the check also holds where the named font is not installed.
        EXPECT_STREQ(face.lfFaceName, test.Face);
        EXPECT_EQ(face.lfHeight, test.Height);
        EXPECT_EQ(face.lfWeight >= FW_BOLD, test.Bold);
    }
}

TEST_F(TWindowTest, WindowHasItsCaptionPlaceAndSize) {
    EXPECT_EQ(WindowText(form_->Handle()), "Vesmar Comparison Generator");
    RECT frame;
    GetWindowRect(form_->Handle(), &frame);
    EXPECT_EQ(frame.left, 505);
    EXPECT_EQ(frame.top, 148);
    // These are outer sizes, with border and caption included; the client area is smaller.
    EXPECT_EQ(frame.right - frame.left, 777);
    EXPECT_EQ(frame.bottom - frame.top, 872);
}

// The panes to the top (469 and 68 high), the button bar to the bottom (65), the settings panel between them,
// all the client area's width, whatever the window's size.
TEST_F(TWindowTest, PanelsKeepTheirAlignmentWhenResized) {
    // Outer sizes again: the designed one, one larger both ways, and one narrower but higher.
    const SIZE sizes[] = {{777, 872}, {1000, 1100}, {640, 900}};
    for (const SIZE& size : sizes) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        // The two flags make the call ignore the position 0, 0 and the null window to insert
        // after, so only the size changes. The window gets its size messages before the call
        // returns, so the panels can be measured at once without handling queued messages.
        SetWindowPos(form_->Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        GetClientRect(form_->Handle(), &client);
        // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
        // Panel2 takes what the fixed heights leave: in a client area 834 high it runs from 537 to
        // 769, which is 232 pixels.
        const int width = client.right;
        const int height = client.bottom;
        const struct {
            const char* Name;
            RECT Place;
        } expected[] = {
            {"Memo1", {0, 0, width, 469}},
            {"Memo2", {0, 469, width, 537}},
            {"Panel2", {0, 537, width, height - 65}},
            {"Panel1", {0, height - 65, width, height}},
        };
        for (const auto& [name, place] : expected) {
            SCOPED_TRACE(name);
            const RECT actual = [&] {
                RECT rect;
                GetWindowRect(Control(name), &rect);
                // Mapped to the form's client area rather than to the control's parent, because
                // the expected places are given in the form's coordinates.
                MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&rect), 2);
                return rect;
            }();
            EXPECT_EQ(actual.left, place.left);
            EXPECT_EQ(actual.top, place.top);
            EXPECT_EQ(actual.right, place.right);
            EXPECT_EQ(actual.bottom, place.bottom);
        }
    }
}

// Tab runs Memo1, the button bar (Generate, Close, Cancel), Memo2, the settings panel; a radio group is one
// stop, at its checked button; the disabled device group is no stop at all.
TEST_F(TWindowTest, TabOrderIsAsDesigned) {
    struct TCase {
        const char* Choice; // radio buttons clicked first, "" for none
        std::vector<std::string> Order;
    };
    const std::vector<std::string> head = {"Memo1",
                                           "GoButton",
                                           "CloseButton",
                                           "CancelButton",
                                           "Memo2",
                                           "Varin1TypeEditBox",
                                           "Varin2TypeEditBox",
                                           "ComparisonTypeEditBox",
                                           "IncrementUp1",
                                           "IncrementUp2",
                                           "BooleanCheckBox",
                                           "Var1StartFromEditBox",
                                           "Var2StartFromEditBox",
                                           "Var1EndAtEditBox",
                                           "Var2EndAtEditBox"};
    // Builds a full expected order: the fixed head, then the radio buttons that are stops in this
    // case, then the two increment boxes. One radio button gives 18 names, two give 19.
    const auto order = [&](std::vector<std::string> radios) {
        std::vector<std::string> names = head;
        names.insert(names.end(), radios.begin(), radios.end());
        names.push_back("Var1IncrementsEditBox");
        names.push_back("Var2IncrementsEditBox");
        return names;
    };
    // The rows share one window and run in this order, so the first must stay first: it needs the
    // state before any click, with the device group still disabled. Choosing Vesmar brings that
    // group in as a second radio stop, at Core14eRadioButton until another device is clicked.
    const TCase cases[] = {
        {"", order({"HalvernRadioButton"})},
        {"VesmarRadioButton", order({"VesmarRadioButton", "Core14eRadioButton"})},
        {"Core16RadioButton", order({"VesmarRadioButton", "Core16RadioButton"})},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Choice);
        if (*test.Choice) {
            // The device buttons are enabled only while Vesmar is chosen, so it is clicked before
            // the row's own choice. In the row that chooses Vesmar itself, the second click leaves
            // it checked.
            Click("VesmarRadioButton");
            Click(test.Choice);
        }
        std::vector<std::string> names;
        HWND control = Control("Memo1");
        // Asks the dialog manager for each next stop instead of typing Tab, so the focus does not
        // move. The walk ends when it comes round to Memo1. The limit of 40 is well above the
        // longest expected order and stops a walk caught in a loop that never returns to Memo1;
        // the names gathered then fail the comparison.
        do {
            names.push_back(NameOf(control));
            control = GetNextDlgTabItem(form_->Handle(), control, FALSE);
        } while (control && control != Control("Memo1") && names.size() < 40);
        EXPECT_EQ(names, test.Order);
    }
}
