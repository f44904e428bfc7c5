// The dialog keys, typed as real key presses: Tab and Shift+Tab through the tab order and into a radio
// group's checked button, the arrows within a group, Enter and Space on the focused button only.
#include <vector>

#include "golden.h"
#include "window_fixture.h"

namespace {

struct TKey {
    WORD Key;
    bool Shift;
    bool Extended = false; // the keypad's Enter is the extended Return key
    bool Control = false;
};

// Presses and releases the keys through the system's input, then lets the window handle them.
void Type(TForm1& form, const std::vector<TKey>& keys) {
    for (const TKey& key : keys) {
        std::vector<INPUT> inputs;
        const auto add = [&](WORD code, bool up, bool extended = false) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = code;
            input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
            inputs.push_back(input);
        };
        if (key.Shift) {
            add(VK_SHIFT, false);
        }
        if (key.Control) {
            add(VK_CONTROL, false);
        }
        add(key.Key, false, key.Extended);
        add(key.Key, true, key.Extended);
        if (key.Control) {
            add(VK_CONTROL, true);
        }
        if (key.Shift) {
            add(VK_SHIFT, true);
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        for (int i = 0; i < 3; ++i) { // the input arrives through the message queue
            form.ProcessMessages();
        }
    }
}

struct TKeyCase {
    const char* Name;
    const char* Choose; // a radio button clicked first, or ""
    const char* Focus;
    std::vector<TKey> Keys;
    const char* FocusAfter;
    bool Ran; // the keys started a run
    const char* CheckedCompiler;
};

const TKeyCase KeyCases[] = {
    {"TabIntoTheCompilerGroupLandsOnItsCheckedButton",
     "VesmarRadioButton",
     "Var2EndAtEditBox",
     {{VK_TAB, false}},
     "VesmarRadioButton",
     false,
     "VesmarRadioButton"},
    {"TabIntoTheDeviceGroupLandsOnItsCheckedButton",
     "VesmarRadioButton",
     "VesmarRadioButton",
     {{VK_TAB, false}},
     "Core14eRadioButton",
     false,
     "VesmarRadioButton"},
    {"ShiftTabGoesBackIntoTheCompilerGroup",
     "",
     "Var1IncrementsEditBox",
     {{VK_TAB, true}},
     "HalvernRadioButton",
     false,
     "HalvernRadioButton"},
    {"TabPassesTheDisabledDeviceGroup",
     "",
     "HalvernRadioButton",
     {{VK_TAB, false}},
     "Var1IncrementsEditBox",
     false,
     "HalvernRadioButton"},
    {"DownChecksTheNextButtonOfTheGroup",
     "",
     "HalvernRadioButton",
     {{VK_DOWN, false}},
     "VesmarRadioButton",
     false,
     "VesmarRadioButton"},
    {"TabLeavesTheProgramPaneForGenerate",
     "",
     "Memo1",
     {{VK_TAB, false}},
     "GoButton",
     false,
     "HalvernRadioButton"},
    {"EnterPressesTheFocusedGenerate",
     "",
     "GoButton",
     {{VK_RETURN, false}},
     "GoButton",
     true,
     "HalvernRadioButton"},
    {"SpacePressesTheFocusedGenerate",
     "",
     "GoButton",
     {{VK_SPACE, false}},
     "GoButton",
     true,
     "HalvernRadioButton"},
    {"KeypadEnterPressesTheFocusedGenerate",
     "",
     "GoButton",
     {{VK_RETURN, false, true}},
     "GoButton",
     true,
     "HalvernRadioButton"},
    {"EnterInABoxPressesNothing",
     "",
     "Var1StartFromEditBox",
     {{VK_RETURN, false}},
     "Var1StartFromEditBox",
     false,
     "HalvernRadioButton"},
    {"EnterOnACheckBoxPressesNothing",
     "",
     "BooleanCheckBox",
     {{VK_RETURN, false}},
     "BooleanCheckBox",
     false,
     "HalvernRadioButton"},
    {"EnterOnCancelPressesOnlyCancel",
     "",
     "CancelButton",
     {{VK_RETURN, false}},
     "CancelButton",
     false,
     "HalvernRadioButton"},
};

class TDialogKeyTest : public TWindowTest, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(TDialogKeyTest, MoveAndPressAsInADialog) {
    const TKeyCase& test = GetParam();
    if (*test.Choose) {
        Click(test.Choose);
    }
    ::SetFocus(Control(test.Focus));
    ASSERT_EQ(FocusName(), test.Focus);
    Type(*form_, test.Keys);
    EXPECT_EQ(FocusName(), test.FocusAfter);
    EXPECT_EQ(form_->PaneText(TControl::Memo1).empty(), !test.Ran);
    EXPECT_EQ(SendMessageW(Control(test.CheckedCompiler), BM_GETCHECK, 0, 0), BST_CHECKED);
}

INSTANTIATE_TEST_SUITE_P(Keys, TDialogKeyTest, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<TKeyCase>& info) { return info.param.Name; });

} // namespace

// Enter in the program pane starts a new line there; it presses no button.
TEST_F(TWindowTest, EnterInTheProgramPaneIsANewLine) {
    const HWND memo = Control("Memo1");
    ::SetFocus(memo);
    Type(*form_, {{'A', false}, {VK_RETURN, false}, {'B', false}});
    EXPECT_EQ(form_->PaneText(TControl::Memo1), "a\r\nb");
    EXPECT_EQ(GetFocus(), memo);
}

// A copy by hand from either pane gives the pane's text with CR LF after every line, the same bytes as the
// copy a run makes: Ctrl+C, Ctrl+Insert, and the context menu's Copy (WM_COPY).
TEST_F(TWindowTest, CopyByHandGivesCrLfLines) {
    Click("GoButton");
    const std::string program = ReadGolden("halvern_sbyte_ge_sbyte_first_start.bas");
    ASSERT_EQ(ClipboardBytes(), program);
    const std::string messages =
        "sbyte >= sbyte\r\n255 Comparisons\r\nThe test program is now in the clipboard\r\n";
    struct TCase {
        const char* Pane;
        const char* How;
        std::string Expected;
    };
    const TCase cases[] = {
        {"Memo1", "Ctrl+C", program},  {"Memo1", "Ctrl+Insert", program}, {"Memo1", "WM_COPY", program},
        {"Memo2", "Ctrl+C", messages}, {"Memo2", "WM_COPY", messages},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.Pane) + ", " + row.How);
        PutOnClipboard("before");
        const HWND pane = Control(row.Pane);
        ::SetFocus(pane);
        SendMessageW(pane, EM_SETSEL, 0, -1);
        if (std::string(row.How) == "WM_COPY") {
            SendMessageW(pane, WM_COPY, 0, 0);
        } else {
            const bool insert = std::string(row.How) == "Ctrl+Insert";
            Type(*form_, {{insert ? WORD{VK_INSERT} : WORD{'C'}, false, insert, true}});
        }
        EXPECT_EQ(ClipboardBytes(), row.Expected);
    }
}

namespace {

// Which of the window's buttons were pressed, as the window hears it: WM_COMMAND with BN_CLICKED.
struct TPresses {
    std::vector<std::string> Buttons;
};

LRESULT CALLBACK RecordPresses(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        wchar_t caption[32] = {};
        GetWindowTextW(reinterpret_cast<HWND>(lParam), caption, 32);
        reinterpret_cast<TPresses*>(data)->Buttons.push_back(Latin1FromWide(caption));
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// A left click at the centre of a control, through the system's input.
void ClickWithMouse(TForm1& form, HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
    for (int i = 0; i < 3; ++i) {
        form.ProcessMessages();
    }
}

struct TEnterCase {
    const char* Name;
    const char* Start;       // the control focused first
    std::vector<TKey> Reach; // the keys that bring the focus to the button ({} : a mouse click on it)
    const char* Button;      // the button the focus reaches, whose caption Enter must press
};

const TEnterCase EnterCases[] = {
    {"GenerateReachedByTab", "Memo1", {{VK_TAB, false}}, "Generate"},
    {"GenerateReachedByShiftTab", "CloseButton", {{VK_TAB, true}}, "Generate"},
    {"CloseReachedByTab", "GoButton", {{VK_TAB, false}}, "Close"},
    {"CloseReachedByShiftTab", "CancelButton", {{VK_TAB, true}}, "Close"},
    {"CancelReachedByTab", "CloseButton", {{VK_TAB, false}}, "Cancel"},
    {"CancelReachedByShiftTab", "Memo2", {{VK_TAB, true}}, "Cancel"},
    {"CancelReachedByAClick", "Var1StartFromEditBox", {}, "Cancel"},
};

class TEnterTest : public TWindowTest, public ::testing::WithParamInterface<TEnterCase> {};

} // namespace

// However the focus reaches a push button, the button shows as the default one (and no other does), and
// Enter presses it.
TEST_P(TEnterTest, EnterPressesTheButtonTheFocusReached) {
    const TEnterCase& test = GetParam();
    TPresses presses;
    SetWindowSubclass(form_->Handle(), RecordPresses, 1, reinterpret_cast<DWORD_PTR>(&presses));
    ::SetFocus(Control(test.Start));
    const char* buttons[] = {"GoButton", "CloseButton", "CancelButton"};
    const auto name = [&](const char* caption) {
        return std::string(caption) == "Generate" ? "GoButton" : std::string(caption) + "Button";
    };
    if (test.Reach.empty()) {
        ClickWithMouse(*form_, Control(name(test.Button)));
        presses.Buttons.clear(); // the click itself pressed it
    } else {
        Type(*form_, test.Reach);
    }
    ASSERT_EQ(FocusName(), name(test.Button));
    for (const char* button : buttons) {
        const bool isDefault =
            (GetWindowLongPtrW(Control(button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        EXPECT_EQ(isDefault, name(test.Button) == button) << button;
    }
    const HWND window = form_->Handle();
    Type(*form_, {{VK_RETURN, false}});
    EXPECT_EQ(presses.Buttons, std::vector<std::string>{test.Button});
    if (std::string(test.Button) == "Close") {
        EXPECT_FALSE(IsWindow(window));
    } else {
        RemoveWindowSubclass(window, RecordPresses, 1);
        EXPECT_EQ(form_->PaneText(TControl::Memo1).empty(), std::string(test.Button) != "Generate");
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, TEnterTest, ::testing::ValuesIn(EnterCases),
                         [](const ::testing::TestParamInfo<TEnterCase>& info) { return info.param.Name; });

// At the end of a run the focus is back on Generate, shown as the default button, and Enter runs again.
TEST_F(TWindowTest, EnterPressesGenerateAgainAfterARun) {
    ::SetFocus(Control("GoButton"));
    Type(*form_, {{VK_SPACE, false}});
    ASSERT_FALSE(form_->PaneText(TControl::Memo1).empty());
    ASSERT_EQ(FocusName(), "GoButton");
    EXPECT_EQ(GetWindowLongPtrW(Control("GoButton"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongPtrW(Control("CancelButton"), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    form_->ClearPane(TControl::Memo1);
    Type(*form_, {{VK_RETURN, false}});
    EXPECT_FALSE(form_->PaneText(TControl::Memo1).empty());
}

// Enter held down (the key repeating) presses the button once.
TEST_F(TWindowTest, HeldEnterPressesOnce) {
    TPresses presses;
    SetWindowSubclass(form_->Handle(), RecordPresses, 1, reinterpret_cast<DWORD_PTR>(&presses));
    ::SetFocus(Control("CancelButton"));
    INPUT inputs[4] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_RETURN;
    }
    inputs[3].ki.dwFlags = KEYEVENTF_KEYUP; // three presses without a release: the key repeats
    SendInput(4, inputs, sizeof(INPUT));
    for (int i = 0; i < 5; ++i) {
        form_->ProcessMessages();
    }
    RemoveWindowSubclass(form_->Handle(), RecordPresses, 1);
    EXPECT_EQ(presses.Buttons, std::vector<std::string>{"Cancel"});
}
