// How a user's command line gets its placeholders: the text each shell is given for every place a placeholder
// can stand, the values refused where no safe form exists, the placeholders that are not ours, device names;
// and, through /bin/sh itself, that no value ever runs as a command.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "command_template.h"
#include "errors.h"
#include "platform_process.h"
#include "temp_folder.h"

namespace {

// Checks how a command template becomes a command line, and how a shell's failure to find a
// program is recognised. ExpandCommand gives a POSIX shell references to CG_ variables, whose
// values travel in the Environment it returns, while cmd.exe gets the values as text; that is why
// the two shells have different expected lines and different refusals. Tables of cases drive the
// expansion, refusal and not-found tests, one test per row. The last tests run expanded lines
// through the real shell, passing CommandLine and Environment on together.
const TCommandValues Ordinary{"/w/p.bas", "/w/p.hex", "16F877", "20000000", "9600"};
// The space and the parentheses matter: unquoted, cmd.exe would split the name at the space, and
// inside a block the ")" would end the block early.
const TCommandValues OrdinaryWindows{"C:\\w\\x (1).bas", "C:\\w\\x (1).hex", "16F877", "20000000", "9600"};

// Name becomes the last part of the test's name, so it must be unique within the table and hold
// letters, digits and underscores only.
struct TExpansionCase {
    const char* Name;
    TShell Shell;
    const char* Command;
    const char* Expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of the struct;
// failures then show the case's name.
void PrintTo(const TExpansionCase& c, std::ostream* os) {
    *os << c.Name;
}

// Single quotes around a lone placeholder are replaced by double ones, since sh expands no
// variable inside single quotes. Within a longer single-quoted text the quotes stay: the outer
// shell hands "${CG_PROGRAM}" on unexpanded, and the inner sh expands it from the environment it
// inherits. Inside longer double quotes the bare reference is put in, as further quotes would
// close the user's. For cmd.exe, ^" opens no quoting, so {device} after it still gets quotes of
// its own: ^""16F877".
const TExpansionCase ExpansionCases[] = {
    // sh: the reference fits the quoting where the placeholder stands.
    {"ShBare", TShell::Posix, "cc {program} -o {hex}", "cc \"${CG_PROGRAM}\" -o \"${CG_HEX}\""},
    {"ShDoubleQuotedWhole", TShell::Posix, "cc \"{program}\"", "cc \"${CG_PROGRAM}\""},
    {"ShSingleQuotedWhole", TShell::Posix, "cc '{program}'", "cc \"${CG_PROGRAM}\""},
    {"ShInsideAWord", TShell::Posix, "cc pre{program}post", "cc pre\"${CG_PROGRAM}\"post"},
    {"ShNestedSingleQuotedScript", TShell::Posix, "sh -c 'cc {program} {hex}'",
     "sh -c 'cc \"${CG_PROGRAM}\" \"${CG_HEX}\"'"},
    {"ShNestedScriptsOwnDoubleQuotes", TShell::Posix, "sh -c 'echo \"made {hex} of\" {program}'",
     "sh -c 'echo \"made ${CG_HEX} of\" \"${CG_PROGRAM}\"'"},
    {"ShNestedScriptsWholeQuotes", TShell::Posix, "sh -c 'cc \"{program}\"'", "sh -c 'cc \"${CG_PROGRAM}\"'"},
    {"ShInsideLongerDoubleQuotes", TShell::Posix, "echo \"compiled {program}\"",
     "echo \"compiled ${CG_PROGRAM}\""},
    {"ShEscapedQuotesInsideDoubleQuotes", TShell::Posix, "echo \"a \\\"{program}\\\" b\"",
     "echo \"a \\\"${CG_PROGRAM}\\\" b\""},
    {"ShCaseStatement", TShell::Posix, "case {program} in *x) cc {hex};; esac",
     "case \"${CG_PROGRAM}\" in *x) cc \"${CG_HEX}\";; esac"},
    {"ShClockAndBaudAndDevice", TShell::Posix, "cc -p{device} --clock={clock} -b {baud}",
     "cc -p\"${CG_DEVICE}\" --clock=\"${CG_CLOCK}\" -b \"${CG_BAUD}\""},
    {"ShEscapedBraceIsNoPlaceholder", TShell::Posix, "echo \\{program} \\\\{program}",
     "echo \\{program} \\\\{program}"},
    {"ShBracesThatAreShellText", TShell::Posix, "echo ${HOME} {a,b} {} { print } {x1}",
     "echo ${HOME} {a,b} {} { print } {x1}"},
    // A quote inside a comment quotes nothing: the next line is read unquoted.
    {"ShCommentThenALine", TShell::Posix, "cc {program} # it's\necho {hex}",
     "cc \"${CG_PROGRAM}\" # it's\necho \"${CG_HEX}\""},
    {"ShHashInsideAWordIsNoComment", TShell::Posix, "echo a#'{hex} b'", "echo a#'\"${CG_HEX}\" b'"},
    // cmd.exe: the value itself, in quotes of ours where it stands unquoted.
    {"CmdBare", TShell::Cmd, "cc {program} {hex}", "cc \"C:\\w\\x (1).bas\" \"C:\\w\\x (1).hex\""},
    {"CmdQuotedWhole", TShell::Cmd, "cc \"{program}\"", "cc \"C:\\w\\x (1).bas\""},
    {"CmdInsideLongerQuotes", TShell::Cmd, "cc \"in:{program}\" \"-p{device}\"",
     "cc \"in:C:\\w\\x (1).bas\" \"-p16F877\""},
    {"CmdCaretEscapedQuoteQuotesNothing", TShell::Cmd, "echo ^\"{device}", "echo ^\"\"16F877\""},
    {"CmdInsideABlock", TShell::Cmd, "if 1==1 (cc {program}) else (echo \"{hex}\")",
     "if 1==1 (cc \"C:\\w\\x (1).bas\") else (echo \"C:\\w\\x (1).hex\")"},
};

class ExpansionTest : public testing::TestWithParam<TExpansionCase> {};

TEST_P(ExpansionTest, GivesTheShellAReferenceOrAQuotedValue) {
    const TExpansionCase& c = GetParam();
    const TExpandedCommand expanded =
        ExpandCommand(c.Command, c.Shell == TShell::Cmd ? OrdinaryWindows : Ordinary, c.Shell);
    EXPECT_EQ(expanded.CommandLine, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ExpansionTest, testing::ValuesIn(ExpansionCases),
                         [](const auto& info) { return info.param.Name; });

TEST(Expansion, HandsEveryValueToTheChildsEnvironment) {
    const TExpandedCommand expanded =
        ExpandCommand("cc {program}", {"/p.bas", "/p.hex", "", "4000000", "9600"});
    // All five values are handed over although the command uses {program} alone, and an empty
    // device still gets its entry. The comparison is of vectors, so the order counts too.
    const std::vector<std::pair<std::string, std::string>> expected = {{"CG_PROGRAM", "/p.bas"},
                                                                       {"CG_HEX", "/p.hex"},
                                                                       {"CG_DEVICE", ""},
                                                                       {"CG_CLOCK", "4000000"},
                                                                       {"CG_BAUD", "9600"}};
    EXPECT_EQ(expanded.Environment, expected);
}

// --- Values refused where no form is safe ------------------------------------------------------------------

struct TRefusalCase {
    const char* Name;
    TShell Shell;
    const char* Command;
    const char* Program; // the value of {program}
    const char* Named;   // the character the message names
};

void PrintTo(const TRefusalCase& c, std::ostream* os) {
    *os << c.Name;
}

// In sh, a placeholder inside longer double quotes may be part of a script that a second shell
// parses again, as in sh -c "cc {program}", so characters that mean something there are refused.
// For cmd.exe the value stands in the line itself, and %PATH% would be expanded even within
// quotes. The first offending character is the one named: "/a$(touch M).bas" gives '$' and not
// '(', and "/x (1).bas" gives '(' because the space before it is accepted.
const TRefusalCase RefusalCases[] = {
    {"ShLongerDoubleQuotesCommandSubstitution", TShell::Posix, "echo \"compiled {program}\"",
     "/a$(touch M).bas", "'$'"},
    {"ShNestedDoubleQuotedScriptSemicolon", TShell::Posix, "sh -c \"cc {program}\"", "/a;touch M;b.bas",
     "';'"},
    {"ShNestedDoubleQuotedScriptBacktick", TShell::Posix, "sh -c \"cc {program}\"", "/a`touch M`.bas", "'`'"},
    {"ShNestedDoubleQuotedScriptQuote", TShell::Posix, "sh -c \"cc '{program}'\"", "/it's.bas", "'''"},
    {"ShNestedScriptsOwnDoubleQuotes", TShell::Posix, "sh -c 'echo \"made {program}\"'", "/a|b.bas", "'|'"},
    {"ShLongerDoubleQuotesLineEnd", TShell::Posix, "echo \"compiled {program}\"", "/a\ntouch M\n.bas",
     "'\\n'"},
    {"ShLongerDoubleQuotesParenthesis", TShell::Posix, "echo \"compiled {program}\"", "/x (1).bas", "'('"},
    {"CmdAmpersand", TShell::Cmd, "cc \"in:{program}\"", "C:\\a&mkdir PWNED&b\\p.bas", "'&'"},
    {"CmdPercent", TShell::Cmd, "cc {program}", "C:\\a%PATH%b.bas", "'%'"},
    {"CmdBang", TShell::Cmd, "cc {program}", "C:\\a!x!b.bas", "'!'"},
    {"CmdCaret", TShell::Cmd, "cc {program}", "C:\\a^b.bas", "'^'"},
    {"CmdPipe", TShell::Cmd, "cc {program}", "C:\\a|b.bas", "'|'"},
    {"CmdRedirection", TShell::Cmd, "cc {program}", "C:\\a>b.bas", "'>'"},
    {"CmdQuote", TShell::Cmd, "cc {program}", "C:\\a\"b.bas", "'\"'"},
    {"CmdLineEnd", TShell::Cmd, "cc {program}", "C:\\a\r\nb.bas", "'\\r'"},
};

class RefusalTest : public testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusalTest, NamesThePlaceholderTheValueAndTheCharacter) {
    const TRefusalCase& c = GetParam();
    try {
        ExpandCommand(c.Command, {c.Program, "/p.hex", "16F877", "", "9600"}, c.Shell);
        FAIL() << "not refused";
    } catch (const TUserError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with("{program} stands for ")) << message;
        // The shown value between the two checked parts is left uncompared. A control character is
        // named in escaped form, so a line end appears as '\n' within the message.
        EXPECT_NE(message.find(", which holds " + std::string(c.Named)), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RefusalTest, testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return info.param.Name; });

// Where the value cannot reach a shell as text, any name goes.
TEST(Expansion, AnyValueGoesWhereNoShellParsesIt) {
    const TCommandValues hostile{"/a\"b'c$(d)`e`;f&g|h\ni(j)", "/h.hex", "16F877", "", "9600"};
    for (const char* command : {"cc {program}", "cc \"{program}\"", "cc '{program}'", "cc x{program}y",
                                "sh -c 'cc {program}'", "sh -c 'cc \"{program}\"'"}) {
        // This checks acceptance alone; what the shell makes of such values is tested at the end.
        EXPECT_NO_THROW(ExpandCommand(command, hostile, TShell::Posix)) << command;
    }
}

// --- Placeholders ------------------------------------------------------------------------------------------

TEST(Placeholders, OneOfLettersThatIsNotOursIsRefusedNamingTheKnownOnes) {
    // Names are case-sensitive, and the single quotes around the unknown one do not hide it.
    // ExpandCommand must refuse the same command by itself, without CheckPlaceholders having been
    // called first.
    for (const char* unknown : {"{HEX}", "{foo}", "{Program}"}) {
        const std::string command = std::string("cc '") + unknown + "' {program}";
        try {
            CheckPlaceholders(command);
            ADD_FAILURE() << unknown << " not refused";
        } catch (const TUserError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "unknown placeholder " + std::string(unknown) + " in " + command +
                          ": the placeholders are {program}, {hex}, {device}, {clock} and {baud}");
        }
        EXPECT_THROW(ExpandCommand(command, Ordinary), TUserError) << unknown;
    }
    // Braces holding a digit, a comma, a space or nothing are shell text, and so are those right
    // after "$" or a backslash; {foo} alone would be refused.
    EXPECT_NO_THROW(CheckPlaceholders("echo ${foo} {a,b} {} { print } {x1} \\{foo} {program}"));
}

TEST(Placeholders, UsedIsOnlyWhatIsAPlaceholder) {
    EXPECT_TRUE(UsesPlaceholder("cc -p{device}", "device"));
    EXPECT_TRUE(UsesPlaceholder("cc '{clock}'", "clock"));
    EXPECT_FALSE(UsesPlaceholder("cc ${device}", "device"));
    EXPECT_FALSE(UsesPlaceholder("cc {program}", "device"));
}

// --- A command that is not found ---------------------------------------------------------------------------

struct TNotFoundCase {
    const char* Name;
    TShell Shell;
    int ExitCode;
    const char* Output;
    const char* Command;
    std::optional<std::string> Found; // the name said, or none when the command was found
};

void PrintTo(const TNotFoundCase& c, std::ostream* os) {
    *os << c.Name;
}

// The exit status must be the one that the given shell uses for a missing program, 127 for sh and
// 9009 for cmd.exe; with any other, the output is not believed even if it says "not found". With
// the right status, the name comes from the shell's message, which may be a tool missing inside
// the user's script. Empty output falls back on the first word of the command, without its quotes.
// Output that says something else means the compiler itself ended with that status, and gives
// none.
const TNotFoundCase NotFoundCases[] = {
    {"Dash", TShell::Posix, 127, "sh: 1: nosuchcc: not found\n", "nosuchcc {program}", "nosuchcc"},
    {"DashPath", TShell::Posix, 127, "sh: 1: /opt/x/cc: not found\n", "/opt/x/cc {program}", "/opt/x/cc"},
    {"Bash", TShell::Posix, 127, "bash: line 1: picc: command not found\n", "picc {program}", "picc"},
    {"BashPath", TShell::Posix, 127, "bash: ./cc.sh: No such file or directory\n", "./cc.sh", "./cc.sh"},
    {"AScriptsOwnMissingTool", TShell::Posix, 127, "made\n./wrap.sh: 3: gpasm: not found\n",
     "./wrap.sh {hex}", "gpasm"},
    {"ShSaidNothingTheFirstWord", TShell::Posix, 127, "", "'/opt/my cc' -o {hex}", "/opt/my cc"},
    {"ACompilersOwnStatus127", TShell::Posix, 127, "x.bas:3: error: no Main\n", "cc {program}", std::nullopt},
    {"ACompilersOwnStatus9009", TShell::Cmd, 9009, "x.bas:3: error\r\n", "cc {program}", std::nullopt},
    {"ACompilersOwnFailure", TShell::Posix, 1, "x.bas:3: error: not found\n", "cc {program}", std::nullopt},
    {"Passed", TShell::Posix, 0, "", "cc {program}", std::nullopt},
    {"Cmd", TShell::Cmd, 9009,
     "'nosuchcc' is not recognized as an internal or external command,\r\noperable program or batch "
     "file.\r\n",
     "nosuchcc {program}", "nosuchcc"},
    {"WinesCmd", TShell::Cmd, 9009,
     "Can't recognize 'nosuchcc \"C:\\w\\p.bas\"' as an internal or external command, or batch script.\r\n",
     "nosuchcc {program}", "nosuchcc"},
    {"CmdSaidNothingTheFirstWord", TShell::Cmd, 9009, "", "\"C:\\my cc\\cc.exe\" {program}",
     "C:\\my cc\\cc.exe"},
    {"CmdsStatusFromSh", TShell::Cmd, 127, "", "cc {program}", std::nullopt},
    {"ShsStatusFromCmd", TShell::Posix, 9009, "", "cc {program}", std::nullopt},
};

class NotFoundTest : public testing::TestWithParam<TNotFoundCase> {};

TEST_P(NotFoundTest, NamesTheProgramTheShellCouldNotFind) {
    const TNotFoundCase& c = GetParam();
    EXPECT_EQ(CommandNotFound(c.ExitCode, c.Output, c.Command, c.Shell), c.Found);
}

INSTANTIATE_TEST_SUITE_P(Table, NotFoundTest, testing::ValuesIn(NotFoundCases),
                         [](const auto& info) { return info.param.Name; });

#ifndef _WIN32
// The system's own sh, as the runner starts it, for a program that is not there.
TEST(NotFound, IsWhatTheSystemsShellSays) {
    const TTempFolder folder;
    TChildSetup setup;
    setup.Folder = folder.Path();
    setup.CaptureOutput = true;
    // The shell reports a missing program on its error stream. Were that left out, the output
    // would be empty and the fallback on the command's first word would give the same name, with
    // the message never tested.
    setup.ErrorsWithOutput = true;
    TChildProcess child = TChildProcess::StartShell("no-such-compiler-here x.bas", setup);
    ASSERT_TRUE(child.Started()) << child.Reason();
    std::string output;
    char buffer[4096];
    // The output is read to its end before the wait, because a child that fills the pipe blocks
    // until someone reads it.
    for (size_t count = 0; child.ReadOutput(buffer, sizeof buffer, count, -1) == TChildRead::Data;) {
        output.append(buffer, count);
    }
    ASSERT_TRUE(child.Wait(-1));
    EXPECT_EQ(CommandNotFound(child.ExitCode(), output, "no-such-compiler-here x.bas"),
              "no-such-compiler-here")
        << output;
}
#endif

TEST(DeviceNames, AreLettersAndDigits) {
    for (const char* name : {"16F877", "18F452", "16F1788", "12F675", "PIC18F4520", "p16f877a"}) {
        EXPECT_TRUE(IsDeviceName(name)) << name;
    }
    // One bad character is enough, even a line end after a good name. The last name has 33
    // characters, all digits, and is refused for its length.
    for (const char* name : {"", "16F877$(touch M7)", "a\"b", "16F877&mkdir X&", "16F 877", "16F877\n",
                             "16F-877", "123456789012345678901234567890123"}) {
        EXPECT_FALSE(IsDeviceName(name)) << name;
    }
}

// --- Through the shell ----------------------------------------------------------------------------------

#ifndef _WIN32

// Each form of the table above, given to /bin/sh with hostile values: every value arrives whole, as one
// argument where the user made it one, and nothing it holds runs.
TEST(ThroughTheShell, EveryFormGivesTheValueWholeAndRunsNothingOfIt) {
    const TTempFolder folder;
    const std::string marker = folder / "PWNED";
    // The names with touch would create the marker if any shell ran them. The others test that the
    // value arrives whole: quotes, variable syntax of cmd.exe, a double space and a "*" that
    // unquoted text would lose or expand.
    const std::vector<std::string> names = {"$(touch " + marker + ")",
                                            "`touch " + marker + "`",
                                            ";touch " + marker + ";",
                                            "&touch " + marker + "&",
                                            "|touch " + marker + "|",
                                            "'\"",
                                            "\ntouch " + marker + "\n",
                                            "%PATH%",
                                            "^",
                                            "!x!",
                                            "two  words *"};
    for (const std::string& name : names) {
        const std::string value = "/a" + name + "b.bas";
        const TCommandValues values{value, "/h.hex", "16F877", "", "9600"};
        // The brackets show the number of arguments, since printf repeats its format for each one:
        // an unquoted "/atwo  words *b.bas" would print as "[/atwo][words]" and so on, not as one
        // bracketed value.
        const struct {
            const char* Command;
            std::string Printed;
        } forms[] = {
            {"printf '[%s]' {program}", "[" + value + "]"},
            {"printf '[%s]' \"{program}\"", "[" + value + "]"},
            {"printf '[%s]' '{program}'", "[" + value + "]"},
            {"printf '[%s]' pre{program}post", "[pre" + value + "post]"},
            {"sh -c 'printf \"[%s]\" {program}'", "[" + value + "]"},
            {"sh -c 'printf \"[%s]\" \"<{program}>\"'", "[<" + value + ">]"},
        };
        for (const auto& form : forms) {
            TExpandedCommand expanded;
            try {
                expanded = ExpandCommand(form.Command, values, TShell::Posix);
            } catch (const TUserError& error) {
                // Refused is safe; only the nested script's double quotes with other text may refuse.
                EXPECT_EQ(std::string(form.Command), "sh -c 'printf \"[%s]\" \"<{program}>\"'")
                    << error.what();
                continue;
            }
            TChildSetup setup;
            setup.CaptureOutput = true;
            // The command line holds references only, so the values reach the shell through this.
            setup.Environment = expanded.Environment;
            TChildProcess child = TChildProcess::StartShell(expanded.CommandLine, setup);
            ASSERT_TRUE(child.Started()) << child.Reason();
            std::string output;
            char buffer[4096];
            size_t count = 0;
            while (child.ReadOutput(buffer, sizeof buffer, count, 10000) == TChildRead::Data) {
                output.append(buffer, count);
            }
            ASSERT_TRUE(child.Wait(10000));
            EXPECT_EQ(output, form.Printed) << form.Command << " with " << value;
            EXPECT_FALSE(std::filesystem::exists(marker)) << form.Command << " with " << value;
            // Removed after each form, so that a marker made by one is not blamed on the next;
            // removing a file that is not there is no error.
            std::filesystem::remove(marker);
        }
    }
}

#endif

} // namespace
