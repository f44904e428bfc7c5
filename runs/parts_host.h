#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixed_settings_host.h"
#include "output_file.h"
#include "progress.h"
#include "stream_host.h"

// The command-line host of a run that may be split into parts (TRunOptions::MaxBlocks), for one program
// (`-o FILE`) and for each program of a campaign (campaign.h); below it, the names of parts, made and read
// here only. A run that is not split is written to its path exactly as TStreamHost writes it. A split run
// writes part k to PartPath(path, k), each through a TStreamHost of its own: a part's file appears whole once
// the part is complete, so an error later in the run leaves the parts before it; a run that is refused (a
// part of more than 100 blocks for a standard 14-bit core device) leaves none.
//
// The messages are kept in the generator's words and, when a sink is set, handed to it as they are written,
// in the command line's words (RenderedMessage), the count naming where the program went:
// "255 comparisons written to test.bas", or "... written to 3 programs, test-1.bas to test-3.bas".
class TPartsHost : public TFixedSettingsHost {
public:
    using TMessageSink = TStreamHost::TMessageSink;

    // An empty path or "-" means standard output (a split run needs a file).
    TPartsHost(const TGeneratorSettings& settings, std::string path);

    void AddProgramLine(std::string_view line) override;
    void AddMessage(std::string_view line) override;
    void ClearPanes() override;
    void ClearProgramPane() override;
    void CopyProgramToClipboard() override;
    void BlockWritten(int32_t blockCount, int32_t blockLimit) override;
    void StartPart(int32_t part, int32_t parts) override;

    // The generator's messages of the run, as it wrote them.
    const std::vector<std::string>& Messages() const { return messages_; }

    // The files the run wrote, in order: one for a run that was not split, else every part.
    const std::vector<std::string>& Files() const { return files_; }

    // Where each message goes as it is written; none: only kept.
    void SetMessageSink(TMessageSink sink) { sink_ = std::move(sink); }

    // Reports the block count to `progress` every TProgressLine::BlockInterval blocks; null: to nothing.
    void SetProgress(TProgressLine* progress) { progress_ = progress; }

private:
    TStreamHost& Current();
    void Open(const std::string& path);
    void CommitCurrent();
    std::string OutputName() const;

    std::string path_;
    std::unique_ptr<TOutputFile> output_;
    std::unique_ptr<TStreamHost> part_; // writes to *output_, so it goes first
    std::string partPath_;
    int32_t parts_ = 1;
    int32_t blocksBeforePart_ = 0; // blocks written in the parts before the current one
    int32_t lastBlockCount_ = 0;
    bool refusing_ = false; // a part holds more blocks than a standard 14-bit core device takes
    bool copied_ = false;
    std::vector<std::string> files_;
    std::vector<std::string> messages_;
    TMessageSink sink_;
    TProgressLine* progress_ = nullptr;
};

// --- The names of parts ------------------------------------------------------------------------------------

// The file of part `part` of a program meant for `path`: "-<part>" goes before the file name's extension
// ("test.bas" gives "test-2.bas"), or at its end when it has none.
std::string PartPath(const std::string& path, int32_t part);

// The part that the file name `name` is of a program meant for `path` (the k for which PartPath(path, k) ends
// in that name), or nothing when it is named otherwise. The number is read only as PartPath writes it: digits
// from 1 up, without a sign or a leading zero ("test-01.bas" is no part of "test.bas").
std::optional<int32_t> PartNumberOf(std::string_view name, const std::string& path);

// Removes what an earlier run onto `path` left and this one did not write, so that the folder agrees with the
// run: when this run was written in `parts` files, `path` itself and the parts beyond the last; when it was
// written whole (`parts` 1), every part. Only files named exactly as parts are named are touched, by the
// rules of every output (RemoveOldOutput). Raises "Unable to remove <file>: <reason>".
void RemoveOtherParts(const std::string& path, int32_t parts);
