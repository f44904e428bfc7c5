#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a compiler or a device programmer printed, kept for its log within a bound whatever it prints: the
// first HeadBytes and the last TailBytes, and between them one line that says how many bytes were left out.
// A tool that prints without end costs this much memory and this much disk, no more.
class TChildLog {
public:
    static constexpr size_t HeadBytes = 512 << 10;
    static constexpr size_t TailBytes = 512 << 10;

    // Adds what the child printed next.
    void Feed(std::string_view bytes);
    // The log's text: everything when it fits, else the head, the line that says what was left out (on a line
    // of its own), and the tail.
    std::string Text() const;
    // How many bytes the log leaves out.
    uint64_t Dropped() const;

private:
    std::string head_;
    std::string tail_;     // the bytes after the head, of which the last TailBytes are kept
    uint64_t trimmed_ = 0; // bytes already cut from the front of tail_
};
