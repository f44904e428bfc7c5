/*
 * Writes a program to one output file, or to several numbered ones when it is split. Lines and
 * blocks go to the stream host of the current part; StartPart finishes the part before and opens
 * the next, and CopyProgramToClipboard finishes the last one. Without StartPart, Current opens the
 * plain path at first use. Messages are kept across parts, while block counts are turned into
 * counts within the part.
 */
#include "parts_host.h"

#include <charconv>

#include "message_text.h"
#include "output_rules.h"
#include "platform_files.h"
#include "platform_places.h"

namespace {
constexpr int32_t MostBlocksForStandardCore = 100;
}

TPartsHost::TPartsHost(const TGeneratorSettings& settings, std::string path)
    : TFixedSettingsHost(settings), path_(std::move(path)) {}

void TPartsHost::Open(const std::string& path) {
    // The old stream host was made on the old output file, so it goes before that file does. An
    // output file replaced without a commit removes its temporary file.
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
    // After a refusal the part is neither finished nor listed. Otherwise its name is added last,
    // so a part whose finish throws is not listed.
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
    Current();
    CommitCurrent();
    copied_ = true;
}

void TPartsHost::BlockWritten(int32_t blockCount, int32_t blockLimit) {
    if (progress_ != nullptr && blockCount % TProgressLine::BlockInterval == 0) {
        progress_->Blocks(blockCount, blockLimit);
    }
    lastBlockCount_ = blockCount;
    // With 100 blocks before this part, block 101 is its block 1. When Core14 is set, a part of
    // 100 blocks still passes and its 101st sets refusing_.
    const int32_t partBlocks = blockCount - blocksBeforePart_;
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
    blocksBeforePart_ = lastBlockCount_;
    Open(PartPath(path_, part));
}

// --- The names of parts ------------------------------------------------------------------------------------

std::string PartPath(const std::string& path, int32_t part) {
    return WithoutExtension(path) + "-" + std::to_string(part) + ExtensionOf(path);
}

std::optional<int32_t> PartNumberOf(std::string_view name, const std::string& path) {
    const std::string before = FileStemOf(path) + "-";
    const std::string extension = ExtensionOf(path);
    // At least one character must be left in the middle, which also makes digits.front() below
    // valid. For "run.xml", the name "run-12.xml" leaves "12"; "run-2a.xml" fails since from_chars
    // stops early, and a number too large for int32_t since it reports an error.
    if (name.size() <= before.size() + extension.size() || !name.starts_with(before) ||
        !name.ends_with(extension)) {
        return std::nullopt;
    }
    const std::string_view digits =
        name.substr(before.size(), name.size() - before.size() - extension.size());
    int32_t part = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), part);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' || part < 1) {
        return std::nullopt; // no sign, no leading zero: exactly as PartPath writes the number
    }
    return part;
}

void RemoveOtherParts(const std::string& path, int32_t parts) {
    if (parts > 1) {
        RemoveOldOutput(path);
    }
    for (const std::string& name : FolderEntries(FolderOf(path))) {
        const std::optional<int32_t> part = PartNumberOf(name, path);
        // With three parts, "run-4.xml" goes and "run-3.xml" stays; with one part, the numbered
        // files go whatever their number.
        if (part && (parts == 1 || *part > parts)) {
            RemoveOldOutput(PartPath(path, *part));
        }
    }
}
