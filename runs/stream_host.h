#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fixed_settings_host.h"
#include "output_file.h"
#include "progress.h"

// What a message of the command line tells.
enum class TMessageKind {
    Note,    // what the run compares, the count, the generator's remarks
    Refusal, // why nothing was written (too many comparisons for a standard 14-bit core device)
};

// The command-line host of a run. The program's lines, each followed by CR LF, go to a TOutputFile exactly as
// the window's clipboard would receive them. The messages are kept (Messages(), in the generator's words)
// and, when a sink is set, handed to it the moment the generator writes them, in the command line's words
// (RenderedMessage).
//
// Memory stays bounded: lines are held back only while the run can still fail (until the first block limit
// has been worked out) or be refused (a standard 14-bit core device, up to its 101st block); after that they
// stream out in large writes, and once a refusal is certain they are dropped.
class TStreamHost : public TFixedSettingsHost {
public:
    using TMessageSink = std::function<void(TMessageKind kind, std::string_view text)>;

    TStreamHost(const TGeneratorSettings& settings, TOutputFile& output);

    void AddProgramLine(std::string_view line) override;
    void AddMessage(std::string_view line) override;
    void ClearPanes() override;
    void ClearProgramPane() override;
    void CopyProgramToClipboard() override;

    void BlockWritten(int32_t blockCount, int32_t blockLimit) override;

    // The generator's messages of the run, as it wrote them.
    const std::vector<std::string>& Messages() const { return messages_; }

    // Where each message goes as it is written; none: only kept.
    void SetMessageSink(TMessageSink sink) { sink_ = std::move(sink); }

    // Reports the block count to `progress` every TProgressLine::BlockInterval blocks; null: to nothing.
    void SetProgress(TProgressLine* progress) { progress_ = progress; }

private:
    void Flush();

    static constexpr size_t FlushSize = 1 << 20;

    TOutputFile& output_;
    std::string buffer_;
    std::vector<std::string> messages_;
    TMessageSink sink_;
    bool copied_ = false;     // the program has been handed over: the next count tells where it went
    bool streaming_ = false;  // the run can no longer fail or be refused: write as we go
    bool discarding_ = false; // the run will be refused: keep nothing
    TProgressLine* progress_ = nullptr;
};

// A message of the generator in the command line's words, for output called `outputName` ("standard output"
// or a path, as ShownValue shows it). The window's words speak of its panes and the clipboard; here the count
// says where the program went ("255 comparisons written to test.bas", "1 comparison ..."), the clipboard
// notice is dropped (empty result), the refusal speaks in the plural it needs, and every other message stays
// as it is. `copied` says whether the program has been handed over, which is when the count message comes.
// Control characters of the user's text are shown escaped, and `operatorText` (the ComparisonType the run was
// given), where a message holds it and it is longer than MostShownCharacters, is shown cut with its length.
struct TRenderedMessage {
    TMessageKind Kind = TMessageKind::Note;
    std::string Text; // empty: nothing to print
};
TRenderedMessage RenderedMessage(std::string_view message, bool copied, std::string_view outputName,
                                 std::string_view operatorText = {});
