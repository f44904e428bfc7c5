// The generator's warnings after the count reach the window's message pane, after its usual ones; the
// program in the pane and on the clipboard is written as always.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "recording_host.h"

namespace {

struct TWarningCase {
    const char* Name;
    TKeys Changes;
    std::vector<std::string> Messages;
};

TEST(Run, WarningsFollowTheCountInTheMessagePane) {
    const TWarningCase cases[] = {
        {"a byte given -1 to -127",
         {{"Var1Type", "byte"}, {"ComparisonType", "<"}},
         {"byte < sbyte", "255 Comparisons", "The test program is now in the clipboard",
          "127 comparisons assign Var1 values that a byte cannot hold: their expected results may not be "
          "what "
          "the device computes"}},
        {"an operator typed by its name",
         {{"ComparisonType", "ge"}},
         {"sbyte ge sbyte", "255 Comparisons", "The test program is now in the clipboard",
          "'ge' is not a comparison operator (= <> < > <= >=): the program's blocks report nothing on the "
          "device; "
          "did you mean '>='?"}},
    };
    for (const TWarningCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TFormFixture form;
        form.Open(SettingsFileText(With(DesignedKeys, row.Changes)));
        form.View.Click(TControl::GoButton);

        EXPECT_EQ(form.View.Memo2(), PaneLines(row.Messages));
        EXPECT_TRUE(form.View.Errors.empty());
        // The program is the generator's, untouched by the warning.
        TGeneratorSettings settings = DesignedSettings();
        for (const auto& [key, value] : row.Changes) {
            (std::string(key) == "Var1Type" ? settings.Var1Type : settings.ComparisonType) = value;
        }
        TRecordingHost host(settings);
        TComparisonGenerator().Generate(settings, host);
        EXPECT_EQ(form.View.Memo1(), host.ProgramText());
        EXPECT_EQ(form.View.Clipboard, host.ProgramText());
    }
}

} // namespace
