// The record of a run as JSON (written, read back, refused), what a program's text says it compares, the
// classification against a baseline and the merge of shards, linked directly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baseline.h"
#include "errors.h"
#include "merge.h"
#include "report_record.h"

namespace {

// Checks the record of a run without starting a process: small builders make records in memory,
// which then go through the JSON writer and reader, the classification against a baseline and the
// merge of shards. The builders feed one another, Key into Block into Program into a whole record,
// so the expected texts follow from their numbers. Where cases stand in a table, a parameterised
// test takes one row at a time, and a refusal is compared by its whole message. The tests share no
// changing state, so their order does not matter.
std::string Json(const TReportRecord& record) {
    std::string text;
    WriteJsonRecord(record, [&](std::string_view bytes) { text += bytes; });
    return text;
}

// The first four fields are fixed, so two keys made here differ just in their values, operator or
// boolean form. A test that needs a comparison unknown to Baseline() changes one of those:
// Key("1", "7") has a value it lacks, Key("1", "1", "<=") an operator it lacks.
TComparisonKey Key(std::string value1, std::string value2, std::string op = "<", bool boolean = false) {
    return {"Vesmar",          "Core14",          "sbyte",       "byte",
            std::move(value1), std::move(value2), std::move(op), boolean};
}

TBlockRecord Block(size_t number, TComparisonKey key, TBlockVerdict verdict) {
    TBlockRecord block;
    block.Number = number;
    block.Line = 24 + 8 * number;
    block.Key = std::move(key);
    block.Verdict = verdict;
    // Read from block.Key, since key was moved from two lines above and its texts can no longer be
    // relied on. Key("1", "4") gives "1 < 4".
    block.Relation = block.Key.Value1 + " " + block.Key.Operator + " " + block.Key.Value2;
    return block;
}

TProgramRecord Program(std::string path, std::vector<TBlockRecord> blocks) {
    TProgramRecord program;
    program.Program = std::move(path);
    // Set whatever the verdicts of the blocks are. FullRecord replaces it for its second program;
    // the classification tests look at the blocks alone.
    program.Outcome = "failed";
    program.Blocks = std::move(blocks);
    return program;
}

// A record with every field set, and texts that need escaping or are not UTF-8.
TReportRecord FullRecord() {
    TReportRecord record;
    record.Command = "comparison-gen run";
    // Ends in a backslash on purpose: a writer that left it unescaped would turn the closing quote
    // of the JSON text into part of the text and spoil what follows.
    record.Campaign = "camp \"one\"\\";
    record.CampaignDigest = "0123456789abcdef";
    record.CampaignPrograms = 12;
    record.Shard = 2;
    record.Shards = 3;
    record.ExitCode = 1;
    TProgramRecord program = Program("camp/sbyte_lt_byte.bas",
                                     {Block(1, Key("-128", "0"), TBlockVerdict::Passed),
                                      Block(2, Key("-1", "255", "<>", true), TBlockVerdict::DidNotReport)});
    program.Error = "not run: a \xff byte, a tab\t and\nlines";
    program.Notes = {"the program started again after block 1: \xc3\xa9t\xc3\xa9"};
    program.Logs = {"camp/sbyte_lt_byte.capture.log"};
    program.Captures = {"camp/sbyte_lt_byte.capture.log"};
    program.Seconds = 1.25;
    // The counts are kept in step with the two blocks by hand, as nothing here derives them: block
    // 1 passed, so there is one result, and block 2 is the one that did not report.
    program.Counts.Results = 1;
    program.Counts.Reported = 1;
    program.DidNotReport = 1;
    program.Blocks[0].Capture = "camp/sbyte_lt_byte.capture.log:1";
    program.Blocks[0].Seconds = 0.5;
    program.Blocks[1].Message = "did not report: -1 <> 255 And -1 <> 255";
    program.Blocks[1].Class = TBaselineClass::Known;
    record.Programs.push_back(program);
    // A program without blocks, notes or logs, so that empty lists go through the writer and the
    // reader as well as filled ones.
    TProgramRecord second = Program("camp/x.bas", {});
    second.Outcome = "not compiled";
    record.Programs.push_back(second);
    return record;
}

TEST(ReportRecord, WrittenAndReadBackItIsWrittenTheSame) {
    // Texts are compared, not records: the first writing turns what cannot be shown into printable
    // escapes, so the record read back already differs from FullRecord() in its Error. Writing it
    // a second time must add nothing, or the escapes would grow with each round of reading and
    // writing.
    const std::string first = Json(FullRecord());
    const TReportRecord read = ParseJsonRecord(first, "r.json");
    EXPECT_EQ(Json(read), first);
    // An assertion that ends the test, because the next line takes a reference to the first
    // program, which an empty list does not have.
    ASSERT_EQ(read.Programs.size(), 2u);
    const TProgramRecord& program = read.Programs[0];
    EXPECT_EQ(read.Campaign, "camp \"one\"\\");
    EXPECT_EQ(read.Shard, 2u);
    EXPECT_EQ(read.Shards, 3u);
    // The byte FF and the tab come back as visible text of four characters, a backslash, an x and
    // two hex digits. The line end stays a line end, and the valid UTF-8 of the note below is
    // unchanged.
    EXPECT_EQ(program.Error, "not run: a \\xFF byte, a tab\\x09 and\nlines") << "shown printable, as written";
    EXPECT_EQ(program.Notes.at(0), "the program started again after block 1: \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(program.Blocks.at(1).Key, Key("-1", "255", "<>", true));
    EXPECT_EQ(program.Blocks.at(1).Verdict, TBlockVerdict::DidNotReport);
    EXPECT_EQ(program.Blocks.at(1).Class, TBaselineClass::Known);
    EXPECT_DOUBLE_EQ(program.Blocks.at(0).Seconds, 0.5);
    EXPECT_EQ(read.ExitCode, 1);
}

TEST(ReportRecord, ReadsEscapesItDoesNotWriteItself) {
    // The raw literal keeps the backslashes, so it is the parser that meets the escapes. The pair
    // d83d, de00 is one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, in UTF-8 the four
    // bytes F0 9F 98 80. The unknown member with its nested list and the null campaign and shard
    // must be read over without an error.
    const std::string json = R"({"version": 2, "command": "c\u00e9\ud83d\ude00\/\t", "campaign": null,
        "shard": null, "programs": [], "unknown": {"a": [1, 2.5e3, true, null]}, "exitCode": 0})";
    EXPECT_EQ(ParseJsonRecord(json, "r.json").Command, "c\xc3\xa9\xf0\x9f\x98\x80/\t");
}

// Json is a std::string because several rows join V2 with further text. Message is the whole text
// of the error, including the position, so a change of wording or of the byte count shows up here.
struct TRefusedCase {
    const char* Name;
    std::string Json;
    const char* Message;
};

// googletest finds this through the type of the argument and prints the name of the row with a
// failure; otherwise it would show the bytes of the struct.
void PrintTo(const TRefusedCase& c, std::ostream* os) {
    *os << c.Name;
}

class RefusedReportTest : public testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedReportTest, IsRefusedSayingWhy) {
    // FAIL() leaves the test by a plain return, so the handler below does not see it. An exception
    // of another type passes the handler too and counts as a failure, which leaves a TUserError
    // with the right words as the one way to pass.
    try {
        ParseJsonRecord(GetParam().Json, "r.json");
        FAIL() << "read";
    } catch (const TUserError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

// The opening of a report that passes the version check, 15 bytes long and left unclosed. What a
// row adds therefore starts at byte 16, which is the base for the positions in the messages.
const std::string V2 = R"({"version": 2, )";

// Positions count from 1. CutShort has 15 + 29 = 44 bytes, so its missing end is at byte 45. In
// NestedTooDeep the brackets start at byte 21, and byte 53 is the 33rd of them. LoneSurrogate
// points to the backslash of the escape, UnknownVerdict to the opening quote of the value.
// LaterVersion also gives "programs" a form that version 2 does not have: the version must be
// judged before the rest is read, or the message would be about the form.
INSTANTIATE_TEST_SUITE_P(
    ReportRecord, RefusedReportTest,
    testing::Values(
        TRefusedCase{"FirstForm", R"({"runs": [], "total": {}, "exitCode": 0})",
                     "r.json is a report of the first form (it has no \"version\"), which does not say what "
                     "each block compares: run again to make a report of version 2"},
        TRefusedCase{"LaterVersion", R"({"version": 3, "programs": {"new": "form"}})",
                     "r.json is a report of version 3, later than this comparison-gen reads (2): use a later "
                     "comparison-gen"},
        TRefusedCase{"NotJson", "<testsuites/>",
                     "r.json is not a report of comparison-gen: it does not begin with '{' (at byte 1)"},
        TRefusedCase{"CutShort", V2 + R"("programs": [{"program": "a.b)",
                     "r.json is not a report of comparison-gen: a text without its end (at byte 45)"},
        TRefusedCase{"NestedTooDeep", V2 + R"("x": )" + std::string(100, '['),
                     "r.json is not a report of comparison-gen: nested too deep (at byte 53)"},
        TRefusedCase{"ControlCharacterInAText", V2 + "\"command\": \"a\nb\"}",
                     "r.json is not a report of comparison-gen: a control character in a text (at byte 29)"},
        TRefusedCase{"LoneSurrogate", V2 + R"("command": "\udc00"})",
                     "r.json is not a report of comparison-gen: half a surrogate pair (at byte 28)"},
        TRefusedCase{"UnknownVerdict", V2 + R"("programs": [{"blocks": [{"verdict": "maybe"}]}]})",
                     "r.json is not a report of comparison-gen: 'maybe' is no verdict (at byte 53)"},
        TRefusedCase{"NegativeCount", V2 + R"("programs": [{"blocks": [{"block": -1}]}]})",
                     "r.json is not a report of comparison-gen: a whole number expected (at byte 50)"},
        TRefusedCase{"BadShard", V2 + R"("shard": [4, 3]})",
                     "r.json is not a report of comparison-gen: \"shard\" is not [K, N] with 1 <= K <= N (at "
                     "byte 31)"},
        TRefusedCase{"MoreAfterTheEnd", V2 + R"("programs": []} {})",
                     "r.json is not a report of comparison-gen: more after the report's end (at byte 32)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Head is the beginning of a BASIC program, with the line ends CR LF that generated programs have.
// Expected holds the words of a TComparisonKey, such as "Core14" and "sbyte", and not the words of
// the program text.
struct TProgramCase {
    const char* Name;
    const char* Head;
    TProgramComparison Expected;
};

void PrintTo(const TProgramCase& c, std::ostream* os) {
    *os << c.Name;
}

class ProgramComparisonTest : public testing::TestWithParam<TProgramCase> {};

TEST_P(ProgramComparisonTest, IsReadFromTheProgramsFirstLines) {
    // Field by field, so that a failure names the part that was misread.
    const TProgramComparison read = ProgramComparisonOf(GetParam().Head);
    const TProgramComparison& expected = GetParam().Expected;
    EXPECT_EQ(read.Compiler, expected.Compiler);
    EXPECT_EQ(read.Family, expected.Family);
    EXPECT_EQ(read.Kind1, expected.Kind1);
    EXPECT_EQ(read.Kind2, expected.Kind2);
}

// The first comment line gives the compiler and the family, and the variables ending in in1 and
// in2 give the kinds of the two sides. A side without a Dim is a constant: with Wordin2 alone the
// result is constant and word. What the text does not tell is "none", as the family is for the
// Halvern header.
INSTANTIATE_TEST_SUITE_P(
    ReportRecord, ProgramComparisonTest,
    testing::Values(
        TProgramCase{
            "VesmarStandardCore",
            "' Vesmar Comparison test for standard 14-bit core devices\r\n'\r\n    Device = 16F877\r\n"
            "    Dim sBytein1 As SByte\r\n    Dim Bytein2 As Byte\r\nMain:\r\n",
            {"Vesmar", "Core14", "sbyte", "byte"}},
        TProgramCase{
            "VesmarEnhancedCoreConstantFirst",
            "' Vesmar Comparison test for enhanced 14-bit core devices\r\n    Dim Wordin2 As Word\r\n"
            "Main:\r\n",
            {"Vesmar", "Core14e", "constant", "word"}},
        TProgramCase{"Vesmar18F",
                     "' Vesmar Comparison test for 18F devices\r\n    Dim Floatin1 As Float\r\n",
                     {"Vesmar", "Core16", "float", "constant"}},
        TProgramCase{"HalvernNamesNoFamily",
                     "' Halvern Comparison test\r\n'\r\n    Dim sDwordin1 As SDword\r\n    Dim sDwordin2 As "
                     "SDword\r\n",
                     {"Halvern", "none", "sdword", "sdword"}},
        TProgramCase{"NoCompiler",
                     "    Dim Floatin1 As Float\r\n    Dim sDwordin2 As SDword\r\n",
                     {"none", "none", "float", "sdword"}},
        // What stands after Main: is a block's, not the header's.
        TProgramCase{"OnlyTheHeaderCounts",
                     "Main:\r\n    Dim Bytein1 As Byte\r\n",
                     {"none", "none", "constant", "constant"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The baseline: blocks 1 and 2 fail, 3 and 4 pass, 5 did not report; 6 could not run.
TReportRecord Baseline() {
    // Six comparisons that differ in the second value alone, from 1 < 1 to 1 < 6, so a row of the
    // class table picks an earlier verdict by that value. 1 < 7 and 1 < 8 are left out and serve
    // as new comparisons.
    TReportRecord record;
    record.Programs.push_back(Program(
        "camp/sbyte_lt_byte.bas",
        {Block(1, Key("1", "1"), TBlockVerdict::Failed), Block(2, Key("1", "2"), TBlockVerdict::Failed),
         Block(3, Key("1", "3"), TBlockVerdict::Passed), Block(4, Key("1", "4"), TBlockVerdict::Passed),
         Block(5, Key("1", "5"), TBlockVerdict::DidNotReport),
         Block(6, Key("1", "6"), TBlockVerdict::Error)}));
    return record;
}

// Now is the verdict in the later run; the earlier verdict is the one that Baseline() holds for
// Key, if it holds one.
struct TClassCase {
    const char* Name;
    TComparisonKey Key;
    TBlockVerdict Now;
    TBaselineClass Expected;
};

void PrintTo(const TClassCase& c, std::ostream* os) {
    *os << c.Name;
}

class BaselineClassTest : public testing::TestWithParam<TClassCase> {};

// The block stands elsewhere in a program of another name, with another number: only its comparison counts.
TEST_P(BaselineClassTest, ClassifiesByTheComparisonNotThePlace) {
    TReportRecord now;
    // The block under test is second, behind a comparison that the baseline lacks. Matching by
    // position or number would compare it with block 2 of the baseline, 1 < 2, and give a wrong
    // class in several rows.
    now.Programs.push_back(Program("rerun/other.bas", {Block(1, Key("9", "9"), TBlockVerdict::Passed),
                                                       Block(2, GetParam().Key, GetParam().Now)}));
    // The classes are written into the blocks of the first argument; the baseline is just read and
    // may be a temporary.
    ClassifyAgainst(now, Baseline());
    EXPECT_EQ(now.Programs[0].Blocks[1].Class, GetParam().Expected);
}

// A block that did not report counts as failing on both sides: silent after a pass is a
// regression, failing after silence is known. An error says nothing about the comparison, so an
// error now leaves the block unchanged, and a failure after an error is new. The last two rows
// have the values of a known failure but another operator or form, which makes them other
// comparisons.
INSTANTIATE_TEST_SUITE_P(
    Baseline, BaselineClassTest,
    testing::Values(
        TClassCase{"FailsWherePassed", Key("1", "3"), TBlockVerdict::Failed, TBaselineClass::Regression},
        TClassCase{"SilentWherePassed", Key("1", "4"), TBlockVerdict::DidNotReport,
                   TBaselineClass::Regression},
        TClassCase{"FailsAgain", Key("1", "1"), TBlockVerdict::Failed, TBaselineClass::Known},
        TClassCase{"FailsWhereSilent", Key("1", "5"), TBlockVerdict::Failed, TBaselineClass::Known},
        TClassCase{"PassesWhereFailed", Key("1", "2"), TBlockVerdict::Passed, TBaselineClass::Fixed},
        TClassCase{"PassesAgain", Key("1", "3"), TBlockVerdict::Passed, TBaselineClass::Unchanged},
        TClassCase{"FailsAndIsNew", Key("1", "7"), TBlockVerdict::Failed, TBaselineClass::NewFailure},
        TClassCase{"FailsWhereNothingWasKnown", Key("1", "6"), TBlockVerdict::Failed,
                   TBaselineClass::NewFailure},
        TClassCase{"AnErrorNowSaysNothing", Key("1", "3"), TBlockVerdict::Error, TBaselineClass::Unchanged},
        TClassCase{"OtherOperator", Key("1", "1", "<="), TBlockVerdict::Failed, TBaselineClass::NewFailure},
        TClassCase{"BooleanForm", Key("1", "1", "<", true), TBlockVerdict::Failed,
                   TBaselineClass::NewFailure}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Baseline, TextListsRegressionsAndNewFailuresFirstThenCounts) {
    TReportRecord now;
    // The first program has no regression and the second no known failure, so the expected text
    // can show that the order goes by class before it goes by program: b.bas comes first.
    now.Programs.push_back(Program("a.bas", {Block(1, Key("1", "1"), TBlockVerdict::Failed),
                                             Block(2, Key("1", "2"), TBlockVerdict::Passed),
                                             Block(3, Key("1", "3"), TBlockVerdict::Passed)}));
    now.Programs.push_back(Program("b.bas", {Block(1, Key("1", "4"), TBlockVerdict::Failed),
                                             Block(2, Key("1", "8"), TBlockVerdict::DidNotReport)}));
    ClassifyAgainst(now, Baseline());
    // Block 3 of a.bas passed before and passes again; it gets neither a line nor a place in the
    // counts. The places follow from Block(): 32 for number 1, 40 for number 2.
    EXPECT_EQ(BaselineText(now), "b.bas:32: block 1: regression: 1 < 4\n"
                                 "b.bas:40: block 2: new failure: 1 < 8\n"
                                 "a.bas:32: block 1: known: 1 < 1\n"
                                 "a.bas:40: block 2: fixed: 1 < 2\n"
                                 "1 regression, 1 new failure, 1 known failure, 1 fixed\n");
    EXPECT_TRUE(CountClasses(now).Fails());
}

TReportRecord Shard(size_t shard, size_t shards, std::vector<std::string> programs,
                    std::string digest = "d1") {
    TReportRecord record;
    record.Command = "comparison-gen run";
    record.Campaign = "camp";
    record.CampaignDigest = std::move(digest);
    // The number of programs of the whole campaign, camp/a.bas to camp/e.bas, not of this shard.
    record.CampaignPrograms = 5;
    record.Shard = shard;
    record.Shards = shards;
    // Shard 2 alone ends with 1, so the merge test can tell the worst exit status from that of the
    // first or the last shard in order.
    record.ExitCode = shard == 2 ? 1 : 0;
    for (auto& program : programs) {
        record.Programs.push_back(Program(std::move(program), {}));
    }
    return record;
}

TEST(Merge, PutsTheShardsInTheirOrder) {
    // Given as 3, 1, 2, so the order of the result has to come from the shard numbers and not from
    // the order of the arguments.
    const TReportRecord merged = MergeRecords({{"s3.json", Shard(3, 3, {"camp/e.bas"})},
                                               {"s1.json", Shard(1, 3, {"camp/a.bas", "camp/b.bas"})},
                                               {"s2.json", Shard(2, 3, {"camp/c.bas", "camp/d.bas"})}});
    std::string order;
    for (const auto& program : merged.Programs) {
        order += program.Program + " ";
    }
    EXPECT_EQ(order, "camp/a.bas camp/b.bas camp/c.bas camp/d.bas camp/e.bas ");
    // 0 marks a record that is no shard, the same mark that Whole() sets.
    EXPECT_EQ(merged.Shards, 0u);
    EXPECT_EQ(merged.Campaign, "camp");
    EXPECT_EQ(merged.ExitCode, 1) << "the worst of the shards'";
}

struct TMergeCase {
    const char* Name;
    std::vector<TNamedRecord> Reports;
    const char* Message;
};

void PrintTo(const TMergeCase& c, std::ostream* os) {
    *os << c.Name;
}

class RefusedMergeTest : public testing::TestWithParam<TMergeCase> {};

TEST_P(RefusedMergeTest, IsRefusedNamingTheReports) {
    // Works as in RefusedReportTest: a merge that succeeds fails the row, and the message must
    // match in full, since its use is to name the reports at fault.
    try {
        MergeRecords(GetParam().Reports);
        FAIL() << "merged";
    } catch (const TUserError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

// Starts as shard 1 of 1 to share the digest and the counts with Shard(), then clears both
// numbers. Two such records can be merged when their programs do not overlap.
TReportRecord Whole(std::vector<std::string> programs) {
    TReportRecord record = Shard(1, 1, std::move(programs));
    record.Shard = record.Shards = 0;
    return record;
}

// ForeignShard differs in the digest alone, d1 against d2: equal campaign names do not make two
// reports parts of one run, which is why the message shows "camp" twice. OtherSplit has fitting
// digests but 1/2 and 2/3. In ShardsMissing one report of four is given, and the three others are
// listed in one sentence.
INSTANTIATE_TEST_SUITE_P(
    Merge, RefusedMergeTest,
    testing::Values(
        TMergeCase{"MissingShard",
                   {{"s1.json", Shard(1, 3, {"camp/a.bas"})}, {"s3.json", Shard(3, 3, {"camp/e.bas"})}},
                   "merge: shard 2/3 is missing: merge every shard of the run"},
        TMergeCase{"ShardsMissing",
                   {{"s2.json", Shard(2, 4, {"camp/a.bas"})}},
                   "merge: shard 1/4, shard 3/4 and shard 4/4 are missing: merge every shard of the run"},
        TMergeCase{
            "ForeignShard",
            {{"s1.json", Shard(1, 2, {"camp/a.bas"})}, {"other.json", Shard(2, 2, {"camp/e.bas"}, "d2")}},
            "merge: s1.json and other.json are reports of different campaigns (campaign camp, campaign "
            "camp)"},
        TMergeCase{"SameShardTwice",
                   {{"s1.json", Shard(1, 2, {"camp/a.bas"})}, {"again.json", Shard(1, 2, {"camp/b.bas"})}},
                   "merge: s1.json and again.json are both shard 1/2"},
        TMergeCase{"OtherSplit",
                   {{"s1.json", Shard(1, 2, {"camp/a.bas"})}, {"t2.json", Shard(2, 3, {"camp/b.bas"})}},
                   "merge: s1.json and t2.json are shards of different splits (shard 1/2, shard 2/3)"},
        TMergeCase{"OverlappingPrograms",
                   {{"a.json", Whole({"camp/a.bas", "camp/b.bas"})}, {"b.json", Whole({"camp/b.bas"})}},
                   "merge: a.json and b.json both hold camp/b.bas"},
        TMergeCase{"ShardAndWholeRun",
                   {{"s1.json", Shard(1, 2, {"camp/a.bas"})}, {"all.json", Whole({"camp/b.bas"})}},
                   "merge: s1.json and all.json are not both shards of a run"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
