/*
 * Takes the generator's callbacks and turns them into a program in the output file and messages in
 * the command line's words. Program lines gather in one buffer, and the block count reported after
 * them decides whether that buffer streams out, stays held or is dropped. Handing over the program
 * flushes and commits the output, and from then on a count message is worded as a finished write.
 */
#include "stream_host.h"

#include <optional>

#include "message_text.h"

namespace {

// Block 100 is still accepted; block 101 is the first that makes the host discard.
constexpr int32_t MostBlocksForStandardCore = 100;

// The generator's own texts that the command line words differently.
constexpr std::string_view CountSuffix = " Comparisons";
constexpr std::string_view RefusalSuffix = " Comparisons is too many for a standard 14-bit core device";
constexpr std::string_view ClipboardNotice = "The test program is now in the clipboard";

// The count at the start of "<count><suffix>", or nothing when the message is not of that form.
std::optional<std::string_view> CountBefore(std::string_view message, std::string_view suffix) {
    // The size test rejects a bare suffix, whose empty count would otherwise pass the digit loop.
    if (!message.ends_with(suffix) || message.size() == suffix.size()) {
        return std::nullopt;
    }
    const std::string_view count = message.substr(0, message.size() - suffix.size());
    for (const char c : count) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return count;
}

std::string Comparisons(std::string_view count) {
    return std::string(count) + (count == "1" ? " comparison" : " comparisons");
}

} // namespace

TRenderedMessage RenderedMessage(std::string_view message, bool copied, std::string_view outputName,
                                 std::string_view operatorText) {
    if (message == ClipboardNotice) {
        return {};
    }
    if (const auto count = CountBefore(message, RefusalSuffix)) {
        return {TMessageKind::Refusal, Comparisons(*count) +
                                           " are too many for a standard 14-bit core device (at most " +
                                           std::to_string(MostBlocksForStandardCore) + "): nothing written"};
    }
    if (copied) {
        if (const auto count = CountBefore(message, CountSuffix)) {
            return {TMessageKind::Note, Comparisons(*count) + " written to " + std::string(outputName)};
        }
    }
    // Escaping comes first, so the operator must be looked up below in its escaped form too.
    std::string text = EscapeControlCharacters(message);
    // The operator is the one free text the generator puts in its messages: shown cut when it is long.
    if (operatorText.size() > MostShownCharacters) {
        const std::string whole = EscapeControlCharacters(operatorText);
        const std::string shown = ShownValue(operatorText);
        // The search resumes behind the inserted text, so a replacement is never scanned again.
        for (size_t at = text.find(whole); at != std::string::npos;
             at = text.find(whole, at + shown.size())) {
            text.replace(at, whole.size(), shown);
        }
    }
    return {TMessageKind::Note, text};
}

TStreamHost::TStreamHost(const TGeneratorSettings& settings, TOutputFile& output)
    : TFixedSettingsHost(settings), output_(output) {
    // A flush comes only after the line that reaches FlushSize, so the extra room takes that
    // line's overshoot without a reallocation.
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
    if (sink_) {
        const TRenderedMessage rendered =
            RenderedMessage(line, copied_, ShownValue(output_.Name()), Settings().ComparisonType);
        if (!rendered.Text.empty()) {
            sink_(rendered.Kind, rendered.Text);
        }
    }
}

void TStreamHost::ClearPanes() {
    buffer_.clear();
    messages_.clear();
}

void TStreamHost::ClearProgramPane() {
    buffer_.clear();
}

// The flush must precede the commit, or the tail still in the buffer would miss the output. The
// flag is set last, so no count message says "written to" before Commit has returned.
void TStreamHost::CopyProgramToClipboard() {
    Flush();
    output_.Commit();
    copied_ = true;
}

void TStreamHost::BlockWritten(int32_t blockCount, int32_t blockLimit) {
    // Stands before the early return so that progress goes on while streaming or discarding.
    if (progress_ != nullptr && blockCount % TProgressLine::BlockInterval == 0) {
        progress_->Blocks(blockCount, blockLimit);
    }
    if (streaming_ || discarding_) {
        return;
    }
    // Past the first limit the run cannot fail any more; it can still be refused on a standard 14-bit core.
    if (!Settings().Core14) {
        // The flush sends the lines held so far; later ones wait for FlushSize.
        streaming_ = true;
        Flush();
    } else if (blockCount > MostBlocksForStandardCore) {
        discarding_ = true;
        buffer_.clear();
        // clear() alone would keep the buffer's capacity.
        buffer_.shrink_to_fit();
    }
}

void TStreamHost::Flush() {
    output_.Write(buffer_);
    buffer_.clear();
}
