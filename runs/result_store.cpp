/*
 * Keeps results in the order they were added while holding only a bounded number in memory. Add
 * gathers records in `recent_` and, when that is full, Spill appends them to a scratch file and
 * counts them in `spilled_`. ForEach replays the file first and then the records still in memory,
 * so a visitor sees the order of the Add calls.
 */
#include "result_store.h"

#include <string_view>

#include "errors.h"
#include "platform_errors.h"

namespace {

// Lowest byte first, whatever the machine's byte order: a 32-bit 258 becomes 2, 1, 0, 0.
// TakeNumber reads the same order.
template <typename T> void AppendNumber(std::string& out, T value) {
    for (size_t i = 0; i < sizeof value; ++i) {
        out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    }
}

template <typename T> T TakeNumber(std::string_view& in) {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // The cast to unsigned char keeps a byte above 127 from being sign-extended over the
        // higher bytes.
        value |= static_cast<uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    in.remove_prefix(sizeof(T));
    return static_cast<T>(value);
}

// capture, line, passed, the relation's length, the relation.
constexpr size_t RecordHead = sizeof(uint32_t) + sizeof(uint64_t) + 1 + sizeof(uint32_t);

[[noreturn]] void FailToKeep() {
    const TSystemError error = LastSystemError();
    throw TUserError("Unable to keep the results in a temporary file" +
                     (error.Reason.empty() ? std::string() : ": " + error.Reason));
}

} // namespace

void TResultStore::Add(TResultRecord record) {
    // Spilling comes before the push, so the newest record is always in memory.
    if (recent_.size() >= HeldInMemory) {
        Spill();
    }
    recent_.push_back(std::move(record));
}

void TResultStore::Spill() {
    if (!spill_.IsOpen()) {
        spill_ = TScratchFile::Open();
        if (!spill_.IsOpen()) {
            FailToKeep();
        }
    }
    std::string bytes;
    for (const TResultRecord& record : recent_) {
        AppendNumber(bytes, record.Capture);
        AppendNumber(bytes, static_cast<uint64_t>(record.Line));
        bytes += record.Passed ? '\1' : '\0';
        AppendNumber(bytes, static_cast<uint32_t>(record.Relation.size()));
        bytes += record.Relation;
    }
    if (!spill_.Append(bytes)) {
        FailToKeep();
    }
    // Counted only after the append succeeded, since ForEach expects this many whole records in
    // the file.
    spilled_ += recent_.size();
    recent_.clear();
}

void TResultStore::ForEach(const std::function<void(const TResultRecord&)>& visit) const {
    if (spilled_ > 0) {
        spill_.Rewind();
        std::string pending;
        std::vector<char> buffer(1 << 16);
        size_t read = 0;
        while (read < spilled_) {
            const size_t count = spill_.Read(buffer.data(), buffer.size());
            // The file ended before every counted record was read.
            if (count == 0) {
                FailToKeep();
            }
            pending.append(buffer.data(), count);
            std::string_view rest = pending;
            while (rest.size() >= RecordHead) {
                std::string_view head = rest;
                TResultRecord record;
                record.Capture = TakeNumber<uint32_t>(head);
                record.Line = static_cast<size_t>(TakeNumber<uint64_t>(head));
                record.Passed = head.front() != '\0';
                head.remove_prefix(1);
                const auto length = TakeNumber<uint32_t>(head);
                // The head is here but its relation is not yet; `rest` still starts at the head,
                // so the record is parsed again after the next read.
                if (head.size() < length) {
                    break;
                }
                record.Relation.assign(head.substr(0, length));
                rest = head.substr(length);
                visit(record);
                ++read;
            }
            // Keeps only the unfinished tail, which the next chunk completes.
            pending.erase(0, pending.size() - rest.size());
        }
    }
    for (const TResultRecord& record : recent_) {
        visit(record);
    }
}
