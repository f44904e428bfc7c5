// A small fixed campaign through every command that goes through runs/campaign: --matrix writes it, check
// --campaign reads captures of it, run --campaign compiles and runs it (the stand-in compiler and gpsim), and
// a second campaign into the same folder refuses some programs and removes what the first left. Each output
// is compared byte for byte with its golden in tests/data/campaign/, the temporary folder shown as "DIR".
// POSIX only, with the runner's other tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "golden.h"
#include "temp_folder.h"

namespace {

// The campaign of the goldens: byte and sbyte against each other with "<" at their boundary values for an 18F
// device, in parts of at most 40 blocks: four programs of 64 blocks, eight files.
const std::vector<std::string> FirstCampaign = {"--values", "boundaries", "--kinds",      "byte,sbyte",
                                                "--ops",    "lt",         "--set",        "Vesmar=1",
                                                "--set",    "Core16=1",   "--max-blocks", "40"};

// The second, for a standard 14-bit core device and not split: three of its four programs are refused.
const std::vector<std::string> SecondCampaign = {"--values", "boundaries", "--kinds", "byte,word",
                                                 "--ops",    "lt",         "--set",   "Vesmar=1",
                                                 "--set",    "Core14=1"};

// `text` with the test's folder shown as DIR.
std::string Shown(const TTempFolder& folder, std::string text) {
    const std::string path = folder.Path().string();
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
        text.replace(at, path.size(), "DIR");
    }
    return text;
}

// What a run of comparison-gen printed on standard output, then on standard error, then its exit status.
std::string Shown(const TTempFolder& folder, const TProcessResult& result) {
    return Shown(folder, result.Out + result.Err + "exit status " + std::to_string(result.ExitCode) + "\n");
}

TProcessResult Gen(std::vector<std::string> args, const std::vector<std::string>& more = {}) {
    args.insert(args.end(), more.begin(), more.end());
    return RunProcess(COMPARISON_GEN, args);
}

// The campaign's own files in `dir`, one name a line.
std::string CampaignFiles(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".bas") || name.ends_with(".tsv")) {
            names.insert(name);
        }
    }
    std::string list;
    for (const auto& name : names) {
        list += name + "\n";
    }
    return list;
}

// The lines of a capture, each without its LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// What a correct device sends for each program of the campaign, as captures named after the programs, with
// LF line ends; then in one a failure, a boot message and a timestamp, one cut short after 10 results, one
// missing, and one that names no program and holds no result.
void WriteCaptures(const std::string& campaign, const std::string& captures) {
    std::filesystem::create_directory(captures);
    for (const char* name : {"byte_lt_byte-1", "byte_lt_byte-2", "byte_lt_sbyte-1", "byte_lt_sbyte-2",
                             "sbyte_lt_byte-1", "sbyte_lt_byte-2", "sbyte_lt_sbyte-1", "sbyte_lt_sbyte-2"}) {
        const TProcessResult expect = Gen({"expect", campaign + "/" + name + ".bas"});
        ASSERT_EQ(expect.ExitCode, 0) << expect.Err;
        std::string capture = expect.Out;
        for (char& c : capture) {
            c = c == '\r' ? '\n' : c;
        }
        WriteFileBytes(captures + "/" + name + ".log", capture);
    }
    std::vector<std::string> failing = Lines(ReadFileBytes(captures + "/byte_lt_byte-1.log"));
    failing.at(4).replace(failing.at(4).find(" Yes"), 4, " No ********");
    failing.at(6).insert(0, "12:00:01 ");
    failing.insert(failing.begin() + 8, "booting");
    WriteFileBytes(captures + "/byte_lt_byte-1.log", Joined(failing));
    const std::vector<std::string> cut = Lines(ReadFileBytes(captures + "/sbyte_lt_byte-2.log"));
    WriteFileBytes(captures + "/sbyte_lt_byte-2.log", Joined({cut.begin(), cut.begin() + 10}));
    std::filesystem::remove(captures + "/byte_lt_sbyte-1.log");
    WriteFileBytes(captures + "/noise.log", "hello\r\nworld\r\n");
}

TEST(CampaignGolden, WritingCheckingAndRewritingACampaignGiveTheirGoldenOutputs) {
    const TTempFolder folder;
    const std::string campaign = folder / "camp";
    EXPECT_EQ(Shown(folder, Gen({"--matrix", campaign}, FirstCampaign)), ReadGolden("campaign/matrix.txt"));
    EXPECT_EQ(ReadFileBytes(campaign + "/manifest.tsv"), ReadGolden("campaign/manifest.tsv"));

    const std::string captures = folder / "caps";
    WriteCaptures(campaign, captures);
    std::vector<std::string> check = {"check", "--campaign", campaign};
    for (const char* name : {"byte_lt_byte-1", "byte_lt_byte-2", "byte_lt_sbyte-2", "noise",
                             "sbyte_lt_byte-1", "sbyte_lt_byte-2", "sbyte_lt_sbyte-1", "sbyte_lt_sbyte-2"}) {
        check.push_back(captures + "/" + name + ".log");
    }
    EXPECT_EQ(Shown(folder, Gen(check)), ReadGolden("campaign/check.txt"));
    EXPECT_EQ(WithoutTimes(Shown(folder, Gen(check, {"--format", "json"}))),
              ReadGolden("campaign/check.json"));

    // The second campaign writes one program whole where the first wrote parts, refuses three, and removes
    // the files of the first that it does not write.
    EXPECT_EQ(Shown(folder, Gen({"--matrix", campaign}, SecondCampaign)), ReadGolden("campaign/matrix2.txt"));
    EXPECT_EQ(ReadFileBytes(campaign + "/manifest.tsv"), ReadGolden("campaign/manifest2.tsv"));
    EXPECT_EQ(CampaignFiles(campaign), "byte_lt_byte.bas\nmanifest.tsv\n");
}

TEST(CampaignGolden, RunningACampaignGivesItsGoldenOutputs) {
    const TTempFolder folder;
    const std::string campaign = folder / "camp";
    ASSERT_EQ(Gen({"--matrix", campaign}, FirstCampaign).ExitCode, 0);
    // A compiler that gets two blocks wrong in one program, fails on another and hangs in a third.
    const std::string standin = "'" + std::string(STANDIN_COMPILER) + "' ";
    const std::string compile = "case {program} in\n"
                                "  */byte_lt_byte-1.bas) " +
                                standin +
                                "--wrong-branch 3,7 {program} {hex};;\n"
                                "  */sbyte_lt_sbyte-2.bas) " +
                                standin +
                                "--fail {program} {hex};;\n"
                                "  */sbyte_lt_byte-1.bas) " +
                                standin +
                                "--hang-after 5 {program} {hex};;\n"
                                "  *) " +
                                standin +
                                "{program} {hex};;\n"
                                "esac";
    const std::string report = folder / "run.json";
    const TProcessResult run = Gen({"run", "--campaign", campaign, "--simulate", "--jobs", "1", "--compile",
                                    compile, "--format", "json", "--report", report});
    EXPECT_EQ(Shown(folder, run), ReadGolden("campaign/run.txt"));
    EXPECT_EQ(WithoutTimes(Shown(folder, ReadFileBytes(report))), ReadGolden("campaign/run.json"));
}

} // namespace
