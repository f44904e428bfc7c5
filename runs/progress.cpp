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
            text += " (" + std::to_string(static_cast<int64_t>(blockCount) * 100 / blockLimit) + "%)";
        }
    }
    return text;
}

TProgressLine::TProgressLine(std::FILE* out, TClock clock)
    : out_(out), clock_(std::move(clock)), start_(clock_()) {}

TProgressLine::~TProgressLine() {
    Finish();
}

void TProgressLine::Program(size_t done, size_t total, std::string_view name) {
    programsDone_ = done;
    programsTotal_ = total;
    programName_ = name;
    blockCount_ = -1;
    Update();
}

void TProgressLine::Blocks(int32_t count, int32_t limit) {
    blockCount_ = count;
    blockLimit_ = limit;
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
    std::fprintf(out_, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
    std::fflush(out_);
    shownWidth_ = text.size();
    drawn_ = true;
    lastDraw_ = now;
}

std::string TProgressLine::Text() const {
    return ProgressText(programsDone_, programsTotal_, programName_, blockCount_, blockLimit_);
}

void TProgressLine::Finish() {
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
