#pragma once

// A probe for the window benchmark: how long the window went without handling its messages. Off unless the
// environment names a report file in CG_REPORT_EVENT_GAPS; then every run appends one line to that file:
//   run_ms=<Generate pressed to the run's end> idle_ms=<Generate pressed to the window idle again: the run
//   over and nothing left to handle, its last paints included> longest_gap_ms=<longest time between two
//   chances for the window to handle its messages, from the press until idle> peak_kb=<peak working set so
//   far>
// Waiting for a message is not a gap; handling one (a paint included), or running between two
// ProcessMessages, is.

#include <chrono>
#include <optional>
#include <string>

class TEventGapProbe {
public:
    TEventGapProbe();

    bool On() const { return !reportPath_.empty(); }

    // The window starts handling its messages (the message loop waits, ProcessMessages begins).
    void Ready();
    // The window stops handling them (a message is being handled, a run goes on).
    void Busy();

    void RunStarted();
    void RunEnded();

private:
    using TClock = std::chrono::steady_clock;

    std::string reportPath_;
    std::optional<TClock::time_point> busySince_;
    std::optional<TClock::time_point> runStart_;
    std::optional<TClock::time_point> runEnd_;
    TClock::duration longestGap_{};
};
