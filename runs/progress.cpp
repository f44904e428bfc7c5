/*
 * Words the progress line and draws it over itself on one terminal line. Program, Blocks and Runs
 * store their figures and call Update, which decides by the clock whether to draw; Text then picks
 * the wording from what has been reported. Finish wipes the line, using the width that the last
 * draw left.
 */
#include "progress.h"

#include "platform_places.h"

std::string ProgressText(size_t programsDone, size_t programsTotal, std::string_view programName,
                         int32_t blockCount, int32_t blockLimit) {
    std::string text = "comparison-gen: ";
    if (programsTotal > 0) {
        text += "program " + std::to_string(programsDone + 1) + " of " + std::to_string(programsTotal);
        text += ", ";
        text += programName;
        if (blockCount >= 0) {
            text += ": ";
        }
    }
    if (blockCount >= 0) {
        text += std::to_string(blockCount) + " of " + std::to_string(blockLimit) + " blocks";
        if (programsTotal == 0 && blockLimit > 0 && blockCount <= blockLimit) {
            // Widened to 64 bits because the count times 100 can pass the 32-bit range; the
            // division rounds down, so 4096 of 10000 shows 40%.
            text += " (" + std::to_string(static_cast<int64_t>(blockCount) * 100 / blockLimit) + "%)";
        }
    }
    return text;
}

namespace {

// Hours appear only from 60 minutes on: 340 seconds give "5:40", 3725 give "1:02:05".
std::string Duration(std::chrono::seconds duration) {
    const auto seconds = duration.count();
    const auto minutes = seconds / 60;
    std::string text = minutes >= 60 ? std::to_string(minutes / 60) + ":" : "";
    const auto twoDigits = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    text += minutes >= 60 ? twoDigits(minutes % 60) : std::to_string(minutes);
    return text + ":" + twoDigits(seconds % 60);
}

} // namespace

std::string RunsProgressText(size_t done, size_t total, size_t failed, std::chrono::seconds taken) {
    std::string text = "comparison-gen run: " + std::to_string(done) + " of " + std::to_string(total) +
                       (total == 1 ? " program, " : " programs, ") + std::to_string(failed) +
                       " not passed, " + Duration(taken) + " taken";
    // A zero `done` would divide by zero, and a `done` above `total` would wrap the unsigned
    // subtraction.
    if (done > 0 && done < total) {
        // Assumes the remaining programs take the average time so far: 3 of 10 done in 60 seconds
        // leaves 60 * 7 / 3 = 140 seconds, "2:20".
        const auto left = std::chrono::seconds(taken.count() * static_cast<long long>(total - done) /
                                               static_cast<long long>(done));
        text += ", about " + Duration(left) + " left";
    }
    return text;
}

// start_ reads the member clock_, as the parameter is already moved from; clock_ must therefore
// stay declared before start_.
TProgressLine::TProgressLine(std::FILE* out, TClock clock)
    : out_(out), clock_(std::move(clock)), start_(clock_()) {}

TProgressLine::~TProgressLine() {
    Finish();
}

void TProgressLine::Program(size_t done, size_t total, std::string_view name) {
    programsDone_ = done;
    programsTotal_ = total;
    programName_ = name;
    // Hides the previous program's count until this one reports blocks.
    blockCount_ = -1;
    Update();
}

void TProgressLine::Blocks(int32_t count, int32_t limit) {
    blockCount_ = count;
    blockLimit_ = limit;
    Update();
}

void TProgressLine::Runs(size_t done, size_t total, size_t failed) {
    runsDone_ = done;
    runsTotal_ = total;
    runsFailed_ = failed;
    Update();
}

void TProgressLine::Update() {
    if (out_ == nullptr) {
        return;
    }
    const auto now = clock_();
    if (now - start_ < ShowAfter || (drawn_ && now - lastDraw_ < RedrawEvery)) {
        return;
    }
    const std::string text = Text();
    // Pad with blanks over whatever the longer previous text left on the line.
    const size_t pad = shownWidth_ > text.size() ? shownWidth_ - text.size() : 0;
    // A 35-character text over a 40-character one gets 5 trailing blanks.
    std::fprintf(out_, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
    std::fflush(out_);
    shownWidth_ = text.size();
    drawn_ = true;
    lastDraw_ = now;
}

std::string TProgressLine::Text() const {
    if (runsTotal_ > 0) {
        return RunsProgressText(runsDone_, runsTotal_, runsFailed_,
                                std::chrono::duration_cast<std::chrono::seconds>(clock_() - start_));
    }
    return ProgressText(programsDone_, programsTotal_, programName_, blockCount_, blockLimit_);
}

void TProgressLine::Finish() {
    // The zero width makes a repeated call, such as the destructor's after an explicit Finish,
    // print nothing.
    if (out_ == nullptr || shownWidth_ == 0) {
        return;
    }
    std::fprintf(out_, "\r%*s\r", static_cast<int>(shownWidth_), "");
    std::fflush(out_);
    shownWidth_ = 0;
}

std::FILE* TProgressLine::TerminalStream(bool programOnStandardOutput) {
    if (!IsTerminal(stderr) || (programOnStandardOutput && IsTerminal(stdout))) {
        return nullptr;
    }
    return stderr;
}
