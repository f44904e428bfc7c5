// Runs driven through the form logic: Generate clicked, the program compared byte for byte in the pane and on
// the clipboard; Cancel, Close and a close by the system during a run; the controls and the focus during a
// run; errors through the error box and the next command after them; the pane's batches and the progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "errors.h"
#include "form_fixture.h"
#include "golden.h"
#include "recording_host.h"

namespace {

const char* const FirstStartGolden = "halvern_sbyte_ge_sbyte_first_start.bas";

// The program a run with `settings` writes when it stops after `blocks` blocks, by Cancel or by Close, as the
// generator writes it into a host that only records.
std::string ProgramStoppedAfter(const TGeneratorSettings& settings, int32_t blocks, bool close) {
    TRecordingHost host(settings);
    host.OnBlock = [blocks, close](TRecordingHost& h, int32_t count) {
        if (count == blocks) {
            (close ? h.Close : h.Cancel) = true;
        }
    };
    TComparisonGenerator generator;
    generator.Generate(settings, host);
    return host.ProgramText();
}

int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    const std::string needle = "\r\n" + line + "\r\n";
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// A run of 65,535 blocks: long enough that a stop always arrives while it is on.
const TKeys LongRunKeys = {
    {"Var1Type", "sword"},   {"Var2Type", "sbyte"}, {"ComparisonType", ">="}, {"Boolean", "0"},
    {"Var1Start", "-32768"}, {"Var2Start", "-128"}, {"Var1End", "32767"},     {"Var2End", "127"},
    {"Var1Inc", "1"},        {"Var2Inc", "1"},      {"Var1Up", "1"},          {"Var2Up", "1"},
    {"Halvern", "1"},        {"Vesmar", "0"},       {"Core14", "0"},          {"Core14e", "1"},
    {"Core16", "0"},
};

// The controls a run locks, then those that stay live through it.
constexpr TControl RunLockedAndLiveControls[] = {TControl::GoButton,
                                                 TControl::HalvernRadioButton,
                                                 TControl::VesmarRadioButton,
                                                 TControl::Core14RadioButton,
                                                 TControl::Core14eRadioButton,
                                                 TControl::Core16RadioButton,
                                                 TControl::CancelButton,
                                                 TControl::CloseButton,
                                                 TControl::IncrementUp1,
                                                 TControl::IncrementUp2,
                                                 TControl::BooleanCheckBox,
                                                 TControl::Varin1TypeEditBox,
                                                 TControl::Var1IncrementsEditBox,
                                                 TControl::Memo1,
                                                 TControl::Memo2};
const std::vector<std::string> LiveControlNames = {
    "CancelButton",      "CloseButton",           "IncrementUp1", "IncrementUp2", "BooleanCheckBox",
    "Varin1TypeEditBox", "Var1IncrementsEditBox", "Memo1",        "Memo2"};

struct TGoldenCase {
    const char* Name;
    std::string File; // the settings file; "": none, a first start
    std::vector<std::string> Actions;
    const char* Golden; // nullptr: the run is refused, nothing is copied
    std::vector<std::string> Messages;
};

TEST(Run, Goldens) {
    const std::vector<std::string> copied = {"255 Comparisons", "The test program is now in the clipboard"};
    const TGoldenCase cases[] = {
        {"first start",
         "",
         {},
         FirstStartGolden,
         {"sbyte >= sbyte", "255 Comparisons", "The test program is now in the clipboard"}},
        {"Cancel while idle, then a first-start run",
         "",
         {"CancelButton"},
         FirstStartGolden,
         {"sbyte >= sbyte", "255 Comparisons", "The test program is now in the clipboard"}},
        {"typed and clicked: sbyte < constant on the enhanced core",
         "",
         {"VesmarRadioButton", "Var1StartFromEditBox=-1", "Var1EndAtEditBox=1", "IncrementUp1",
          "Varin2TypeEditBox=constant", "Var2StartFromEditBox=0", "Var2EndAtEditBox=0",
          "ComparisonTypeEditBox=<"},
         "example_vesmar_core14e_sbyte_lt_constant.bas",
         {"sbyte < constant", "2 Comparisons", "The test program is now in the clipboard"}},
        {"loaded: byte <> word, Boolean, 18F",
         SettingsFileText({{"Var1Type", "byte"},
                           {"Var2Type", "word"},
                           {"ComparisonType", "<>"},
                           {"Boolean", "1"},
                           {"Var1Start", "0"},
                           {"Var2Start", "0"},
                           {"Var1End", "2"},
                           {"Var2End", "2"},
                           {"Var1Up", "1"},
                           {"Halvern", "0"},
                           {"Vesmar", "1"},
                           {"Core14", "0"},
                           {"Core16", "1"}}),
         {},
         "vesmar_18f_byte_ne_word_boolean.bas",
         {"byte <> word", "2 Comparisons", "The test program is now in the clipboard"}},
        {"loaded: two constants on the standard core",
         SettingsFileText({{"Var1Type", "constant"},
                           {"Var2Type", "constant"},
                           {"ComparisonType", "<="},
                           {"Var1Start", "-2"},
                           {"Var1End", "1"},
                           {"Var2Start", "-1"},
                           {"Var2End", "0"},
                           {"Halvern", "0"},
                           {"Vesmar", "1"},
                           {"Core14", "1"}}),
         {},
         "vesmar_core14_constant_le_constant.bas",
         {"constant <= constant", "3 Comparisons", "The test program is now in the clipboard"}},
        {"refused: 255 comparisons for a standard 14-bit core device",
         SettingsFileText({{"ComparisonType", ">="}, {"Halvern", "0"}, {"Vesmar", "1"}, {"Core14", "1"}}),
         {},
         nullptr,
         {"sbyte >= sbyte", "255 Comparisons is too many for a standard 14-bit core device"}},
        {"loaded: no compiler, float > sdword",
         SettingsFileText({{"Var1Type", "float"},
                           {"Var2Type", "sdword"},
                           {"ComparisonType", ">"},
                           {"Var1Start", "-2147483648"},
                           {"Var1End", "2147483647"},
                           {"Var1Inc", "1073741824"},
                           {"Var1Up", "1"},
                           {"Var2Start", "-1"},
                           {"Var2End", "1"},
                           {"Halvern", "0"},
                           {"Core14", "0"},
                           {"Core14e", "1"}}),
         {},
         "no_compiler_float_gt_sdword.bas",
         {"float > sdword", "2 Comparisons", "The test program is now in the clipboard"}},
    };
    for (const TGoldenCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const std::string program = row.Golden != nullptr ? ReadGolden(row.Golden) : "";
        ASSERT_TRUE(row.Golden == nullptr || !program.empty()) << row.Golden;
        TFormFixture form;
        form.Open(row.File.empty() ? nullptr : row.File.c_str());
        for (const std::string& action : row.Actions) {
            form.View.Act(action);
        }

        form.View.Click(TControl::GoButton);

        EXPECT_EQ(form.View.Clipboard, row.Golden == nullptr ? "before" : program);
        EXPECT_EQ(form.View.Memo1(), program);
        EXPECT_EQ(form.View.Memo2(), PaneLines(row.Messages));
        // The program stays selected in the pane, which shows its end.
        EXPECT_EQ(form.View.SelectedAll, row.Golden != nullptr);
        EXPECT_TRUE(form.View.ScrolledToEnd);
        EXPECT_FALSE(form.View.RedrawHeld);
        EXPECT_TRUE(form.View.Enabled(TControl::GoButton));
        EXPECT_FALSE(form.View.ProgressShown);
        EXPECT_TRUE(form.View.Errors.empty());
    }
}

// A stop during a run of 65,535 blocks. Cancel: the run ends after its block and copies what it wrote.
// Close, by the button or by the system: the settings are saved at once, the run ends after its block
// without copying, and the window closes once the run has returned.
TEST(Run, StopDuringRun) {
    enum TStop { CancelButton, CloseButton, ClosedBySystem };
    const std::pair<const char*, TStop> cases[] = {
        {"Cancel button", CancelButton},
        {"Close button", CloseButton},
        {"closed by the system", ClosedBySystem},
    };
    for (const auto& [name, stop] : cases) {
        SCOPED_TRACE(name);
        const bool closing = stop != CancelButton;
        TFormFixture form;
        form.Open(SettingsFileText(LongRunKeys));
        const TGeneratorSettings settings = form.Logic->ControlSettings();

        bool closedAfterStop = true;
        bool runningAfterStop = false;
        std::string savedDuringRun;
        form.View.OnProcessMessages = [&](int call) {
            if (call != 400) {
                return;
            }
            // A text box is read at the start of a run only; the save at the close takes the new text.
            form.View.Type(TControl::Varin2TypeEditBox, "word");
            if (stop == ClosedBySystem) {
                form.View.CloseWindow();
            } else {
                form.View.Click(stop == CancelButton ? TControl::CancelButton : TControl::CloseButton);
            }
            closedAfterStop = form.View.Closed;
            runningAfterStop = form.Logic->Running();
            savedDuringRun = ReadFileBytes(form.Path);
        };
        form.View.Click(TControl::GoButton);
        ASSERT_GE(form.View.ProcessMessagesCalls, 400);
        EXPECT_FALSE(closedAfterStop);
        EXPECT_TRUE(runningAfterStop);

        const std::string pane = form.View.Memo1();
        const int blocks = CountLines(pane, "    Endif");
        EXPECT_TRUE(blocks >= 1 && blocks < 65535) << blocks;
        const std::string program = ProgramStoppedAfter(settings, blocks, closing);
        EXPECT_EQ(pane, program);
        EXPECT_TRUE(pane.ends_with("\r\n    Stop\r\n"));

        if (closing) {
            EXPECT_EQ(form.View.Clipboard, "before");
            EXPECT_EQ(form.View.Memo2(), PaneLines({"sword >= sbyte"}));
            EXPECT_TRUE(form.View.Closed);
            EXPECT_EQ(savedDuringRun, SettingsFileText(With(LongRunKeys, {{"Var2Type", "word"}})));
            // Saved once: the deferred close that follows the run saves nothing more.
            form.View.Type(TControl::Varin2TypeEditBox, "dword");
            EXPECT_EQ(ReadFileBytes(form.Path), savedDuringRun);
        } else {
            EXPECT_EQ(form.View.Clipboard, program);
            EXPECT_EQ(form.View.Memo2(), PaneLines({"sword >= sbyte", std::to_string(blocks) + " Comparisons",
                                                    "The test program is now in the clipboard"}));
            EXPECT_FALSE(form.View.Closed);
            EXPECT_EQ(savedDuringRun, SettingsFileText(LongRunKeys));
        }
        EXPECT_TRUE(form.View.Errors.empty());
    }
}

// A close asked for during a run is answered "not yet", and the window closes by itself once the run has
// returned: the event loop never ends with the run on the stack.
TEST(Run, CloseDuringRunIsDeferredUntilTheRunReturns) {
    TFormFixture form;
    form.Open(SettingsFileText(LongRunKeys));
    form.View.OnProcessMessages = [&](int call) {
        if (call == 10) {
            form.View.CloseWindow();
            EXPECT_FALSE(form.View.Closed);
        }
        if (call == 20) {
            form.View.CloseWindow(); // asked again: still later, and saved only once
            EXPECT_FALSE(form.View.Closed);
        }
    };
    form.View.Click(TControl::GoButton);
    EXPECT_TRUE(form.View.Closed);
    EXPECT_EQ(form.View.CloseQueries, 3); // the two of the frame, and the logic's own after the run
    EXPECT_EQ(form.View.Memo2(), PaneLines({"sword >= sbyte"}));
    EXPECT_EQ(form.View.Clipboard, "before");
}

// During a run Generate and the compiler and device buttons are disabled, everything else is live; after
// it they are back, the device buttons following the compiler choice.
TEST(Run, ControlsDuringRun) {
    const std::pair<const char*, bool> cases[] = {
        {"HalvernRadioButton", false},
        {"VesmarRadioButton", true},
    };
    for (const auto& [compiler, deviceEnabled] : cases) {
        SCOPED_TRACE(compiler);
        TFormFixture form;
        form.Open(SettingsFileText(LongRunKeys));
        form.View.Act(compiler);

        std::vector<std::string> enabledDuringRun;
        bool progressShown = false;
        form.View.OnProcessMessages = [&](int call) {
            if (call != 50) {
                return;
            }
            form.View.Click(TControl::GoButton); // refused: no run inside a run
            form.Logic->ButtonClicked(
                TControl::GoButton); // and refused by the logic, even if a view let it by
            for (TControl control : RunLockedAndLiveControls) {
                if (form.View.Enabled(control)) {
                    enabledDuringRun.push_back(Name(control));
                }
            }
            progressShown = form.View.ProgressShown;
            form.View.Click(TControl::CancelButton);
        };
        form.View.Click(TControl::GoButton);
        EXPECT_EQ(enabledDuringRun, LiveControlNames);
        EXPECT_TRUE(progressShown);

        // One run only: its program starts with the header once.
        EXPECT_EQ(CountLines("\r\n" + form.View.Memo1(), "Main:"), 1);
        EXPECT_EQ(CountLines("\r\n" + form.View.Memo2(),
                             std::to_string(CountLines(form.View.Memo1(), "    Endif")) + " Comparisons"),
                  1);

        for (TControl control :
             {TControl::GoButton, TControl::HalvernRadioButton, TControl::VesmarRadioButton}) {
            EXPECT_TRUE(form.View.Enabled(control)) << Name(control);
        }
        for (TControl device :
             {TControl::Core14RadioButton, TControl::Core14eRadioButton, TControl::Core16RadioButton}) {
            EXPECT_EQ(form.View.Enabled(device) && form.View.Enabled(TControl::DeviceGroupBox), deviceEnabled)
                << Name(device);
        }
        EXPECT_FALSE(form.View.ProgressShown);
        EXPECT_TRUE(form.View.Errors.empty());
    }
}

// Focus on Generate, which a run disables, goes to Cancel (never to Close) and comes back after the run;
// focus elsewhere stays where it is.
TEST(Run, FocusDuringRun) {
    const std::pair<TControl, TControl> cases[] = {
        // focus before the run, focus during it (and after it)
        {TControl::GoButton, TControl::CancelButton},
        {TControl::Var1IncrementsEditBox, TControl::Var1IncrementsEditBox},
        {TControl::Memo1, TControl::Memo1},
    };
    for (const auto& [before, during] : cases) {
        SCOPED_TRACE(Name(before));
        TFormFixture form;
        form.Open();
        form.View.Focus = before;
        TControl focusDuringRun = TControl::Memo2;
        form.View.OnProcessMessages = [&](int call) {
            if (call == 1) {
                focusDuringRun = form.View.Focus;
            }
        };
        form.Logic->ButtonClicked(TControl::GoButton);
        EXPECT_EQ(Name(focusDuringRun), Name(during));
        EXPECT_EQ(Name(form.View.Focus), Name(before));
        EXPECT_TRUE(form.View.CallsStartingWith("SetFocus CloseButton").empty());
    }
}

// However a run that Generate started with the focus ends (its limit, Cancel, a refusal, an error, one it
// never started), the focus is back on Generate afterwards and was never on Close.
TEST(Run, FocusComesBackToGenerateOnEveryWayOut) {
    struct TCase {
        const char* Name;
        TKeys Keys;
        bool CancelDuringRun;
        bool Error;
        std::string LastMessage;
    };
    const TCase cases[] = {
        {"the run's limit", DesignedKeys, false, false, "The test program is now in the clipboard"},
        {"Cancel", LongRunKeys, true, false, "The test program is now in the clipboard"},
        {"too many for a standard 14-bit core",
         With(DesignedKeys, {{"Halvern", "0"}, {"Vesmar", "1"}, {"Core14", "1"}, {"Core14e", "0"}}), false,
         false, "255 Comparisons is too many for a standard 14-bit core device"},
        {"a number that is none", With(DesignedKeys, {{"Var1Start", "x"}}), false, true, ""},
        {"a zero step after the first block", With(DesignedKeys, {{"Var2Inc", "0"}}), false, true,
         "sbyte >= sbyte"},
        {"too many for the window's memory", LongRunKeys, false, false,
         "comparison-gen writes a program of any length"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TFormFixture form;
        form.Open(SettingsFileText(row.Keys));
        if (row.LastMessage.starts_with("comparison-gen")) {
            form.Logic->UseMemory(uint64_t{100} << 20); // room for 25,600 blocks
        }
        form.View.Focus = TControl::GoButton;
        form.View.OnProcessMessages = [&](int call) {
            if (call == 1 && row.CancelDuringRun) {
                form.View.Click(TControl::CancelButton); // which has the focus meanwhile
            }
        };
        form.View.Click(TControl::GoButton);
        EXPECT_EQ(Name(form.View.Focus), "GoButton");
        EXPECT_TRUE(form.View.Controls.at(TControl::GoButton).Enabled);
        EXPECT_TRUE(form.View.CallsStartingWith("SetFocus CloseButton").empty());
        EXPECT_EQ(form.View.Errors.size(), row.Error ? 1U : 0U);
        const std::string messages = form.View.Controls.at(TControl::Memo2).Text;
        EXPECT_TRUE(messages.ends_with(row.LastMessage + (row.LastMessage.empty() ? "" : "\r\n")))
            << messages;
    }
}

// A run whose program the window cannot hold in half of the process's memory (about 2 KB a block) is
// refused before it starts: both panes emptied, a message with the count that points to comparison-gen,
// the clipboard untouched, no run. Within the cap a run goes as always.
TEST(Run, RefusesARunTheWindowCannotHold) {
    struct TCase {
        const char* Name;
        uint64_t Memory;
        TKeys Keys;
        bool Refused;
        int64_t Blocks;
    };
    const uint64_t megabyte = uint64_t{1} << 20;
    const TKeys threeMillion = With(LongRunKeys, {{"Var1Start", "-1500000"}, {"Var1End", "1500000"}});
    const TCase cases[] = {
        {"65,535 blocks in 100 MB", 100 * megabyte, LongRunKeys, true, 65535},
        {"65,535 blocks in 256 MB", 256 * megabyte, LongRunKeys, false, 65535},
        {"3,000,000 blocks in 2.5 GB", 2560 * megabyte, threeMillion, true, 3000000},
        {"255 blocks in 1 MB", megabyte, DesignedKeys, false, 255},
        {"no memory figure: no cap", 0, LongRunKeys, false, 65535},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TFormFixture form;
        form.Open(SettingsFileText(row.Keys));
        form.Logic->UseMemory(row.Memory);
        form.View.EditProgramPane("an earlier program\r\n");
        form.View.Clipboard = "before";
        bool ran = false;
        form.View.OnProcessMessages = [&](int) {
            if (form.Logic->Running() && !ran) {
                ran = true;
                form.View.Click(TControl::CancelButton); // a run within the cap need not go to its end
            }
        };
        form.View.Click(TControl::GoButton);
        EXPECT_EQ(ran, !row.Refused);
        if (row.Refused) {
            const int64_t most = static_cast<int64_t>(row.Memory / 2 / 2048);
            EXPECT_EQ(form.Logic->MostBlocksHeld(), most);
            EXPECT_EQ(form.View.Controls.at(TControl::Memo1).Text, "");
            EXPECT_EQ(form.View.Controls.at(TControl::Memo2).Text,
                      PaneLines({std::to_string(row.Blocks) +
                                     " Comparisons is too many for this window, which can hold " +
                                     std::to_string(most) + " in its share of this computer's memory",
                                 "comparison-gen writes a program of any length"}));
            EXPECT_EQ(form.View.Clipboard, "before");
            EXPECT_TRUE(form.View.CallsStartingWith("ShowProgress").empty());
        } else {
            EXPECT_NE(form.View.Clipboard, "before");
        }
        EXPECT_TRUE(form.View.Errors.empty());
        EXPECT_TRUE(form.View.Controls.at(TControl::GoButton).Enabled);
    }
}

// A run that fails shows its message in the error box; the window then takes the next command.
TEST(Run, ErrorsThenTheNextCommand) {
    struct TCase {
        TControl Box;
        const char* Text;
        const char* Message;
        bool FirstBlockWritten;
    };
    const TCase cases[] = {
        {TControl::Var1IncrementsEditBox, "12ab", "'12ab' is not a valid integer value.", false},
        {TControl::Var2EndAtEditBox, "1e3", "'1e3' is not a valid integer value.", false},
        {TControl::Varin1TypeEditBox, "Byte", "'Byte' is not a valid operand type.", false},
        {TControl::Var2IncrementsEditBox, "0", "Division by zero.", true},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Message);
        TFormFixture form;
        form.Open();
        const std::string designedText = form.View.Text(row.Box);
        form.View.Type(row.Box, row.Text);
        const TGeneratorSettings settings = form.Logic->ControlSettings();

        form.View.Click(TControl::GoButton);
        ASSERT_EQ(form.View.Errors.size(), 1u);
        EXPECT_EQ(form.View.Errors[0].Text, row.Message);
        EXPECT_EQ(form.View.Errors[0].Caption, TFormFixture::Caption);
        EXPECT_EQ(form.View.Clipboard, "before");
        if (row.FirstBlockWritten) {
            // The pane keeps the preamble and the first block; nothing is counted.
            TRecordingHost host(settings);
            TComparisonGenerator generator;
            EXPECT_THROW(generator.Generate(settings, host), TUserError);
            EXPECT_EQ(form.View.Memo1(), host.ProgramText());
            EXPECT_EQ(CountLines(form.View.Memo1(), "    Endif"), 1);
            EXPECT_EQ(form.View.Memo2(), PaneLines({"sbyte >= sbyte"}));
        } else {
            EXPECT_EQ(form.View.Memo1(), "");
            EXPECT_EQ(form.View.Memo2(), "");
        }
        // The run ended on this way out too: the pane is released, the controls are back.
        EXPECT_FALSE(form.View.RedrawHeld);
        EXPECT_FALSE(form.View.ProgressShown);
        EXPECT_TRUE(form.View.Enabled(TControl::GoButton));
        EXPECT_TRUE(form.View.Enabled(TControl::HalvernRadioButton));

        form.View.Type(row.Box, designedText);
        form.View.Click(TControl::GoButton);
        EXPECT_EQ(form.View.Clipboard, ReadGolden(FirstStartGolden));
        EXPECT_EQ(form.View.Errors.size(), 1u);
    }
}

// An edit the user made to the program pane is what a later copy takes; a new run starts from an empty,
// unedited pane again.
TEST(Run, CopyTakesTheEditedPane) {
    TFormFixture form;
    form.Open();
    form.View.Click(TControl::GoButton);
    form.View.EditProgramPane("edited\r\n");
    form.Logic->CopyProgramToClipboard();
    EXPECT_EQ(form.View.Clipboard, "edited\r\n");

    form.View.Click(TControl::GoButton);
    EXPECT_EQ(form.View.Clipboard, ReadGolden(FirstStartGolden));
}

// While the run holds the pane its text reaches the view in batches, not line by line; the event loop gets
// control after every line (this clock moves on 10 ms a reading), and the progress follows the blocks.
TEST(Run, BatchesEventsAndProgress) {
    TFormFixture form;
    form.Open(SettingsFileText(LongRunKeys));
    form.View.Click(TControl::GoButton);

    const std::string& program = form.View.Memo1();
    const auto lines = static_cast<int>(std::count(program.begin(), program.end(), '\n'));
    EXPECT_EQ(form.View.ProcessMessagesCalls, lines + 3); // after every line and each of the three messages
    EXPECT_GT(form.View.ProgramAppends, 100);
    EXPECT_LT(form.View.ProgramAppends, lines / 100);
    EXPECT_EQ(form.View.CallsStartingWith("HoldPaneRedraw").size(), 2u);

    ASSERT_GE(form.View.Progress.size(), 100u);
    EXPECT_EQ(form.View.Progress.front(), std::make_pair(0, 0)); // the length is not known at the start
    for (size_t i = 1; i < form.View.Progress.size(); ++i) {
        EXPECT_GE(form.View.Progress[i].first, form.View.Progress[i - 1].first);
        EXPECT_EQ(form.View.Progress[i].second, 65535);
    }
    EXPECT_GT(form.View.Progress.back().first, 65000);
}

// After the first block the held pane hears, once, about how long the program will be: not less than it
// turns out, and not far more.
TEST(Run, TellsTheHeldPaneTheProgramsLength) {
    TFormFixture form;
    form.Open(SettingsFileText(LongRunKeys));
    form.View.Click(TControl::GoButton);

    const size_t length = form.View.Memo1().size();
    EXPECT_EQ(form.View.CallsStartingWith("ExpectPaneText Memo1").size(), 1u);
    EXPECT_GE(form.View.ExpectedPaneBytes, length);
    EXPECT_LE(form.View.ExpectedPaneBytes, length + length / 4);
}

} // namespace
