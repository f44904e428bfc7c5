// The campaign's own pieces, from their inputs: the names of its files and of a program's parts
// (parts_host.h), the rows of its manifest, and the tally of a run or a check of several programs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "campaign.h"
#include "golden.h"
#include "parts_host.h"
#include "serial_check.h"

namespace {

// --- Parts ------------------------------------------------------------------------------------------------

struct TPartPathCase {
    // Printed when the row's check fails. The rows share one loop, so this text tells which of
    // them is wrong.
    const char* Name;
    std::string Path;
    int32_t Part;
    std::string Expected;
};

// The extension starts at the last dot of the file name, not of the whole path: taking any dot
// would turn "a.dir/test" into "a-3.dir/test". Both "/" and "\" end a folder, and a dot that opens
// the name starts no extension, so ".bas" becomes ".bas-1".
TEST(PartPath, PutsThePartNumberBeforeTheExtension) {
    const TPartPathCase rows[] = {
        {"a program", "test.bas", 2, "test-2.bas"},
        {"in a folder", "camp/sbyte_lt_byte.bas", 12, "camp/sbyte_lt_byte-12.bas"},
        {"a Windows folder", "camp\\test.bas", 1, "camp\\test-1.bas"},
        {"no extension", "test", 3, "test-3"},
        {"a dot in the folder only", "a.dir/test", 3, "a.dir/test-3"},
        {"a name that starts with its only dot", "dir/.bas", 1, "dir/.bas-1"},
        {"the last extension", "test.x.bas", 2, "test.x-2.bas"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PartPath(row.Path, row.Part), row.Expected) << row.Name;
    }
}

struct TPartNumberCase {
    const char* Name;
    std::string FileName;
    std::string Path;
    // No value means that FileName is not a part of the program at Path. FileName comes without a
    // folder while Path may have one, so the two are compared by Path's last component.
    std::optional<int32_t> Part;
};

// The reverse of PartPath: a number is accepted only in the one spelling PartPath gives it, so no
// two file names stand for the same part. 2147483647 is the largest int32_t, and one more is
// refused instead of wrapping to a negative part. "test-1-2.bas" would be part 2 of "test-1.bas",
// so it is no part of "test.bas".
TEST(PartNumberOf, ReadsANumberOnlyAsPartPathWritesIt) {
    const TPartNumberCase rows[] = {
        {"the first part", "test-1.bas", "dir/test.bas", 1},
        {"a large part", "test-2147483647.bas", "test.bas", 2147483647},
        {"a Windows folder", "test-4.bas", "dir\\test.bas", 4},
        {"no extension", "test-3", "test", 3},
        {"the program itself", "test.bas", "test.bas", std::nullopt},
        {"a leading zero", "test-01.bas", "test.bas", std::nullopt},
        {"part zero", "test-0.bas", "test.bas", std::nullopt},
        {"a sign", "test-+1.bas", "test.bas", std::nullopt},
        {"a negative part", "test--1.bas", "test.bas", std::nullopt},
        {"beyond 32 bits", "test-2147483648.bas", "test.bas", std::nullopt},
        {"no number", "test-.bas", "test.bas", std::nullopt},
        {"letters", "test-1a.bas", "test.bas", std::nullopt},
        {"another extension", "test-1.log", "test.bas", std::nullopt},
        {"another program", "best-1.bas", "test.bas", std::nullopt},
        {"a part of a part", "test-1-2.bas", "test.bas", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PartNumberOf(row.FileName, row.Path), row.Part) << row.Name;
    }
}

// --- The campaign's file names
// ------------------------------------------------------------------------------

TEST(CampaignFileName, EveryNameACampaignWritesReadsBackAsItsFile) {
    // The kinds are taken by reference because a TCampaignFile points at its kinds and the checks
    // below compare addresses. A copy made by the loop would have an address of its own and never
    // equal the one that parsing returns.
    for (const auto& kind1 : OperandKinds) {
        for (const auto& kind2 : OperandKinds) {
            for (size_t op = 0; op < ComparisonOperators.size(); ++op) {
                // 0 is a program written whole, with no number in its name; 17 makes sure that a
                // number of two digits is read to its end.
                for (const int32_t part : {0, 1, 2, 17}) {
                    const TCampaignFile file{&kind1, op, &kind2, part};
                    const std::optional<TCampaignFile> parsed = ParseCampaignFileName(file.Name());
                    // Stops the test here, since the checks that follow dereference the result.
                    ASSERT_TRUE(parsed) << file.Name();
                    EXPECT_EQ(parsed->Kind1, &kind1) << file.Name();
                    EXPECT_EQ(parsed->Operator, op) << file.Name();
                    EXPECT_EQ(parsed->Kind2, &kind2) << file.Name();
                    EXPECT_EQ(parsed->Part, part) << file.Name();
                }
            }
        }
    }
}

// The operator is given as its index in ComparisonOperators: 1 is written "ne", 2 "lt" and 5 "ge".
// Part 0 adds nothing to the name and part 3 adds "-3" before the extension. Whole() gives the
// file of the unsplit program, so part 12 leaves no trace in the last name.
TEST(CampaignFileName, IsTheKindsTheOperatorsNameAndThePartAsPartPathPutsIt) {
    const auto kind = [](std::string_view text) { return FindOperandKind(text); };
    EXPECT_EQ((TCampaignFile{kind("sbyte"), 2, kind("byte"), 0}.Name()), "sbyte_lt_byte.bas");
    EXPECT_EQ((TCampaignFile{kind("sdword"), 5, kind("constant"), 3}.Name()), "sdword_ge_constant-3.bas");
    EXPECT_EQ((TCampaignFile{kind("word"), 1, kind("float"), 12}.Whole().Name()), "word_ne_float.bas");
}

TEST(CampaignFileName, NoOtherNameIsACampaignFile) {
    const char* const rows[] = {
        "byte_lt_byte-01.bas",  // a part's number as PartPath never writes it
        "byte_lt_byte-0.bas",   //
        "byte_lt_byte-1-2.bas", //
        "Byte_lt_byte.bas",     // kinds and operator names in lower case only
        "byte_LT_byte.bas",     //
        "byte_lt_byte.BAS",     //
        "byte_lt_byte.log",     //
        "byte_lt_byte",         //
        "byte_<_byte.bas",      // the operator's name, not its text
        "byte_lt_bytes.bas",    //
        "bytes_lt_byte.bas",    //
        "byte_lt_byte_x.bas",   //
        "byte__lt_byte.bas",    //
        "byte_lt.bas",          //
        "../byte_lt_byte.bas",  // a file of the folder itself
        "sub/byte_lt_byte.bas", //
        "notes.bas",            //
        "manifest.tsv",         //
        "",                     //
    };
    for (const char* name : rows) {
        EXPECT_FALSE(ParseCampaignFileName(name)) << name;
    }
}

// --- The manifest
// -------------------------------------------------------------------------------------------

const std::string Header =
    "file\tkind 1\toperator\tkind 2\tcomparisons\tresult\tpart\tparts\tcompiler\tdevice\tboolean\t"
    "var1 start\tvar1 end\tvar1 step\tvar1 direction\tvar2 start\tvar2 end\tvar2 step\tvar2 direction\t"
    "values\tpairs\twarnings\n";

// A row with all 22 columns filled, numbers included, as text. The values are matched to the
// fields by position alone, so they must stay in the order of Header's columns.
TManifestRow WrittenPart() {
    return {"sbyte_lt_byte-2.bas",
            "sbyte",
            "<",
            "byte",
            "24",
            "written",
            "2",
            "2",
            "Vesmar",
            "Core16",
            "0",
            "-128",
            "127",
            "1",
            "down",
            "-128",
            "127",
            "1",
            "down",
            "boundaries",
            "every",
            "a warning / another"};
}

// Header and the row are spelled out here and not built from the code under test, so a column
// moved in only one of ManifestHeader and Line shows up as a difference.
TEST(Manifest, HeaderNamesTheColumnsOfARowInItsOrder) {
    EXPECT_EQ(ManifestHeader(), Header);
    EXPECT_EQ(WrittenPart().Line(),
              "sbyte_lt_byte-2.bas\tsbyte\t<\tbyte\t24\twritten\t2\t2\tVesmar\tCore16\t0\t"
              "-128\t127\t1\tdown\t-128\t127\t1\tdown\tboundaries\tevery\t"
              "a warning / another\n");
}

TEST(Manifest, ARowWrittenReadsBackTheSame) {
    TManifestRow refused = WrittenPart();
    refused.File = "byte_ge_word.bas";
    refused.Result = "refused";
    // A refused program has no parts, so both columns hold a dash and not a number.
    refused.Part = refused.Parts = "-";
    // With the last column empty the line ends in a tab, and the reader has to give back an empty
    // string for it if the rows are to compare equal.
    refused.Warnings = "";
    std::vector<TManifestRow> rows;
    std::vector<size_t> lines;
    ForEachManifestRow(Header + WrittenPart().Line() + refused.Line(),
                       [&](const TManifestRow& row, size_t line) {
                           rows.push_back(row);
                           lines.push_back(line);
                       });
    EXPECT_EQ(rows, (std::vector<TManifestRow>{WrittenPart(), refused}));
    EXPECT_EQ(lines, (std::vector<size_t>{2, 3}));
    EXPECT_FALSE(rows.at(0).Refused());
    EXPECT_TRUE(rows.at(1).Refused());
}

struct TRowCase {
    const char* Name;
    std::string Manifest; // after the header
    // This list and the two after it run in parallel: entry i of each belongs to the i-th row
    // handed to the callback.
    std::vector<std::string> Files;
    std::vector<bool> Refused;
    std::vector<size_t> Lines;
};

TEST(Manifest, RowsAreReadLineByLineWhateverTheLineEndsAndColumns) {
    const TRowCase rows[] = {
        {"LF", "a.bas\tx\nb.bas\n", {"a.bas", "b.bas"}, {false, false}, {2, 3}},
        {"CR LF and an empty line", "a.bas\r\n\r\nb.bas\r\n", {"a.bas", "b.bas"}, {false, false}, {2, 4}},
        {"CR alone", "a.bas\rb.bas", {"a.bas", "b.bas"}, {false, false}, {2, 3}},
        {"a last line without its end", "a.bas\tbyte", {"a.bas"}, {false}, {2}},
        {"the six columns of the first manifests",
         "a.bas\tbyte\t<\tbyte\t255\trefused\n",
         {"a.bas"},
         {true},
         {2}},
        {"refused in another column of a short row", "x.bas\trefused\n", {"x.bas"}, {true}, {2}},
        {"a file called refused is no refusal", "refusedx\twritten\n", {"refusedx"}, {false}, {2}},
        {"nothing after the header", "", {}, {}, {}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> files;
        std::vector<bool> refused;
        std::vector<size_t> lines;
        ForEachManifestRow(Header + row.Manifest, [&](const TManifestRow& read, size_t line) {
            files.push_back(read.File);
            refused.push_back(read.Refused());
            lines.push_back(line);
        });
        EXPECT_EQ(files, row.Files) << row.Name;
        EXPECT_EQ(refused, row.Refused) << row.Name;
        EXPECT_EQ(lines, row.Lines) << row.Name;
    }
}

// A row longer than a capture's line is read whole: its file is never lost.
TEST(Manifest, ALongRowKeepsItsFile) {
    TManifestRow row = WrittenPart();
    // 5001 digits in the twelfth column, so the row goes on far beyond the file name and the
    // result that decide the outcome.
    row.Var1Start = std::string(5000, '0') + "1";
    EXPECT_EQ(CampaignProgramsFromManifest(Header + row.Line(), "m/manifest.tsv"),
              std::vector<std::string>{"sbyte_lt_byte-2.bas"});
}

// --- The tally of a run or a check
// --------------------------------------------------------------------------

// Three blocks of "<=" on two constants; a correct device sends "1 > 0 Yes", "0 > -1 Yes", "-1 <= 0 Yes".
TCheckProgram ThreeBlocks() {
    return ReadCheckProgram({"le.bas", ReadGolden("vesmar_core14_constant_le_constant.bas")});
}

// A run of `program` fed `lines`, ended.
void Feed(TCheckRun& run, const std::vector<std::string>& lines) {
    // The calls have to come in this order: BeginCapture, the lines numbered from 1, then End.
    // Until End another line could still arrive, so only then is a block without a result known
    // not to have reported; the tests read the counts after it.
    run.BeginCapture("c.log");
    for (size_t i = 0; i < lines.size(); ++i) {
        run.Line(lines[i], i + 1);
    }
    run.End();
}

// Each run gets the address of `program`, so that is a local variable that outlives them. The line
// starts with the path passed to ProgramLine, here "camp/le.bas", and not with the name the
// program was read under.
TEST(Tally, AProgramsLineCountsItsBlocksAndSaysWhatElseHappened) {
    const TCheckProgram program = ThreeBlocks();
    // Drops the messages a run hands out, as only its counts are looked at here.
    const auto quiet = [](const std::string&) {};
    TCheckRun passed(&program, quiet);
    Feed(passed, {"1 > 0 Yes", "0 > -1 Yes", "-1 <= 0 Yes"});
    EXPECT_EQ(ProgramLine("camp/le.bas", passed),
              "camp/le.bas: 3 blocks: 3 passed, 0 failed, 0 did not report");

    TCheckRun failed(&program, quiet);
    // The second block expects "0 > -1 Yes", so the opposite branch with "No" is its failure.
    // Nothing comes for the third block, which gives 1 passed, 1 failed and 1 that did not report.
    // The reason passed below goes in brackets at the end of the line.
    Feed(failed, {"1 > 0 Yes", "0 <= -1 No ********"});
    EXPECT_EQ(ProgramLine("le.bas", failed, "its budget of 2.0 s ran out"),
              "le.bas: 3 blocks: 1 passed, 1 failed, 1 did not report (its budget of 2.0 s ran out)");

    // A line repeated is counted once; two lines swapped give each block its report: the counts add up to
    // the blocks.
    TCheckRun repeated(&program, quiet);
    // Four result lines for three blocks: the second copy of "1 > 0 Yes" goes into the repeated
    // count and not into passed, so 3 + 0 + 0 still equals the 3 blocks.
    Feed(repeated, {"1 > 0 Yes", "1 > 0 Yes", "0 > -1 Yes", "-1 <= 0 Yes"});
    EXPECT_EQ(ProgramLine("le.bas", repeated),
              "le.bas: 3 blocks: 3 passed, 0 failed, 0 did not report, 1 result repeated");
    TCheckRun swapped(&program, quiet);
    // The third block's line comes before the second's. Both blocks pass, and the swap counts as
    // one result out of place, not two.
    Feed(swapped, {"1 > 0 Yes", "-1 <= 0 Yes", "0 > -1 Yes"});
    EXPECT_EQ(ProgramLine("le.bas", swapped),
              "le.bas: 3 blocks: 3 passed, 0 failed, 0 did not report, 1 result out of place");
}

TEST(Tally, AddsUpTheProgramsAndTheBlocksThatHadNoChance) {
    const TCheckProgram program = ThreeBlocks();
    const auto quiet = [](const std::string&) {};
    TCheckRun first(&program, quiet);
    // One passed, one failed and one silent block. "booting" is skipped, while the line behind the
    // time still counts as a result and is noted as carrying a prefix.
    Feed(first, {"booting", "12:00:01 1 > 0 Yes", "0 <= -1 No ********"});
    TCheckRun second(&program, quiet);
    // Three passed. "done" is the second skipped line of the tally; the empty line is not counted
    // as skipped.
    Feed(second, {"1 > 0 Yes", "0 > -1 Yes", "-1 <= 0 Yes", "", "done"});

    TRunTally tally;
    EXPECT_EQ(tally.ComparisonsLine(),
              "0 comparisons: 0 passed, 0 failed; 0 blocks did not report, 0 results out of place\n");
    EXPECT_EQ(tally.SkippedText(), "0 other lines skipped");
    tally.Add(first);
    tally.Add(second);
    // Blocks of a program that has no run to add, given as a bare number: with the one silent
    // block of the first run they make 41.
    tally.AddUnreported(40);
    EXPECT_EQ(tally.ComparisonsLine(),
              "5 comparisons: 4 passed, 1 failed; 41 blocks did not report, 0 results out of place\n");
    EXPECT_EQ(tally.SkippedText(), "2 other lines skipped, 1 result line carried a prefix");
    // Reported is passed and failed together, 4 + 1; the 41 silent blocks are not in it.
    EXPECT_EQ(tally.Counts().Reported, 5u);
}

// The total is passed separately from the ways, and a way with a count of 0 is still written. Only
// a total of 1 gives the singular "program".
TEST(Tally, ProgramsTextNamesEachWayInTheOrderGiven) {
    EXPECT_EQ(ProgramsText(16, {{12, "passed"}, {2, "failed"}, {2, "without a capture"}}),
              "16 programs: 12 passed, 2 failed, 2 without a capture");
    EXPECT_EQ(ProgramsText(1, {{0, "passed"}, {0, "failed"}, {0, "not compiled"}, {1, "not run"}}),
              "1 program: 0 passed, 0 failed, 0 not compiled, 1 not run");
}

} // namespace
