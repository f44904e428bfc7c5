/*
 * Routes one generator run into one output file or a series of part files. Program lines and block
 * counts go to a current TStreamHost, which writes through a TOutputFile; StartPart finishes that
 * pair and opens the next, while an unsplit run opens its only one on first use. Messages are kept
 * for the whole run and passed to the sink as rendered text.
 */
#include "parts_host.h"

#include "message_text.h"
#include "run_plan_options.h"

namespace {
constexpr int32_t MostBlocksForStandardCore = 100;
}

TPartsHost::TPartsHost(const TGeneratorSettings& settings, std::string path)
    : TFixedSettingsHost(settings), path_(std::move(path)) {}

void TPartsHost::Open(const std::string& path) {
    // The stream host holds a reference to *output_, so it must go before the output is replaced.
    part_.reset();
    output_ = std::make_unique<TOutputFile>(path);
    part_ = std::make_unique<TStreamHost>(Settings(), *output_);
    partPath_ = path;
}

TStreamHost& TPartsHost::Current() {
    if (!part_) {
        Open(path_); // a run that is not split
    }
    return *part_;
}

void TPartsHost::CommitCurrent() {
    // A refused part is not committed, so its TOutputFile discards the temporary file when
    // destroyed.
    if (part_ && !refusing_) {
        part_->CopyProgramToClipboard();
        files_.push_back(output_->Name());
    }
}

std::string TPartsHost::OutputName() const {
    if (parts_ == 1) {
        return ShownValue(output_ ? output_->Name() : path_);
    }
    return std::to_string(parts_) + " programs, " + ShownValue(PartPath(path_, 1)) + " to " +
           ShownValue(PartPath(path_, parts_));
}

void TPartsHost::AddProgramLine(std::string_view line) {
    Current().AddProgramLine(line);
}

void TPartsHost::AddMessage(std::string_view line) {
    messages_.emplace_back(line);
    if (sink_) {
        const TRenderedMessage rendered =
            RenderedMessage(line, copied_, OutputName(), Settings().ComparisonType);
        if (!rendered.Text.empty()) {
            sink_(rendered.Kind, rendered.Text);
        }
    }
}

void TPartsHost::ClearPanes() {
    messages_.clear();
    if (part_) {
        part_->ClearPanes();
    }
}

void TPartsHost::ClearProgramPane() {
    Current().ClearProgramPane();
}

void TPartsHost::CopyProgramToClipboard() {
    // Opens the output even if no line was written, so CommitCurrent has a part to finish.
    Current();
    CommitCurrent();
    copied_ = true;
}

void TPartsHost::BlockWritten(int32_t blockCount, int32_t blockLimit) {
    if (progress_ != nullptr && blockCount % TProgressLine::BlockInterval == 0) {
        progress_->Blocks(blockCount, blockLimit);
    }
    lastBlockCount_ = blockCount;
    // Counts arrive for the whole run; after a first part of 100 blocks, block 101 is block 1 of
    // the second part.
    const int32_t partBlocks = blockCount - blocksBeforePart_;
    // Exactly 100 blocks are accepted; the 101st in one part marks the run as refused, and the
    // mark stays set.
    if (Settings().Core14 && partBlocks > MostBlocksForStandardCore) {
        refusing_ = true;
    }
    Current().BlockWritten(partBlocks, blockLimit);
}

void TPartsHost::StartPart(int32_t part, int32_t parts) {
    parts_ = parts;
    if (part > 1) {
        CommitCurrent();
    }
    // The new part's block numbers start from the last count seen.
    blocksBeforePart_ = lastBlockCount_;
    Open(PartPath(path_, part));
}
