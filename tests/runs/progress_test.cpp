/*
 * Checks what a progress line writes, when it writes it and how it is worded, with no terminal and
 * no real waiting. A helper gives the line a temporary file and a hand-moved clock; a test
 * advances the clock, reports blocks or programs, then compares the file's whole content.
 * Expectations are therefore cumulative: a redraw adds a carriage return and new text after the
 * earlier bytes. A table covers the wording separately by calling the text function directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "progress.h"

namespace {

using namespace std::chrono_literals;
using TTime = std::chrono::steady_clock::time_point;

// A progress line that writes into memory and reads a clock the test moves by hand.
class TCapturedProgress {
public:
    TCapturedProgress() {
        stream_ = std::tmpfile();
        // The clock lambda holds this object's address, so the object must stay where it was
        // built.
        line_.emplace(stream_, [this] { return now_; });
    }
    ~TCapturedProgress() {
        // The line was given the stream, so it is destroyed before the stream closes.
        line_.reset();
        std::fclose(stream_);
    }
    TCapturedProgress(const TCapturedProgress&) = delete;
    TCapturedProgress& operator=(const TCapturedProgress&) = delete;

    TProgressLine& Line() { return *line_; }
    void Advance(std::chrono::milliseconds by) { now_ += by; }

    // Everything written so far.
    std::string Written() {
        // Flushing and rewinding let the stream switch from writing to reading; the seek to the
        // end below puts later output after the existing bytes.
        std::fflush(stream_);
        std::rewind(stream_);
        std::string written;
        // An int keeps EOF distinct from every byte value.
        for (int c = std::fgetc(stream_); c != EOF; c = std::fgetc(stream_)) {
            written += static_cast<char>(c);
        }
        std::fseek(stream_, 0, SEEK_END);
        return written;
    }

private:
    TTime now_{};
    std::FILE* stream_ = nullptr;
    std::optional<TProgressLine> line_;
};

TEST(ProgressLine, StaysSilentDuringTheFirstSecond) {
    TCapturedProgress progress;
    progress.Advance(999ms);
    progress.Line().Blocks(4096, 65535);
    progress.Line().Finish();
    EXPECT_EQ(progress.Written(), "");
}

TEST(ProgressLine, ShowsARunAfterASecondAndBlanksItOutAtTheEnd) {
    TCapturedProgress progress;
    progress.Advance(1000ms);
    progress.Line().Blocks(4096, 16384);
    const std::string shown = "comparison-gen: 4096 of 16384 blocks (25%)";
    EXPECT_EQ(progress.Written(), "\r" + shown);

    progress.Line().Finish();
    EXPECT_EQ(progress.Written(), "\r" + shown + "\r" + std::string(shown.size(), ' ') + "\r");
    progress.Line().Finish();
    EXPECT_EQ(progress.Written(), "\r" + shown + "\r" + std::string(shown.size(), ' ') + "\r")
        << "a line already blanked out is left alone";
}

// Draws at 1500 ms, skips 1600 ms and draws again at 1700 ms. The second text has 42 characters
// against 47, so five spaces cover the old tail.
TEST(ProgressLine, RedrawsAFewTimesASecondAndCoversALongerText) {
    TCapturedProgress progress;
    progress.Advance(1500ms);
    progress.Line().Blocks(1228800, 1677721);
    const std::string first = "comparison-gen: 1228800 of 1677721 blocks (73%)";
    progress.Advance(100ms);
    progress.Line().Blocks(1232896, 1677721); // too soon: not drawn
    EXPECT_EQ(progress.Written(), "\r" + first);

    progress.Advance(100ms);
    progress.Line().Blocks(8192, 16384); // a shorter text pads over the rest of the longer one
    const std::string second = "comparison-gen: 8192 of 16384 blocks (50%)";
    EXPECT_EQ(progress.Written(),
              "\r" + first + "\r" + second + std::string(first.size() - second.size(), ' '));
}

TEST(ProgressLine, ShowsACampaignsProgramsAndTheCurrentRun) {
    TCapturedProgress progress;
    // At time zero this writes nothing.
    progress.Line().Program(0, 384, "byte_eq_byte.bas");
    progress.Advance(1200ms);
    // The first argument counts finished programs, so 37 reads as program 38.
    progress.Line().Program(37, 384, "byte_lt_word.bas");
    EXPECT_EQ(progress.Written(), "\rcomparison-gen: program 38 of 384, byte_lt_word.bas");
    progress.Advance(200ms);
    progress.Line().Blocks(4096, 65535);
    EXPECT_EQ(progress.Written(),
              "\rcomparison-gen: program 38 of 384, byte_lt_word.bas"
              "\rcomparison-gen: program 38 of 384, byte_lt_word.bas: 4096 of 65535 blocks");
}

struct TTextCase {
    const char* Name;
    size_t ProgramsDone;
    // Zero means a single run, whose text names no program.
    size_t ProgramsTotal;
    const char* ProgramName;
    // -1 means no blocks are known yet, and the text leaves them out.
    int32_t BlockCount;
    int32_t BlockLimit;
    const char* Text;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const TTextCase& c, std::ostream* os) {
    *os << c.Name;
}

// The percentage rounds down, so a count just under the largest int32_t reads 99%, and multiplying
// it by 100 needs a wider type. A negative limit or a count past the limit drops the percentage.
const TTextCase TextCases[] = {
    {"RunWithPercent", 0, 0, "", 4096, 8192, "comparison-gen: 4096 of 8192 blocks (50%)"},
    {"RunNearTheTopOfTheRange", 0, 0, "", 2147479552, 2147483647,
     "comparison-gen: 2147479552 of 2147483647 blocks (99%)"},
    {"RunWithNegativeLimit", 0, 0, "", 4096, -1, "comparison-gen: 4096 of -1 blocks"},
    {"RunPastItsLimit", 0, 0, "", 8192, 4096, "comparison-gen: 8192 of 4096 blocks"},
    {"CampaignBeforeItsFirstBlocks", 0, 6, "byte_eq_byte.bas", -1, 0,
     "comparison-gen: program 1 of 6, byte_eq_byte.bas"},
    {"CampaignWithBlocks", 5, 6, "byte_ge_byte.bas", 4096, 65535,
     "comparison-gen: program 6 of 6, byte_ge_byte.bas: 4096 of 65535 blocks"},
};

class ProgressTextTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(ProgressTextTest, Reads) {
    const TTextCase& c = GetParam();
    EXPECT_EQ(ProgressText(c.ProgramsDone, c.ProgramsTotal, c.ProgramName, c.BlockCount, c.BlockLimit),
              c.Text);
}

// Names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, ProgressTextTest, ::testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
