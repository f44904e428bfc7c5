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
