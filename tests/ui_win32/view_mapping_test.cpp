// The view's operations on the Win32 controls and what it reports to the logic: silent check marks, radio
// clicks, the panes, the clipboard's exact bytes, the progress bar, the error box's text, the wheel, and a
// real run with the focus and the locks it brings.
#include "golden.h"
#include "window_fixture.h"

namespace {

const std::string Golden = ReadGolden("halvern_sbyte_ge_sbyte_first_start.bas");

} // namespace

// SetChecked gives exactly one button its state: nothing else of the group changes and the logic hears
// nothing (a reported choice would empty the panes and enable the device group).
TEST_F(TWindowTest, SetCheckedChangesOneButtonSilently) {
    form_->AppendToPane(TControl::Memo2, "kept\r\n");
    form_->SetChecked(TControl::VesmarRadioButton, true);
    EXPECT_TRUE(form_->Checked(TControl::VesmarRadioButton));
    EXPECT_TRUE(form_->Checked(TControl::HalvernRadioButton));
    EXPECT_FALSE(form_->Enabled(TControl::DeviceGroupBox));
    EXPECT_EQ(form_->PaneText(TControl::Memo2), "kept\r\n");

    form_->SetChecked(TControl::HalvernRadioButton, false);
    form_->SetChecked(TControl::VesmarRadioButton, false);
    EXPECT_FALSE(form_->Checked(TControl::HalvernRadioButton));
    EXPECT_FALSE(form_->Checked(TControl::VesmarRadioButton));
    form_->SetChecked(TControl::IncrementUp2, true);
    EXPECT_TRUE(form_->Checked(TControl::IncrementUp2));
    EXPECT_EQ(form_->PaneText(TControl::Memo2), "kept\r\n");
}

// A click that checks a clear radio button clears the rest of its group and reaches the logic; a click on
// the checked one reaches nothing.
TEST_F(TWindowTest, RadioClicksAreReportedOnlyWhenTheyCheck) {
    struct TCase {
        const char* Click;
        bool PanesEmptied;
        bool DeviceGroupEnabled;
        std::vector<std::string> Checked; // the compiler and device buttons checked afterwards
    };
    const TCase cases[] = {
        {"HalvernRadioButton", false, false, {"HalvernRadioButton", "Core14eRadioButton"}},
        {"VesmarRadioButton", true, true, {"VesmarRadioButton", "Core14eRadioButton"}},
        {"Core14RadioButton", true, true, {"VesmarRadioButton", "Core14RadioButton"}},
        {"Core14RadioButton", false, true, {"VesmarRadioButton", "Core14RadioButton"}},
        {"HalvernRadioButton", true, false, {"HalvernRadioButton", "Core14RadioButton"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Click);
        form_->AppendToPane(TControl::Memo1, "program\r\n");
        form_->AppendToPane(TControl::Memo2, "message\r\n");
        Click(test.Click);
        EXPECT_EQ(form_->PaneText(TControl::Memo1).empty(), test.PanesEmptied);
        EXPECT_EQ(form_->PaneText(TControl::Memo2).empty(), test.PanesEmptied);
        EXPECT_EQ(form_->Enabled(TControl::DeviceGroupBox), test.DeviceGroupEnabled);
        EXPECT_EQ(IsWindowEnabled(Control("Core14RadioButton")) != FALSE, test.DeviceGroupEnabled);
        std::vector<std::string> checked;
        for (const char* name : {"HalvernRadioButton", "VesmarRadioButton", "Core14RadioButton",
                                 "Core14eRadioButton", "Core16RadioButton"}) {
            if (SendMessageW(Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED) {
                checked.push_back(name);
            }
        }
        EXPECT_EQ(checked, test.Checked);
        form_->ClearPane(TControl::Memo1);
        form_->ClearPane(TControl::Memo2);
    }
}

TEST_F(TWindowTest, ClipboardReceivesTheExactBytes) {
    const std::string cases[] = {
        "One line\r\n",
        "    Print \"-1 < 0\"\r\n\r\n    Stop\r\n",
        std::string("Latin-1 \xE9\xFF\xA0 bytes\r\n"),
        "no line end",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        form_->SetClipboardText(text);
        EXPECT_EQ(ClipboardBytes(), text);
    }
}

// What the logic appends arrives whole, CR LF and Latin-1 included, and reads back the same; the user's
// edit is the pane's own text from then on.
TEST_F(TWindowTest, PanesTakeAndGiveBackTheirText) {
    const std::string text = "first\r\ncaf\xE9\r\nlast\r\n";
    for (TControl pane : {TControl::Memo1, TControl::Memo2}) {
        form_->AppendToPane(pane, "first\r\n");
        form_->AppendToPane(pane, std::string("caf\xE9\r\nlast\r\n"));
        EXPECT_EQ(form_->PaneText(pane), text);
        form_->SelectAll(pane);
        DWORD start = 1;
        DWORD end = 0;
        SendMessageW(form_->ControlHandle(pane), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, text.size());
        form_->ClearPane(pane);
        EXPECT_EQ(form_->PaneText(pane), "");
    }
    // A character the pane holds beyond Latin-1 comes back as '?'.
    SetWindowTextW(Control("Memo1"), L"\u20ac1\r\n");
    EXPECT_EQ(form_->PaneText(TControl::Memo1), "?1\r\n");
}

// Resuming a held pane repaints it whole, with everything appended meanwhile.
TEST_F(TWindowTest, ResumingAHeldPaneRepaintsIt) {
    const HWND memo = Control("Memo1");
    form_->HoldPaneRedraw(TControl::Memo1, true);
    form_->AppendToPane(TControl::Memo1, "held\r\n");
    form_->AppendToPane(TControl::Memo1, "more\r\n");
    ValidateRect(memo, nullptr);
    form_->HoldPaneRedraw(TControl::Memo1, false);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(memo, &update, FALSE));
    RECT client;
    GetClientRect(memo, &client);
    EXPECT_TRUE(EqualRect(&update, &client));
    EXPECT_EQ(form_->PaneText(TControl::Memo1), "held\r\nmore\r\n");
}

TEST_F(TWindowTest, ProgressBarShowsBlocksOrRunsAsAMarquee) {
    const HWND bar = Control("RunProgressBar");
    form_->ShowProgress(true);
    EXPECT_TRUE(IsWindowVisible(bar));
    struct TCase {
        int32_t Value, Maximum;
        bool Marquee;
    };
    for (const TCase& test : {TCase{0, 0, true}, TCase{200, 65535, false}, TCase{0, 0, true}, TCase{3, 3, false}}) {
        SCOPED_TRACE(std::to_string(test.Value) + " of " + std::to_string(test.Maximum));
        form_->SetProgress(test.Value, test.Maximum);
        EXPECT_EQ((GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) != 0, test.Marquee);
        if (!test.Marquee) {
            EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), test.Value);
            EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), test.Maximum);
        }
    }
    form_->ShowProgress(false);
    EXPECT_FALSE(IsWindowVisible(bar));
}

TEST(WideFromMessage, ShowsUtf8WhereValidElseLatin1) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"Unable to write to C:\\caf\xC3\xA9\\Comparison_Gen.ini", L"Unable to write to C:\\caf\u00e9\\Comparison_Gen.ini"},
        {"'caf\xE9' is not a valid integer value.", L"'caf\u00e9' is not a valid integer value."},
        {"\xC3", L"\u00c3"},
        {"plain", L"plain"},
        {"", L""},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(WideFromMessage(bytes), text) << bytes;
    }
}

// A failure reaches the error box with the application's title and the message in full, a typed Latin-1
// value shown as such.
TEST_F(TWindowTest, ErrorReachesTheErrorBox) {
    form_->SetText(TControl::Var1StartFromEditBox, std::string("\xE9t\xE9"));
    Click("GoButton");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Caption, L"ui_win32_tests");
    EXPECT_EQ(errors_[0].Text, L"'\u00e9t\u00e9' is not a valid integer value.");
    EXPECT_EQ(form_->Text(TControl::Var1StartFromEditBox), "\xE9t\xE9");
}

TEST_F(TWindowTest, WheelTurnsABoxOnlyWhenItHasTheFocus) {
    const HWND box = Control("Varin1TypeEditBox");
    const HWND memo = Control("Memo1");
    ::SetFocus(memo);
    SendMessageW(box, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(form_->Text(TControl::Varin1TypeEditBox), "sbyte");
    EXPECT_EQ(GetFocus(), memo);

    ::SetFocus(box);
    SendMessageW(box, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_NE(form_->Text(TControl::Varin1TypeEditBox), "sbyte");
}

// Generate: the program in the pane and, byte for byte, on the clipboard, selected; the message below.
TEST_F(TWindowTest, GenerateWritesTheProgramIntoTheWindowAndTheClipboard) {
    PutOnClipboard("before");
    Click("GoButton");
    EXPECT_EQ(ClipboardBytes(), Golden);
    EXPECT_EQ(form_->PaneText(TControl::Memo1), Golden);
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(Control("Memo1"), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, static_cast<DWORD>(Golden.size()));
    EXPECT_FALSE(form_->PaneText(TControl::Memo2).empty());
    EXPECT_TRUE(errors_.empty());
}

// The user types into the program pane during a run: the clipboard then gets the pane's text, edit
// included, rather than the program as written.
TEST_F(TWindowTest, UserEditOfTheProgramPaneIsReported) {
    const HWND memo = Control("Memo1");
    DuringNextMessages([memo] {
        SendMessageW(memo, EM_SETSEL, 0, 0);
        SendMessageW(memo, WM_CHAR, 'X', 0);
    });
    Click("GoButton");
    EXPECT_EQ(ClipboardBytes(), "X" + Golden);
}

// During a run Generate and the compiler buttons are locked and the focus is off them, never on Close;
// afterwards all is as before.
TEST_F(TWindowTest, RunMovesTheFocusToCancelAndLocksTheChoices) {
    struct TCase {
        const char* FocusBefore;
        const char* FocusDuring;
    };
    for (const TCase& test : {TCase{"GoButton", "CancelButton"}, TCase{"VesmarRadioButton", "Var1IncrementsEditBox"},
                              TCase{"IncrementUp1", "IncrementUp1"}}) {
        SCOPED_TRACE(test.FocusBefore);
        if (std::string_view(test.FocusBefore) == "VesmarRadioButton") {
            Click("VesmarRadioButton");
        }
        ::SetFocus(Control(test.FocusBefore));
        std::string focusDuring;
        bool goEnabled = true;
        bool compilerEnabled = true;
        bool progressShown = false;
        DuringNextMessages([&] {
            focusDuring = FocusName();
            goEnabled = IsWindowEnabled(Control("GoButton")) != FALSE;
            compilerEnabled = IsWindowEnabled(Control("HalvernRadioButton")) || IsWindowEnabled(Control("VesmarRadioButton"));
            progressShown = IsWindowVisible(Control("RunProgressBar")) != FALSE;
        });
        form_->Logic().ButtonClicked(TControl::GoButton); // as an accelerator would: the focus stays put
        EXPECT_EQ(focusDuring, test.FocusDuring);
        EXPECT_FALSE(goEnabled);
        EXPECT_FALSE(compilerEnabled);
        EXPECT_TRUE(progressShown);
        EXPECT_TRUE(IsWindowEnabled(Control("GoButton")));
        EXPECT_TRUE(IsWindowEnabled(Control("VesmarRadioButton")));
        EXPECT_FALSE(IsWindowVisible(Control("RunProgressBar")));
        if (std::string_view(test.FocusBefore) == "GoButton") {
            EXPECT_EQ(FocusName(), "GoButton");
        }
    }
}

// The frame's close during a run: the run stops after its block without the clipboard, the settings are
// saved, and the window goes once the run has returned.
TEST_F(TWindowTest, CloseDuringARunEndsTheWindowAfterTheRun) {
    PutOnClipboard("before");
    const HWND window = form_->Handle();
    DuringNextMessages([window] { PostMessageW(window, WM_CLOSE, 0, 0); });
    Click("GoButton");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ClipboardBytes(), "before");
    const std::string settings = [&] {
        std::ifstream in(SettingsPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(settings.find("Halvern=1\r\n"), std::string::npos) << settings;
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)); // the program would end
}
