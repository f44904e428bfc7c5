/*
 * Runs comparison-gen as a separate process with --matrix and checks what a campaign leaves
 * behind: its exit status, its messages, the program files and manifest.tsv, mostly byte for byte.
 * Each test works in a temporary folder of its own, and some run several campaigns into the same
 * folder, where the manifest of one run decides what the next may remove. Status 0 means that
 * every program was written, 1 that some were refused or, under --strict, carry warnings, and 2
 * that the campaign was refused or stopped by an error. The POSIX tests reach errors in
 * mid-campaign through a file-size limit set on the child. A table of bad option combinations
 * closes the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "comparison_gen.h"
#include "refused_options.h"
#include "temp_folder.h"

namespace {

// Two blocks per program: operand 2 governs, (2 - 0) / 1.
const TArgs Small = {"--set", "Var1Start=0", "--set", "Var1End=2",
                     "--set", "Var2Start=0", "--set", "Var2End=2"};

// The manifest's first line, 22 columns separated by tabs. The row tails below must supply the
// columns after the result in this order, and because the tests compare the whole file, a column
// added or moved here has to be changed in them too.
const std::string ManifestHeader =
    "file\tkind 1\toperator\tkind 2\tcomparisons\tresult\tpart\tparts\tcompiler\tdevice\tboolean\t"
    "var1 start\tvar1 end\tvar1 step\tvar1 direction\tvar2 start\tvar2 end\tvar2 step\tvar2 direction\t"
    "values\tpairs\twarnings\n";

// The columns after the result of a program written whole with the Small settings, and with the designed
// ones.
const std::string SmallTail =
    "\t1\t1\tHalvern\tCore14e\t0\t0\t2\t1\tdown\t0\t2\t1\tdown\tranges\tlockstep\t\n";
// Covers only the columns from compiler to var2 direction, and ends in a tab. The caller puts part
// and parts before it, and values, pairs and warnings after it. The range from -128 to 127 with
// step 1 gives the 255 comparisons seen in those rows: (127 - -128) / 1.
const std::string DesignedSettingsColumns = "Halvern\tCore14e\t0\t-128\t127\t1\tdown\t-128\t127\t1\tdown\t";

// Two kinds give four ordered pairs, and two operators make eight programs of them. The rows
// follow the lists as given: the first kind changes slowest, then the second, and the operator
// fastest, so ge comes before eq. The blank in "ge, eq" is deliberate input: a list item may have
// a space before it.
TEST(Matrix, WritesEveryCombinationOfTheListsAsASingleRunWould) {
    TTempFolder folder;
    const std::string dir = folder / "campaign";
    const TProcessResult result =
        Gen(With(Small, {"--matrix", dir, "--kinds", "word,constant", "--ops", "ge, eq"}));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "");
    // The summary goes to standard error, so standard output stays empty even when all went well.
    EXPECT_EQ(result.Err, "8 programs: 8 written, 0 refused (" + dir + Sep + "manifest.tsv)\n");
    EXPECT_EQ(ReadFileBytes(dir + Sep + "manifest.tsv"),
              ManifestHeader + "word_ge_word.bas\tword\t>=\tword\t2\twritten" + SmallTail +
                  "word_eq_word.bas\tword\t=\tword\t2\twritten" + SmallTail +
                  "word_ge_constant.bas\tword\t>=\tconstant\t2\twritten" + SmallTail +
                  "word_eq_constant.bas\tword\t=\tconstant\t2\twritten" + SmallTail +
                  "constant_ge_word.bas\tconstant\t>=\tword\t2\twritten" + SmallTail +
                  "constant_eq_word.bas\tconstant\t=\tword\t2\twritten" + SmallTail +
                  "constant_ge_constant.bas\tconstant\t>=\tconstant\t2\twritten" + SmallTail +
                  "constant_eq_constant.bas\tconstant\t=\tconstant\t2\twritten" + SmallTail);

    // The manifest could be right while the folder holds something more, so the folder itself is
    // listed: exactly eight programs and the manifest.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"manifest.tsv", "word_ge_word.bas", "word_eq_word.bas",
                                            "word_ge_constant.bas", "word_eq_constant.bas",
                                            "constant_ge_word.bas", "constant_eq_word.bas",
                                            "constant_ge_constant.bas", "constant_eq_constant.bas"}));

    struct TProgram {
        const char* File;
        const char* Kind1;
        const char* Operator;
        const char* Kind2;
    };
    // Four of the eight programs stand for the rest: together they cover all four pairs of kinds
    // and both operators.
    for (const TProgram& p : {TProgram{"word_ge_word.bas", "word", ">=", "word"},
                              TProgram{"word_eq_constant.bas", "word", "=", "constant"},
                              TProgram{"constant_ge_word.bas", "constant", ">=", "word"},
                              TProgram{"constant_eq_constant.bas", "constant", "=", "constant"}}) {
        // The same program made without --matrix: the kinds and the operator come from --set, and
        // the text arrives on standard output, so that it can be compared with the campaign's file
        // byte by byte.
        const TProcessResult single = Gen(With(Small, {"--set", std::string("Var1Type=") + p.Kind1, "--set",
                                                       std::string("ComparisonType=") + p.Operator, "--set",
                                                       std::string("Var2Type=") + p.Kind2}));
        ASSERT_EQ(single.ExitCode, 0) << p.File;
        EXPECT_EQ(ReadFileBytes(dir + Sep + "" + p.File), single.Out) << p.File;
    }
}

TEST(Matrix, TakesItsSettingsFromASettingsFileThenTheSetOptions) {
    TTempFolder folder;
    const std::string ini = folder / "Comparison_Gen.ini";
    WriteFileBytes(ini, "[Options]\r\nVesmar=1\r\nCore16=1\r\nBoolean=1\r\nVar1Start=-3\r\nVar1End=3\r\n"
                        "Var1Up=1\r\nVar2Start=-3\r\nVar2End=3\r\n");
    const std::string dir = folder / "m";
    // Var2Inc is not in the settings file, so its 3 can only come from --set. Both runs below
    // share these arguments and differ only in how they name the kinds and the operator.
    const TArgs settings = {"--settings", ini, "--set", "Var2Inc=3"};
    const TProcessResult result = Gen(With(settings, {"--matrix", dir, "--kinds", "sdword", "--ops", "le"}));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const TProcessResult single = Gen(With(
        settings, {"--set", "Var1Type=sdword", "--set", "Var2Type=sdword", "--set", "ComparisonType=<="}));
    ASSERT_EQ(single.ExitCode, 0) << single.Err;
    // Two runs that both ignored the settings file would still agree with each other. Checking a
    // known line of the program first keeps the comparison below from passing that way.
    EXPECT_NE(single.Out.find("    If sDwordin1 <= sDwordin2 And sDwordin1 <= sDwordin2 Then \r\n"),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir + Sep + "sdword_le_sdword.bas"), single.Out);
}

TEST(Matrix, DefaultsToAllEightKindsAndAllSixOperators) {
    TTempFolder folder;
    const std::string dir = folder / "m";
    const TProcessResult result = Gen({"--matrix", dir});
    EXPECT_EQ(result.ExitCode, 0);
    // Both operands take 127 down to -127: the 127 negative values are more than a byte, word or dword holds.
    // 64 kind pairs less the 25 without byte, word or dword, for each of six operators: 234 programs.
    EXPECT_EQ(result.Err,
              "234 programs have warnings: their expected results may not be what the device computes "
              "(see the warnings column of " +
                  dir + Sep + "manifest.tsv)\n" + "384 programs: 384 written, 0 refused (" + dir + Sep +
                  "manifest.tsv)\n");

    // Both lists must stay in the program's default order, since the manifest built from them is
    // compared as one string. Each operator is a pair: its name for the file name and its symbol
    // for the manifest column.
    const char* const kinds[] = {"byte", "word", "dword", "float", "sbyte", "sword", "sdword", "constant"};
    const char* const ops[][2] = {{"eq", "="}, {"ne", "<>"}, {"lt", "<"},
                                  {"gt", ">"}, {"le", "<="}, {"ge", ">="}};
    // The warning text expected for one operand, or an empty string when its kind holds negative
    // values. The 127 values in question are -1 down to -127; the end value -128 is not reached.
    const auto warning = [](const std::string& kind, const char* operand) -> std::string {
        if (kind != "byte" && kind != "word" && kind != "dword") {
            return "";
        }
        return std::string("127 comparisons assign ") + operand + " values that a " + kind +
               " cannot hold: their expected results may not be what the device computes";
    };
    std::string manifest = ManifestHeader;
    for (const char* kind1 : kinds) {
        for (const char* kind2 : kinds) {
            const std::string warning1 = warning(kind1, "Var1");
            const std::string warning2 = warning(kind2, "Var2");
            // The separator appears only when both operands warn: byte with word gives two texts
            // joined by " / ", byte with float just the one for Var1.
            const std::string warnings =
                warning1 + (!warning1.empty() && !warning2.empty() ? " / " : "") + warning2;
            // The operator is the innermost loop, as in the campaign itself. With another nesting
            // the rows would be the same but in a different order, and the comparison of the
            // manifest would fail.
            for (const auto& op : ops) {
                const std::string file = std::string(kind1) + "_" + op[0] + "_" + kind2 + ".bas";
                manifest += file + "\t" + kind1 + "\t" + op[1] + "\t" + kind2 + "\t255\twritten\t1\t1\t" +
                            DesignedSettingsColumns + "ranges\tlockstep\t" + warnings + "\n";
                EXPECT_TRUE(std::filesystem::is_regular_file(dir + Sep + "" + file)) << file;
            }
        }
    }
    EXPECT_EQ(ReadFileBytes(dir + Sep + "manifest.tsv"), manifest);
    // 384 programs and the manifest. Each expected file was found in the loop above, so this count
    // shows that there is nothing besides them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              385);
}

TEST(Matrix, ARefusedProgramLeavesNoFileAndIsMarked) {
    TTempFolder folder;
    const std::string dir = folder.Path().string();
    // A file of the same name from an earlier campaign would contradict the manifest: it goes.
    WriteFileBytes(dir + Sep + "byte_lt_sbyte.bas", "old\r\n");
    // The operator is given here by its symbol, while the file names still use lt. With the
    // designed ranges each program needs 255 comparisons, more than the 100 this device takes, so
    // all four are refused.
    const TProcessResult result =
        Gen({"--matrix", dir, "--kinds", "byte,sbyte", "--ops", "<", "--set", "Core14=1"});
    // Refusals do not stop the campaign: it goes through every combination, reports each one,
    // writes the manifest and only then ends with 1. Status 2 is kept for campaigns that are
    // stopped.
    EXPECT_EQ(result.ExitCode, 1);
    // Setting Core14 clears Core14e; a refused program has no parts and no warnings.
    const std::string RefusedTail =
        "\t-\t-\tHalvern\tCore14\t0\t-128\t127\t1\tdown\t-128\t127\t1\tdown\tranges\t"
        "lockstep\t\n";
    EXPECT_EQ(
        result.Err,
        "byte_lt_byte.bas: 255 comparisons are too many for a standard 14-bit core device (at most 100): "
        "nothing written\n"
        "byte_lt_sbyte.bas: 255 comparisons are too many for a standard 14-bit core device (at most 100): "
        "nothing written\n"
        "sbyte_lt_byte.bas: 255 comparisons are too many for a standard 14-bit core device (at most 100): "
        "nothing written\n"
        "sbyte_lt_sbyte.bas: 255 comparisons are too many for a standard 14-bit core device (at most 100): "
        "nothing written\n"
        "4 programs: 0 written, 4 refused (" +
            dir + Sep + "manifest.tsv)\n");
    // The old byte_lt_sbyte.bas is gone as well, though no earlier manifest listed it: it bears
    // the name of a program of this campaign.
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"manifest.tsv"});
    // A refused program keeps its row and its count of comparisons, so the manifest still accounts
    // for every combination; only part and parts become "-".
    EXPECT_EQ(ReadFileBytes(dir + Sep + "manifest.tsv"),
              ManifestHeader + "byte_lt_byte.bas\tbyte\t<\tbyte\t255\trefused" + RefusedTail +
                  "byte_lt_sbyte.bas\tbyte\t<\tsbyte\t255\trefused" + RefusedTail +
                  "sbyte_lt_byte.bas\tsbyte\t<\tbyte\t255\trefused" + RefusedTail +
                  "sbyte_lt_sbyte.bas\tsbyte\t<\tsbyte\t255\trefused" + RefusedTail);
}

TEST(Matrix, ANumberOrStepThatCannotRunStopsTheCampaignBeforeItsFirstProgram) {
    TTempFolder folder;
    const std::string dir = folder.Path().string();
    const TProcessResult zeroStep = Gen({"--matrix", dir, "--kinds", "sword,dword", "--set", "Var2Inc=0"});
    // A step of 0 is wrong for every combination alike, so it ends the whole campaign with 2 and
    // one message that names the setting, not a refusal for each program.
    EXPECT_EQ(zeroStep.ExitCode, 2);
    EXPECT_EQ(zeroStep.Err, "comparison-gen: Var2Inc: a step of 0 divides the span by zero\n");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{}) << "no program and no manifest";

    // This run can use the same folder, because the check above has shown that the first one left
    // it empty.
    const TProcessResult badNumber = Gen({"--matrix", dir, "--ops", "gt", "--set", "Var1Start=1x"});
    EXPECT_EQ(badNumber.ExitCode, 2);
    EXPECT_EQ(badNumber.Err, "comparison-gen: Var1Start: '1x' is not a valid integer value\n")
        << "a bad number is named by its key before any program is written";
    EXPECT_EQ(folder.Entries(), std::set<std::string>{});
}

// A campaign refused before it starts touches nothing: an earlier campaign's manifest stays as it was.
TEST(Matrix, ARefusedCampaignLeavesAnEarlierManifestAsItWas) {
    TTempFolder folder;
    const std::string dir = folder.Path().string();
    WriteFileBytes(dir + Sep + "manifest.tsv", "a manifest of an earlier campaign\n");
    // A folder under the program's name cannot be opened as a file for writing, which makes the
    // failure certain whatever rights the test runs with.
    std::filesystem::create_directory(dir + Sep + "word_eq_word.bas");
    const TProcessResult result = Gen(With(Small, {"--matrix", dir, "--kinds", "word", "--ops", "eq"}));
    EXPECT_EQ(result.ExitCode, 2);
    // The message names only the path. An error met while writing also names the combination, as
    // in AnErrorMidwayKeepsTheProgramsBeforeIt, so the text tells the two cases apart.
    EXPECT_EQ(result.Err,
              "comparison-gen: Unable to write to " + dir + Sep + "word_eq_word.bas: Is a directory\n");
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"manifest.tsv", "word_eq_word.bas"}));
    EXPECT_EQ(ReadFileBytes(dir + Sep + "manifest.tsv"), "a manifest of an earlier campaign\n");
}

// A program that cannot be written (a folder stands where it should go) is found before anything is written.
TEST(Matrix, AProgramThatCannotBeWrittenRefusesTheCampaignBeforeItStarts) {
    TTempFolder folder;
    const std::string dir = folder.Path().string();
    // The blocked program is the second of the campaign, after byte_lt_byte.bas. That the first
    // one is missing afterwards shows that all targets are checked before any is written; blocking
    // the first would not show this.
    std::filesystem::create_directory(dir + Sep + "byte_lt_constant.bas");
    const TProcessResult result =
        Gen(With(Small, {"--matrix", dir, "--kinds", "byte,constant", "--ops", "lt"}));
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err,
              "comparison-gen: Unable to write to " + dir + Sep + "byte_lt_constant.bas: Is a directory\n");
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"byte_lt_constant.bas"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir + Sep + "byte_lt_constant.bas"));
}

// --strict: a campaign whose programs carry a warning ends with status 1, every program and the manifest
// written all the same; one without warnings ends with 0.
TEST(Matrix, StrictFailsWhenAProgramHasAWarning) {
    TTempFolder folder;
    const std::string dir = folder / "m";
    // Of the four programs, the three with a byte operand warn, because the designed ranges go
    // below zero; sbyte with sbyte does not. One warning would be enough for --strict to end with
    // 1.
    const TArgs unheld = {"--matrix", dir, "--kinds", "byte,sbyte", "--ops", "lt", "--strict"};
    const TProcessResult warned = Gen(unheld);
    EXPECT_EQ(warned.ExitCode, 1);
    EXPECT_EQ(warned.Err,
              "3 programs have warnings: their expected results may not be what the device computes "
              "(see the warnings column of " +
                  dir + Sep + "manifest.tsv)\n4 programs: 4 written, 0 refused (" + dir + Sep +
                  "manifest.tsv)\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              5);

    // The same kinds with --values boundaries bring no value that an operand cannot hold, so
    // --strict has nothing to object to and the line about warnings is missing too.
    const TProcessResult held =
        Gen({"--matrix", dir, "--kinds", "byte,sbyte", "--ops", "lt", "--strict", "--values", "boundaries"});
    EXPECT_EQ(held.ExitCode, 0) << held.Err;
    EXPECT_EQ(held.Err, "4 programs: 4 written, 0 refused (" + dir + Sep + "manifest.tsv)\n");
}

// The files of a campaign folder as its manifest lists them, and the manifest.
std::set<std::string> ManifestFiles(const std::string& dir) {
    // Starts with the manifest's own name, which no row lists, so that the result can be compared
    // directly with FolderEntries.
    std::set<std::string> names = {"manifest.tsv"};
    const std::string manifest = ReadFileBytes(dir + Sep + "manifest.tsv");
    // Begins after the header line and steps from newline to newline. Every row has to end in a
    // newline for the step to find the next one.
    for (size_t line = manifest.find('\n') + 1; line < manifest.size();
         line = manifest.find('\n', line) + 1) {
        const std::string row = manifest.substr(line, manifest.find('\n', line) - line);
        // The tabs on both sides make this match a whole column, not part of a name. Refused rows
        // are left out because they have no file; for the others the name is the text up to the
        // first tab.
        if (row.find("\trefused\t") == std::string::npos) {
            names.insert(row.substr(0, row.find('\t')));
        }
    }
    return names;
}

// Lists one level only, with files and folders alike, so a folder that a campaign should leave
// alone shows up here too.
std::set<std::string> FolderEntries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A second campaign into the folder of a first removes what the first's manifest lists and the second does
// not write: whole programs, and parts beyond the second's last.
TEST(Matrix, ASecondCampaignLeavesTheFolderAsItsManifestLists) {
    TTempFolder folder;
    const std::string dir = folder / "campaign";
    ASSERT_EQ(Gen({"--matrix", dir, "--values", "boundaries"}).ExitCode, 0);
    EXPECT_EQ(FolderEntries(dir).size(), 385u);

    const TProcessResult second =
        Gen({"--matrix", dir, "--values", "boundaries", "--kinds", "byte,sbyte,constant", "--ops", "lt,ge"});
    EXPECT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(FolderEntries(dir), ManifestFiles(dir));
    // Three kinds give nine pairs, times two operators makes 18 programs, and the manifest is the
    // 19th entry. The other 366 programs of the first campaign were removed.
    EXPECT_EQ(FolderEntries(dir).size(), 19u);

    // Split into parts, then into fewer parts: the parts beyond the last go.
    const TArgs split = {"--matrix", dir, "--values", "boundaries", "--kinds", "sbyte,word", "--ops", "ne"};
    // At most 10 blocks in a part: word with word has 14 x 14 = 196 comparisons, which takes 20
    // parts, the last holding 6.
    ASSERT_EQ(Gen(With(split, {"--max-blocks", "10"})).ExitCode, 0);
    EXPECT_EQ(FolderEntries(dir), ManifestFiles(dir));
    EXPECT_TRUE(FolderEntries(dir).contains("word_ne_word-20.bas")); // 14 x 14 values
    ASSERT_EQ(Gen(With(split, {"--max-blocks", "100"})).ExitCode, 0);
    EXPECT_EQ(FolderEntries(dir), ManifestFiles(dir));
    // With 100 blocks in a part, 64 comparisons need one part, the two mixed pairs with 8 x 14 =
    // 112 need two each, and 196 need two. The final 1 is the manifest, so 8 entries remain.
    EXPECT_EQ(FolderEntries(dir).size(), 1u + 2 + 2 + 2 + 1); // sbyte-sbyte 64, sbyte-word 112 ...
}

// Only what the earlier manifest lists goes: captures, notes, programs it does not list and folders stay, and
// a row naming a file outside the folder is not followed.
TEST(Matrix, ASecondCampaignTouchesNothingTheEarlierManifestDoesNotList) {
    TTempFolder folder;
    const std::string dir = folder / "campaign";
    ASSERT_EQ(Gen(With(Small, {"--matrix", dir, "--kinds", "byte", "--ops", "lt,gt"})).ExitCode, 0);
    // Shares its stem with byte_lt_byte.bas, which the second campaign removes. Removal goes by
    // the full file name, so the capture has to survive.
    WriteFileBytes(dir + Sep + "byte_lt_byte.log", "a capture\r\n");
    WriteFileBytes(dir + Sep + "notes.txt", "mine\n");
    WriteFileBytes(dir + Sep + "word_eq_word.bas", "a program of my own\r\n");
    WriteFileBytes(folder / "outside.bas", "outside\r\n");
    std::filesystem::create_directory(dir + Sep + "sbyte_ne_sbyte.bas");
    // An earlier manifest edited by hand: a row naming a file outside the folder, and the folder above.
    const std::string manifest = ReadFileBytes(dir + Sep + "manifest.tsv");
    // The added rows say "written" like real ones, so only the path of the first and the folder
    // behind the second can keep them from being removed.
    WriteFileBytes(dir + Sep + "manifest.tsv", manifest + "../outside.bas\tbyte\t<\tbyte\t2\twritten\n" +
                                                   "sbyte_ne_sbyte.bas\tsbyte\t<>\tsbyte\t2\twritten\n");

    const TProcessResult second = Gen(With(Small, {"--matrix", dir, "--kinds", "byte", "--ops", "gt,eq"}));
    EXPECT_EQ(second.ExitCode, 0) << second.Err;
    // byte_lt_byte.bas alone disappears: the earlier manifest lists it and the new campaign does
    // not write it. byte_gt_byte.bas is in both campaigns, and byte_eq_byte.bas is new.
    EXPECT_EQ(FolderEntries(dir), (std::set<std::string>{"manifest.tsv", "byte_gt_byte.bas",
                                                         "byte_eq_byte.bas", "byte_lt_byte.log", "notes.txt",
                                                         "word_eq_word.bas", "sbyte_ne_sbyte.bas"}));
    EXPECT_EQ(ReadFileBytes(folder / "outside.bas"), "outside\r\n");
    EXPECT_EQ(ReadFileBytes(dir + Sep + "word_eq_word.bas"), "a program of my own\r\n");
}

#ifndef _WIN32
// Runs comparison-gen with a file-size limit, so that a write beyond it fails as on a full disk.
TProcessResult GenWithFileSizeLimit(const TArgs& args, rlim_t limit) {
    // Only standard error is captured; Out of the result stays empty.
    int errPipe[2];
    if (pipe(errPipe) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(errPipe[1], 2);
        // Once descriptor 2 refers to the pipe, both original ends are closed, so that the program
        // holds the write end only as its standard error.
        close(errPipe[0]);
        close(errPipe[1]);
        const rlimit fileSize{limit, limit};
        // The limit survives the exec and holds for regular files, not for pipes, so the error
        // message still gets through even with a limit of one byte. A write beyond the limit
        // raises SIGXFSZ, which by default ends the process; the tests expect status 2 and "File
        // too large", so the signal must not take its default course in the child.
        setrlimit(RLIMIT_FSIZE, &fileSize);
        ExecChild(COMPARISON_GEN, args);
    }
    // The parent has to give up its own copy of the write end, or the read loop below would never
    // see the end of the stream and would hang.
    close(errPipe[1]);
    TProcessResult result;
    char buffer[4096];
    // Reads to the end before waiting for the child: a child blocked on a full pipe would never
    // exit if the parent waited first.
    for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) {
        result.Err.append(buffer, static_cast<size_t>(n));
    }
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // -1 marks a child that did not exit by itself, for example one killed by a signal, and cannot
    // be mistaken for an exit status.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A write that fails in the middle (a full disk, here a file-size limit just above the first program's size)
// stops the campaign there: the programs written before it stay, and the error names the combination.
TEST(Matrix, AnErrorMidwayKeepsTheProgramsBeforeItPosixOnly) {
    TTempFolder folder;
    const std::string dir = folder.Path().string();
    const TArgs args = With(Small, {"--matrix", dir, "--kinds", "constant,byte", "--ops", "lt"});
    // A run without the limit supplies the sizes, so the test does not depend on fixed numbers of
    // bytes.
    ASSERT_EQ(Gen(args).ExitCode, 0);
    const auto first = std::filesystem::file_size(dir + Sep + "constant_lt_constant.bas");
    // The limit will be the first program's size, which that program just fits. The second must be
    // larger, or it would fit too and nothing would fail.
    ASSERT_LT(first, std::filesystem::file_size(dir + Sep + "constant_lt_byte.bas"));
    // Clears the trial run away, so that whatever is found later comes from the limited run alone.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);

    const TProcessResult result = GenWithFileSizeLimit(args, first);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "comparison-gen: constant < byte (constant_lt_byte.bas): Unable to write to " +
                              dir + Sep + "constant_lt_byte.bas: File too large\n");
    // The failed program leaves no partial file, and there is no manifest, since the campaign
    // never reached its end.
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"constant_lt_constant.bas"}));
}
// A campaign that an error stops has already removed the earlier campaign's programs it would not write, so
// that they cannot outlive the manifest that listed them.
TEST(Matrix, AStoppedCampaignLeavesNoProgramOfTheEarlierOneThatItWouldNotWritePosixOnly) {
    TTempFolder folder;
    const std::string dir = folder / "campaign";
    ASSERT_EQ(Gen(With(Small, {"--matrix", dir, "--kinds", "byte,word", "--ops", "lt"})).ExitCode, 0);

    // No program of the new campaign can be written whole (a file-size limit of one byte, as a full disk).
    const TProcessResult stopped =
        GenWithFileSizeLimit(With(Small, {"--matrix", dir, "--kinds", "byte,sbyte", "--ops", "lt"}), 1);
    EXPECT_EQ(stopped.ExitCode, 2) << stopped.Err;
    // The earlier manifest is gone as well. The order matters: stale programs and the old manifest
    // go before the first write, and a failed write leaves the existing file of that name intact.
    EXPECT_EQ(FolderEntries(dir), (std::set<std::string>{"byte_lt_byte.bas"}))
        << "the programs with word, which the stopped campaign would not write, are gone; byte < byte, "
           "which it would, stays as it was";
}
#endif

// None of the three nested folders exists beforehand, so the campaign has to create the missing
// parents too.
TEST(Matrix, MakesItsFolder) {
    TTempFolder folder;
    const std::string dir = folder / "a/b/c";
    const TProcessResult result = Gen(With(Small, {"--matrix", dir, "--kinds", "float", "--ops", "ne"}));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(dir + Sep + "manifest.tsv"),
              ManifestHeader + "float_ne_float.bas\tfloat\t<>\tfloat\t2\twritten" + SmallTail);
}

// Each row holds a test name, the arguments and the exact message. The duplicate check works on
// meaning, not spelling: "eq,=" is the same operator twice and is reported by its symbol. An empty
// --ops counts as one empty item; it does not fall back to all six operators.
const TRefusedOptions OptionCases[] = {
    {"KindsWithoutMatrix", {"--kinds", "byte"}, "comparison-gen: --kinds and --ops need --matrix DIR\n"},
    {"OpsWithoutMatrix", {"--ops", "lt"}, "comparison-gen: --kinds and --ops need --matrix DIR\n"},
    {"OutputWithMatrix",
     {"--matrix", "@", "-o", "x.bas"},
     "comparison-gen: --matrix writes into its folder; -o cannot be used with it\n"},
    {"SaveSettingsWithMatrix",
     {"--matrix", "@", "--save-settings", "x.ini"},
     "comparison-gen: --save-settings cannot be used with --matrix\n"},
    {"UnknownKind",
     {"--matrix", "@", "--kinds", "byte,wort"},
     "comparison-gen: 'wort' in --kinds is not an operand kind (byte word dword float sbyte sword sdword "
     "constant)\n"},
    {"KindTwice",
     {"--matrix", "@", "--kinds", "byte,word,byte"},
     "comparison-gen: 'byte' is listed twice in --kinds\n"},
    {"EmptyKind",
     {"--matrix", "@", "--kinds", "byte,,word"},
     "comparison-gen: an empty item in --kinds 'byte,,word'\n"},
    {"UnknownOperator",
     {"--matrix", "@", "--ops", "=>"},
     "comparison-gen: '=>' in --ops is not an operator (= <> < > <= >= or eq ne lt gt le ge)\n"},
    {"OperatorTwiceByTextAndName",
     {"--matrix", "@", "--ops", "eq,="},
     "comparison-gen: '=' is listed twice in --ops\n"},
    {"EmptyOperatorList", {"--matrix", "@", "--ops", ""}, "comparison-gen: an empty item in --ops ''\n"},
    {"UnknownSetting",
     {"--matrix", "@", "--set", "Colour=red"},
     "comparison-gen: unknown setting 'Colour' (see --help for the keys)\n"},
};

// Needs no state of its own; it exists so that every row of the table runs as a separate test.
class MatrixOptionTest : public ::testing::TestWithParam<TRefusedOptions> {};

TEST_P(MatrixOptionTest, IsRefusedBeforeAnythingIsWritten) {
    ExpectRefusedBeforeAnythingIsWritten(GetParam(), "m");
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Table, MatrixOptionTest, ::testing::ValuesIn(OptionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
