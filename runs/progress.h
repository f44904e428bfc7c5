#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The progress line that comparison-gen keeps on a terminal during long work: blocks written against the
// block limit for a run, programs done against the total for a campaign, and for an unattended run of
// programs the programs finished, the failures so far, the time taken and an estimate of the time left.
// Nothing shows during the first second, so quick runs print nothing extra; after that the line is rewritten
// in place (carriage return) a few times a second, and Finish blanks it out so the messages that follow start
// on a clean line.
//
// The host reports blocks only every BlockInterval blocks, so a run pays one comparison per block and one
// look at the clock per few thousand.
class TProgressLine {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int32_t BlockInterval = 4096;
    static constexpr std::chrono::milliseconds ShowAfter{1000};
    static constexpr std::chrono::milliseconds RedrawEvery{200};

    // `out` null: the line is never shown. The clock is read now and at every report.
    explicit TProgressLine(std::FILE* out, TClock clock = &std::chrono::steady_clock::now);
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;
    ~TProgressLine();

    // A campaign is about to write program `done + 1` of `total`, called `name`.
    void Program(size_t done, size_t total, std::string_view name);

    // The current run has written `count` blocks; its block limit is `limit`.
    void Blocks(int32_t count, int32_t limit);

    // A run of programs has finished `done` of `total`, `failed` of them without passing. The time taken and
    // left are worked out from the clock.
    void Runs(size_t done, size_t total, size_t failed);

    // Blanks the line out if it was shown; the line stays blank until the next report.
    void Finish();

    // Where progress goes: standard error when it is a terminal, unless the program itself is being written
    // to that same terminal through standard output; else nowhere (null).
    static std::FILE* TerminalStream(bool programOnStandardOutput);

private:
    void Update();
    std::string Text() const;

    std::FILE* out_;
    TClock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    size_t shownWidth_ = 0; // characters on the line now; 0: nothing shown
    bool drawn_ = false;    // drawn at least once: redraws are rate-limited from then on
    size_t programsDone_ = 0;
    size_t programsTotal_ = 0; // 0: a single run
    std::string programName_;
    int32_t blockCount_ = -1; // -1: no block reported since the last program began
    int32_t blockLimit_ = 0;
    size_t runsTotal_ = 0; // 0: no run of programs
    size_t runsDone_ = 0;
    size_t runsFailed_ = 0;
};

// The line's text (without the carriage return) for a run or a campaign, as TProgressLine shows it.
// `programsTotal` 0 means a single run; `blockCount` -1 means no block count known yet.
std::string ProgressText(size_t programsDone, size_t programsTotal, std::string_view programName,
                         int32_t blockCount, int32_t blockLimit);

// The line's text for a run of programs: "comparison-gen run: 812 of 1572 programs, 2 not passed, 6:12
// taken, about 5:40 left" (no estimate before the first program has finished).
std::string RunsProgressText(size_t done, size_t total, size_t failed, std::chrono::seconds taken);
