#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixed_settings_host.h"
#include "output_file.h"
#include "progress.h"

// The command-line host of a run. The program's lines, each followed by CR LF, go to a TOutputFile exactly as
// the window's clipboard would receive them; the messages are kept for the caller.
//
// Memory stays bounded: lines are held back only while the run can still fail (until the first block limit
// has been worked out) or be refused (a standard 14-bit core device, up to its 101st block); after that they
// stream out in large writes, and once a refusal is certain they are dropped.
class TStreamHost : public TFixedSettingsHost {
public:
    TStreamHost(const TGeneratorSettings& settings, TOutputFile& output);

    void AddProgramLine(std::string_view line) override;
    void AddMessage(std::string_view line) override;
    void ClearPanes() override;
    void ClearProgramPane() override;
    void CopyProgramToClipboard() override;

    void BlockWritten(int32_t blockCount, int32_t blockLimit) override;

    const std::vector<std::string>& Messages() const { return messages_; }

    // Reports the block count to `progress` every TProgressLine::BlockInterval blocks; null: to nothing.
    void SetProgress(TProgressLine* progress) { progress_ = progress; }

private:
    void Flush();

    static constexpr size_t FlushSize = 1 << 20;

    TOutputFile& output_;
    std::string buffer_;
    std::vector<std::string> messages_;
    bool streaming_ = false;  // the run can no longer fail or be refused: write as we go
    bool discarding_ = false; // the run will be refused: keep nothing
    TProgressLine* progress_ = nullptr;
};
