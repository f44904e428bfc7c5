#include "child_log.h"

#include <algorithm>

void TChildLog::Feed(std::string_view bytes) {
    const size_t toHead = std::min(bytes.size(), HeadBytes - head_.size());
    head_.append(bytes.substr(0, toHead));
    tail_.append(bytes.substr(toHead));
    // Cut in large steps, so that a child printing a byte at a time does not move the tail each time.
    if (tail_.size() >= 2 * TailBytes) {
        const size_t cut = tail_.size() - TailBytes;
        tail_.erase(0, cut);
        trimmed_ += cut;
    }
}

uint64_t TChildLog::Dropped() const {
    return trimmed_ + (tail_.size() > TailBytes ? tail_.size() - TailBytes : 0);
}

std::string TChildLog::Text() const {
    const uint64_t dropped = Dropped();
    if (dropped == 0) {
        return head_ + tail_;
    }
    std::string text = head_;
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    text += "[comparison-gen: " + std::to_string(dropped) + " bytes left out here; the log keeps the first " +
            std::to_string(HeadBytes) + " and the last " + std::to_string(TailBytes) + " bytes]\n";
    text.append(tail_, tail_.size() - TailBytes, TailBytes);
    return text;
}
