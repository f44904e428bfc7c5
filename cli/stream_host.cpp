/*
 * Buffers program lines until BlockWritten decides, once and for good, to stream or drop them.
 * AddProgramLine then obeys that choice. The closing copy writes what remains and commits the
 * output.
 */
#include "stream_host.h"

namespace {
constexpr int32_t MostBlocksForStandardCore = 100;
}

TStreamHost::TStreamHost(const TGeneratorSettings& settings, TOutputFile& output)
    : TFixedSettingsHost(settings), output_(output) {
    // The size check follows the append, so the slack lets a line overshoot FlushSize without
    // reallocating.
    buffer_.reserve(FlushSize + 4096);
}

void TStreamHost::AddProgramLine(std::string_view line) {
    if (discarding_) {
        return;
    }
    buffer_.append(line);
    buffer_.append("\r\n", 2);
    if (streaming_ && buffer_.size() >= FlushSize) {
        Flush();
    }
}

void TStreamHost::AddMessage(std::string_view line) {
    messages_.emplace_back(line);
}

void TStreamHost::ClearPanes() {
    buffer_.clear();
    messages_.clear();
}

void TStreamHost::ClearProgramPane() {
    buffer_.clear();
}

void TStreamHost::CopyProgramToClipboard() {
    // A 14-bit run of 100 blocks or fewer never streams, so its whole text is still here.
    Flush();
    output_.Commit();
}

void TStreamHost::BlockWritten(int32_t blockCount, int32_t blockLimit) {
    // Placed before the early return so progress continues while streaming or discarding.
    if (progress_ != nullptr && blockCount % TProgressLine::BlockInterval == 0) {
        progress_->Blocks(blockCount, blockLimit);
    }
    if (streaming_ || discarding_) {
        return;
    }
    // Past the first limit the run cannot fail any more; it can still be refused on a standard 14-bit core.
    if (!Settings().Core14) {
        streaming_ = true;
        Flush();
    } else if (blockCount > MostBlocksForStandardCore) {
        discarding_ = true;
        buffer_.clear();
        // clear() alone would keep the capacity.
        buffer_.shrink_to_fit();
    }
}

void TStreamHost::Flush() {
    output_.Write(buffer_);
    buffer_.clear();
}
