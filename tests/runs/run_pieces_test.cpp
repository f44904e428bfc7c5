// The runner's pieces that need no child process: what a program's header declares, what a correct device
// sends, the devices the simulator models, its script and how its console is read, the slices of --shard,
// the bounded log of a compiler's or programmer's output.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "child_log.h"
#include "errors.h"
#include "golden.h"
#include "run_program.h"
#include "runner.h"
#include "serial_check.h"
#include "simulator.h"

namespace {

// --- Headers --------------------------------------------------------------------------------------------

struct THeaderCase {
    // Also the suffix of the GoogleTest name, so it has to be unique within the table and made of
    // letters and digits only.
    const char* Name;
    // The program's lines in order, without line ends, as the test feeds them one at a time.
    std::vector<std::string> Lines;
    // Empty, here and in the two fields below, means the header declares no such value; the reader
    // must then report none instead of a default of its own.
    std::optional<std::string> Device;
    std::optional<uint32_t> ClockHz;
    std::optional<uint32_t> Baud;
};

// GoogleTest finds this overload through the argument's type, so it has to stay in the namespace
// of THeaderCase. A failure then shows the row's name instead of a dump of the struct.
void PrintTo(const THeaderCase& c, std::ostream* os) {
    *os << c.Name;
}

// Xtal is written in megahertz and expected in hertz: 4 gives 4000000 and 7.3728 gives 7372800, so
// the fraction must survive the conversion. Keywords match in either case and with loose blanks,
// but only as whole words: Xtal_Divider and Devices set nothing. 96OO ends in two letters O, and a
// number that is only partly digits counts as not declared, not as 96.
const THeaderCase HeaderCases[] = {
    {"VesmarAsGenerated",
     {"' Vesmar Comparison test for 18F devices", "'", "    Declare Reminders = Off", "    Device = 18F452",
      "    Declare Xtal = 4", "'", "    Declare Hserial_Baud = 9600", "    Declare Hserial_RCSTA = %10010000",
      "Main:"},
     "18F452",
     4000000,
     9600},
    {"HalvernDeclaresNothing",
     {"' Halvern Comparison test", "'", "    Dim sBytein1 As SByte", "Main:"},
     {},
     {},
     {}},
    {"EditedCaseAndSpacing",
     {"device=16F877A", "  DECLARE   xtal   =   20  ", "\tdeclare hserial_baud = 19200", "Main:"},
     "16F877A",
     20000000,
     19200},
    {"FractionalMegahertz", {"    Declare Xtal = 7.3728", "Main:"}, {}, 7372800, {}},
    {"NothingAfterMainCounts",
     {"Main:", "    Device = 16F877", "    Declare Xtal = 4", "    Declare Hserial_Baud = 9600"},
     {},
     {},
     {}},
    {"ABadNumberIsNoNumber",
     {"    Declare Xtal = four", "    Declare Hserial_Baud = 96OO", "Main:"},
     {},
     {},
     {}},
    {"OtherDeclaresAreNotTaken",
     {"    Declare Xtal_Divider = 2", "    Declare Hserial_Baud_Rate = 1", "    Devices = 16F84", "Main:"},
     {},
     {},
     {}},
};

class HeaderTest : public testing::TestWithParam<THeaderCase> {};

// One reader takes the whole list, including what stands after Main:, so ignoring those later
// declarations is left to the reader and not done by the test.
TEST_P(HeaderTest, ReadsWhatTheHeaderDeclares) {
    THeaderReader reader;
    for (const auto& line : GetParam().Lines) {
        reader.Line(line);
    }
    EXPECT_EQ(reader.Header().Device, GetParam().Device);
    EXPECT_EQ(reader.Header().ClockHz, GetParam().ClockHz);
    EXPECT_EQ(reader.Header().Baud, GetParam().Baud);
}

// The row's name replaces the running index in the test's name, so a filter can pick one row and
// the name stays the same when rows are added before it.
INSTANTIATE_TEST_SUITE_P(Table, HeaderTest, testing::ValuesIn(HeaderCases),
                         [](const auto& info) { return info.param.Name; });

// --- What a correct device sends -------------------------------------------------------------------------

TEST(ExpectedCapture, IsTheBranchThatCallsYesOfEveryBlock) {
    // Three blocks of "<=" on two constants: the Else branch calls _Yes in the first two, the Then branch in
    // the third.
    const TCheckProgram program =
        ReadCheckProgram({"le.bas", ReadGolden("vesmar_core14_constant_le_constant.bas")});
    // Joined in block order with nothing in between, since each expected line brings its own CR.
    std::string capture;
    for (const auto& block : program.Blocks()) {
        capture += ExpectedLine(block);
    }
    // 1 <= 0 and 0 <= -1 do not hold, so their Else branches print the complements 1 > 0 and 0 >
    // -1; -1 <= 0 holds and its Then branch prints it unchanged.
    EXPECT_EQ(capture, "1 > 0 Yes\r0 > -1 Yes\r-1 <= 0 Yes\r");
    // The three lines take 10, 11 and 12 bytes, 33 in all, each CR counted. The size has to stay
    // in step with ExpectedLine whenever the form of a line changes.
    EXPECT_EQ(ExpectedCaptureSize(program), capture.size());
}

TEST(ExpectedCapture, OfABooleanProgramIsTheRelationOnce) {
    const TCheckProgram program =
        ReadCheckProgram({"b.bas", ReadGolden("vesmar_18f_byte_ne_word_boolean.bas")});
    // front() of an empty vector is undefined, so the test has to stop here and not merely record
    // a failure.
    ASSERT_FALSE(program.Blocks().empty());
    const TProgramBlock& first = program.Blocks().front();
    ASSERT_TRUE(first.Boolean);
    // The wanted text follows the block's own ThenExpected flag, so the check holds whichever
    // branch is the right one.
    EXPECT_EQ(ExpectedLine(first),
              (first.ThenExpected ? ThenRelation(first) : ElseRelation(first)) + " Yes\r");
    // The If of a Boolean program joins the relation to itself with And, but the branch prints it
    // once, so the word must not turn up in the expected line.
    EXPECT_EQ(ExpectedLine(first).find(" And "), std::string::npos);
}

// --- The simulator's devices ----------------------------------------------------------------------------

struct TDeviceNameCase {
    const char* Name;
    const char* Given;
    const char* Found; // nullptr: not modelled
    // Read only for a modelled device; the rows without one leave it null, and the test returns
    // before it gets here.
    const char* Pin;
};

void PrintTo(const TDeviceNameCase& c, std::ostream* os) {
    *os << c.Name;
}

// The lookup ignores case and accepts a leading PIC or p, yet hands back one spelling: the first
// four rows all end at 16F877. 16F1939 is a real device name that the simulator lacks, and it must
// be refused just like the made-up 16F999 and the empty string, not replaced by a relative.
const TDeviceNameCase DeviceNameCases[] = {
    {"AsTheHeaderWritesIt", "16F877", "16F877", "portc6"},
    {"InLowerCase", "16f877", "16F877", "portc6"},
    {"WithPic", "PIC16F877", "16F877", "portc6"},
    {"AsTheSimulatorNamesIt", "p16f877", "16F877", "portc6"},
    {"EighteenF", "18F452", "18F452", "portc6"},
    {"EnhancedCoreRelative", "16F1788", "16F1788", "portc4"},
    {"TheEnhancedCoreHeadersDevice", "16F1939", nullptr, nullptr},
    {"NoSuchDevice", "16F999", nullptr, nullptr},
    {"Empty", "", nullptr, nullptr},
};

class DeviceNameTest : public testing::TestWithParam<TDeviceNameCase> {};

TEST_P(DeviceNameTest, FindsTheModelledDevice) {
    const TSimulatedDevice* device = FindSimulatedDevice(GetParam().Given);
    // The rows without a device have to leave here: below, the device is dereferenced and Found is
    // used as a string, and both would be null.
    if (GetParam().Found == nullptr) {
        EXPECT_EQ(device, nullptr);
        return;
    }
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name, GetParam().Found);
    EXPECT_EQ(device->TxPin, GetParam().Pin);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceNameTest, testing::ValuesIn(DeviceNameCases),
                         [](const auto& info) { return info.param.Name; });

TEST(SimulatedDevices, EachNameIsFoundAndFamilyAgreesWithTheName) {
    // The loop variable must be a reference. The next check compares addresses, and a copied
    // element would never have the address of the table's entry.
    for (const auto& device : SimulatedDevices()) {
        // Equal addresses prove that the name leads to this very entry; two entries sharing a name
        // would make the lookup miss one of them.
        EXPECT_EQ(FindSimulatedDevice(device.Name), &device) << device.Name;
        TDeviceFamily family{};
        // Stops the test when the name has no family, because the comparison below would then
        // judge a value that the call may not have set.
        ASSERT_TRUE(FamilyOfName(device.Name, family)) << device.Name;
        EXPECT_EQ(family, device.Family) << device.Name;
    }
}

TEST(UnmodelledDevice, NamesTheModelledDevicesOfItsFamilyOnly) {
    const std::string message = UnmodelledDeviceMessage("16F1939");
    // A position of 0 means that the message begins with this text, which a plain search for it
    // would not show.
    EXPECT_EQ(
        message.find("the simulator does not model the 16F1939; modelled enhanced 14-bit core devices:"), 0u)
        << message;
    // The leading blank makes this an item of the device list; the device asked for stands earlier
    // in the message and has another number.
    EXPECT_NE(message.find(" 16F1788"), std::string::npos) << message;
    EXPECT_EQ(message.find("16F877"), std::string::npos) << message;
    EXPECT_EQ(message.find("18F452"), std::string::npos) << message;
}

TEST(UnmodelledDevice, OfNoKnownFamilyNamesThemAll) {
    const std::string message = UnmodelledDeviceMessage("ATmega328");
    // With no family to narrow the list, all three groups are wanted. The first heading has no
    // semicolon before it and the other two do, so the pieces also check how the groups are
    // separated.
    for (const char* part : {"standard 14-bit core devices: ", "; enhanced 14-bit core devices: ",
                             "; 18F devices: ", " 16F877", " 16F1788", " 18F452"}) {
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    }
}

// --- The simulator's script and console -----------------------------------------------------------------

TEST(SimulatorScript, SetsTheClockReceiverBudgetAndQuits) {
    const TSimulatedDevice* device = FindSimulatedDevice("16F877");
    ASSERT_NE(device, nullptr);
    // A PIC instruction cycle takes four clock periods, so 2.5 seconds at 4 MHz are 2.5 * 4000000
    // / 4 = 2500000 cycles. The script divides them into 16 steps of 156250, each a break followed
    // by a run. The break values count from the start of the simulation and not from the last
    // stop, so the final one equals the whole budget.
    EXPECT_EQ(SimulatorScript(*device, 4000000, 9600, CyclesIn(2.5, 4000000)),
              "frequency 4000000\n"
              "module library libgpsim_modules\n"
              "module load usart U1\n"
              "U1.rxbaud = 9600\n"
              "U1.console = true\n"
              "U1.hex = true\n"
              "node n1\n"
              "attach n1 portc6 U1.RXPIN\n"
              "break c 156250\nrun\nbreak c 312500\nrun\nbreak c 468750\nrun\nbreak c 625000\nrun\n"
              "break c 781250\nrun\nbreak c 937500\nrun\nbreak c 1093750\nrun\nbreak c 1250000\nrun\n"
              "break c 1406250\nrun\nbreak c 1562500\nrun\nbreak c 1718750\nrun\nbreak c 1875000\nrun\n"
              "break c 2031250\nrun\nbreak c 2187500\nrun\nbreak c 2343750\nrun\nbreak c 2500000\nrun\n"
              "quit\n");
    // The simulator wants its own spelling of the device, in lower case with a leading p, unlike
    // the 16F877 of the lookup table.
    EXPECT_EQ(SimulatorArguments(*device, "/x/p.hex"),
              (std::vector<std::string>{"-i", "-p", "p16f877", "/x/p.hex"}));
}

// The steps of device time end at their places among the bytes however the console is cut, and the budget
// has run out at the last step's end only.
TEST(SimulatorConsole, DecodesBytesSplitAnywhereAndKeepsTheTalkApart) {
    // The first step prints five bytes, "-1 < ", and the second the other six, "0 Yes" and the CR.
    // Each break message follows directly on a byte with no line end between, so the reader has to
    // notice where the talk starts in the middle of a line.
    std::string console =
        "**gpsim> running...\n<2D><31><20><3C><20>cycle break: 0x1 = 1\n**gpsim> running...\n"
        "<30><20><59><65><73><0D>cycle break: 0x2 = 2\n";
    // Counts of bytes decoded by the end of each step: 5, then 5 + 6 = 11.
    std::vector<size_t> expectedTicks = {5, 11};
    // The steps that remain print nothing, but each still has to record its place, so the count of
    // 11 is repeated until all SimulatorTicks steps are present.
    for (unsigned tick = 3; tick <= SimulatorTicks; ++tick) {
        console += "**gpsim> running...\ncycle break: 0x3 = 3\n";
        expectedTicks.push_back(11);
    }
    console += "**gpsim> Exiting gpsim\n";
    // Both ends are included, so the first or the second piece may be empty, and every cut inside
    // a "<2D>" or a break message is tried too.
    for (size_t split = 0; split <= console.size(); ++split) {
        TSimulatorConsole reader;
        std::string bytes;
        std::vector<size_t> ticks;
        reader.Feed(console.substr(0, split), bytes, &ticks);
        // The first piece alone may report a spent budget only if it reaches the last break
        // message; rfind gives the place where that message begins.
        EXPECT_FALSE(reader.BudgetRanOut() && split < console.rfind("cycle break")) << "split at " << split;
        reader.Feed(console.substr(split), bytes, &ticks);
        // An assertion, so that a reader that loses bytes stops at the first bad cut and does not
        // repeat the failure for each later one.
        ASSERT_EQ(bytes, "-1 < 0 Yes\r") << "split at " << split;
        EXPECT_EQ(ticks, expectedTicks) << "split at " << split;
        EXPECT_TRUE(reader.Ran());
        EXPECT_TRUE(reader.BudgetRanOut());
        EXPECT_EQ(reader.FirstError(), "");
    }
}

TEST(SimulatorConsole, TextThatOnlyLooksLikeAByteIsTalk) {
    TSimulatorConsole reader;
    std::string bytes;
    // 4G is not hexadecimal, the first <41 has no closing bracket and <> has no digits; the only
    // whole byte is the last, 0x41, which is A.
    reader.Feed("<4G> <41 <>\n<41>", bytes);
    EXPECT_EQ(bytes, "A");
}

TEST(SimulatorConsole, NamesTheFirstFailure) {
    TSimulatorConsole reader;
    std::string bytes;
    // Two messages here speak of a failure. The later one is a consequence of the first, so only
    // the first may be kept.
    reader.Feed(
        "p16f1939 is not a valid processor.\n(try 'processor list' to see a list of valid processors.\n"
        "**gpsim> No cpu has been selected\n",
        bytes);
    // No "running..." appears in the console, so the run never began; this tells a refused device
    // from a program that ran and printed nothing.
    EXPECT_FALSE(reader.Ran());
    EXPECT_EQ(reader.FirstError(), "p16f1939 is not a valid processor.");
    EXPECT_EQ(bytes, "");
}

// What gpsim 0.31 printed, by hand, for a hex it could not load (it runs the device on regardless) and for
// one it loaded; and for a hex built for another device, which it stops on.
struct TConsoleCase {
    const char* Name;
    const char* Console;
    // The simulator's complaint about the hex file, its lines joined by single blanks; empty when
    // the file loaded.
    const char* LoadError;
    // A failure of the run itself. It stays empty for a hex that failed to load, so that the two
    // causes are never mixed up.
    const char* FirstError;
};

void PrintTo(const TConsoleCase& c, std::ostream* os) {
    *os << c.Name;
}

// A complaint before "Leaving pic_processor::LoadProgramFile" belongs to the load, one after
// "running..." to the run. The first row's PC message and the third row's INVALID listing are
// ordinary talk and must raise neither error.
const TConsoleCase ConsoleCases[] = {
    {"EmptyOrNotAHex",
     "**gpsim> \nSetProcessorByType FIXME \nNeed a colon as first character in each line\nColon missing in "
     "line 1\nLeaving pic_processor::LoadProgramFile\n**gpsim> running...\nincrement PC=0x2000 == memory "
     "size 0x2000\n",
     "Need a colon as first character in each line Colon missing in line 1", ""},
    {"BadChecksum",
     "**gpsim> \nSetProcessorByType FIXME \nChecksum error in input file.\nGot 0xd1 want 0x01 at line 1\n"
     "Leaving pic_processor::LoadProgramFile\n**gpsim> running...\ncycle break: 0x3e8 = 1000\n",
     "Checksum error in input file. Got 0xd1 want 0x01 at line 1", ""},
    {"Loaded",
     "**gpsim> \nSetProcessorByType FIXME \nExtended linear address 0 0\nLeaving "
     "pic_processor::LoadProgramFile\n**gpsim> running...\n<41>cycle break: 0x3e8 = 1000\n0x03E8 p16f877 "
     "0x03EA 0x3FFF INVALID\n",
     "", ""},
    {"BuiltForAnotherDevice",
     "Leaving pic_processor::LoadProgramFile\n**gpsim> running...\nattempt write to invalid file register\n"
     "    address 0x18f,   value 0x0\n  Invalid Trace entry: 0x0\n",
     "", "attempt write to invalid file register"},
};

class SimulatorConsoleTest : public testing::TestWithParam<TConsoleCase> {};

// Ran is true in all four rows because the console shows "running..." in each, even after a failed
// load. A caller therefore cannot take it as proof that the program was loaded.
TEST_P(SimulatorConsoleTest, TellsALoadThatFailedFromARunThatFailed) {
    TSimulatorConsole reader;
    std::string bytes;
    reader.Feed(GetParam().Console, bytes);
    EXPECT_EQ(reader.LoadError(), GetParam().LoadError);
    EXPECT_EQ(reader.FirstError(), GetParam().FirstError);
    EXPECT_TRUE(reader.Ran());
}

INSTANTIATE_TEST_SUITE_P(Table, SimulatorConsoleTest, testing::ValuesIn(ConsoleCases),
                         [](const auto& info) { return info.param.Name; });

// --- Shards -----------------------------------------------------------------------------------------------

TEST(Shards, TakeFollowingSlicesThatTogetherAreEveryProgramOnce) {
    std::vector<std::string> programs;
    // The names run up to p10.bas, which would sort before p2.bas, so a slice that reordered its
    // programs by name would show.
    for (int i = 0; i < 11; ++i) {
        programs.push_back("p" + std::to_string(i) + ".bas");
    }
    // Going past eleven covers more shards than programs, where some slices have to be empty.
    // Indexes count from 1.
    for (size_t count = 1; count <= 13; ++count) {
        std::vector<std::string> joined;
        for (size_t index = 1; index <= count; ++index) {
            const auto slice = ShardOf(programs, index, count);
            // Sizes differ by at most one: eleven programs in four shards allow 11 / 4 = 2 or 3
            // programs a slice.
            EXPECT_LE(slice.size(), programs.size() / count + 1) << index << "/" << count;
            EXPECT_GE(slice.size(), programs.size() / count) << index << "/" << count;
            joined.insert(joined.end(), slice.begin(), slice.end());
        }
        // Equality of the joined list, order included, rules out a program that was dropped, run
        // twice or moved.
        EXPECT_EQ(joined, programs) << count << " shards";
    }
}

TEST(HexPath, IsBesideTheProgramWithItsExtensionReplaced) {
    EXPECT_EQ(HexPathOf("camp/sbyte_lt_byte-3.bas"), "camp/sbyte_lt_byte-3.hex");
    EXPECT_EQ(HexPathOf("test"), "test.hex");
    // The dot in a folder's name starts no extension, so .hex is added at the end and the folder
    // is left alone.
    EXPECT_EQ(HexPathOf("a.dir/test"), "a.dir/test.hex");
    EXPECT_EQ(HexPathOf("dir\\test.BAS"), "dir\\test.hex");
}

// --- Rerun program names ------------------------------------------------------------------------------

struct TRerunNamesCase {
    const char* Name;
    std::vector<std::string> Programs;
    std::vector<std::string> Names; // empty: refused
    // Compared only in the rows that are refused.
    std::string Error;
};

void PrintTo(const TRerunNamesCase& c, std::ostream* os) {
    *os << c.Name;
}

// A program keeps its own file name while no other shares it; otherwise its nearest folder goes in
// front, and dupA/x.bas becomes dupA-x.bas. One folder is all that is added, so a/dup/x.bas and
// b/dup/x.bas still collide. The last row shows that the made-up names must also be checked
// against the programs' own names.
const TRerunNamesCase RerunNamesCases[] = {
    {"OwnNamesWhereNoneIsShared", {"camp/a.bas", "b.bas", "/x/c"}, {"a.bas", "b.bas", "c"}, ""},
    {"SharedNamesTakeTheirFolders",
     {"dupA/x.bas", "y.bas", "/t/dupB/x.bas"},
     {"dupA-x.bas", "y.bas", "dupB-x.bas"},
     ""},
    {"TheSameProgramTwice",
     {"dupA/x.bas", "dupA/x.bas"},
     {},
     "--rerun-dir: the programs dupA/x.bas and dupA/x.bas would both run again as dupA-x.bas: give them "
     "names of their own, or run them with separate rerun folders"},
    {"SharedFoldersToo",
     {"a/dup/x.bas", "b/dup/x.bas"},
     {},
     "--rerun-dir: the programs a/dup/x.bas and b/dup/x.bas would both run again as dup-x.bas: give them "
     "names of their own, or run them with separate rerun folders"},
    {"AFolderNameThatMeetsAnotherProgram",
     {"dupA/x.bas", "dupB/x.bas", "dupA-x.bas"},
     {},
     "--rerun-dir: the programs dupA/x.bas and dupA-x.bas would both run again as dupA-x.bas: give them "
     "names of their own, or run them with separate rerun folders"},
};

class RerunNamesTest : public testing::TestWithParam<TRerunNamesCase> {};

TEST_P(RerunNamesTest, NeverShareAFile) {
    const TRerunNamesCase& c = GetParam();
    // Empty Names can stand for a refusal because a row that is accepted always lists one name for
    // each program.
    if (c.Names.empty()) {
        try {
            RerunFileNames(c.Programs);
            // Reached only when nothing was thrown; without it, a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const TUserError& error) {
            EXPECT_EQ(std::string(error.what()), c.Error);
        }
        return;
    }
    EXPECT_EQ(RerunFileNames(c.Programs), c.Names);
}

INSTANTIATE_TEST_SUITE_P(Table, RerunNamesTest, testing::ValuesIn(RerunNamesCases),
                         [](const auto& info) { return info.param.Name; });

} // namespace

// --- The log of a user's command -------------------------------------------------------------------------

namespace {

constexpr size_t Head = TChildLog::HeadBytes;
constexpr size_t Tail = TChildLog::TailBytes;

struct TChildLogCase {
    const char* Name;
    size_t Total; // bytes the child prints
    // Must not be zero, since it is the step of the feeding loop.
    size_t Piece; // in reads of this many bytes
    bool Lines;   // in lines of 80 bytes, or without a line end anywhere
};

void PrintTo(const TChildLogCase& c, std::ostream* os) {
    *os << c.Name;
}

// The rows stand on both sides of the bound: Head + Tail bytes come back whole, and one more
// leaves out exactly one byte. The row with one piece passes head, gap and tail in a single call;
// the endless rows push the tail along over many calls.
const TChildLogCase ChildLogCases[] = {
    {"Empty", 0, 1, true},
    {"AFewLines", 1000, 7, true},
    {"ExactlyTheBound", Head + Tail, 16384, true},
    {"OneByteOver", Head + Tail + 1, 16384, true},
    {"OverInOnePiece", 3 * (Head + Tail), 3 * (Head + Tail), true},
    {"EndlessInSmallReads", 9'000'000, 4093, true},
    {"OneEndlessLine", 3'000'000, 65536, false},
};

class ChildLogTest : public testing::TestWithParam<TChildLogCase> {};

// The child's bytes: each position its own letter in a cycle of 23 (so that a misplaced cut shows), with or
// without a line end every 80 bytes.
std::string ChildOutput(const TChildLogCase& c) {
    std::string output(c.Total, ' ');
    for (size_t i = 0; i < c.Total; ++i) {
        // 23 and 80 have no common factor, so with line ends the pattern repeats only after 1840
        // bytes, and a cut that is off by a few bytes cannot look right.
        output[i] = c.Lines && i % 80 == 79 ? '\n' : static_cast<char>('a' + i % 23);
    }
    return output;
}

TEST_P(ChildLogTest, KeepsTheFirstAndTheLastBytesAndSaysHowManyItLeftOut) {
    const TChildLogCase& c = GetParam();
    const std::string output = ChildOutput(c);
    TChildLog log;
    // substr shortens the last piece by itself. With no output the loop does not run at all, which
    // checks the text of a log that was never fed.
    for (size_t at = 0; at < output.size(); at += c.Piece) {
        log.Feed(std::string_view(output).substr(at, c.Piece));
    }
    if (c.Total <= Head + Tail) {
        EXPECT_EQ(log.Dropped(), 0u);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, up to a megabyte
        // each, on a failure.
        EXPECT_TRUE(log.Text() == output) << "the whole output, as it came";
        return;
    }
    // Cannot wrap below zero, since totals within the bound have returned above.
    const size_t dropped = c.Total - Head - Tail;
    EXPECT_EQ(log.Dropped(), dropped);
    const std::string head = output.substr(0, Head);
    // The note has to start a line of its own. The head's last byte is at position 524287, and
    // 524287 % 80 is 47, a letter, so in these rows a line end is put in before the note.
    const std::string expected = head + (head.back() == '\n' ? "" : "\n") +
                                 "[comparison-gen: " + std::to_string(dropped) +
                                 " bytes left out here; the log keeps the first 524288 and the last 524288 "
                                 "bytes]\n" +
                                 output.substr(c.Total - Tail);
    const std::string text = log.Text();
    EXPECT_EQ(text.size(), expected.size());
    // The form of mismatch with four iterators stops at the end of the shorter text, so the offset
    // is valid even when the lengths differ.
    EXPECT_TRUE(text == expected)
        << "differs from byte "
        << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first - text.begin();
}

INSTANTIATE_TEST_SUITE_P(Table, ChildLogTest, testing::ValuesIn(ChildLogCases),
                         [](const auto& info) { return info.param.Name; });

} // namespace
