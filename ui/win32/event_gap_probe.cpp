/*
 * Times the stretches between Busy and the next Ready, and keeps the longest one of a run.
 * RunStarted opens the measurement and RunEnded marks its end, but the report waits for a later
 * Ready that finds the message queue empty.
 */
#include "event_gap_probe.h"

#include <windows.h>

#include <psapi.h> // after windows.h

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

size_t PeakWorkingSetKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
               ? counters.PeakWorkingSetSize / 1024
               : 0;
}

} // namespace

TEventGapProbe::TEventGapProbe() {
    if (const char* path = std::getenv("CG_REPORT_EVENT_GAPS")) {
        reportPath_ = path;
    }
}

void TEventGapProbe::Ready() {
    if (!On()) {
        return;
    }
    const TClock::time_point now = TClock::now();
    if (runStart_ && busySince_) {
        longestGap_ = std::max(longestGap_, now - *busySince_);
    }
    busySince_.reset();
    // Idle: the run is over and no message of any kind waits (a window to paint counts as one).
    if (runStart_ && runEnd_ && HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
        if (std::FILE* report = std::fopen(reportPath_.c_str(), "a")) {
            std::fprintf(report, "run_ms=%.1f idle_ms=%.1f longest_gap_ms=%.1f peak_kb=%zu\n",
                         Milliseconds(*runEnd_ - *runStart_), Milliseconds(now - *runStart_),
                         Milliseconds(longestGap_), PeakWorkingSetKilobytes());
            std::fclose(report);
        }
        // Clearing both times, even if the file did not open, limits a run to one report attempt.
        runStart_.reset();
        runEnd_.reset();
    }
}

void TEventGapProbe::Busy() {
    // A repeated Busy keeps the earlier start, so the stretch counts as one gap.
    if (On() && !busySince_) {
        busySince_ = TClock::now();
    }
}

void TEventGapProbe::RunStarted() {
    if (On()) {
        runStart_ = TClock::now();
        runEnd_.reset();
        // Handling already under way counts: busy since 90 ms and started at 100 ms gives 10 ms at
        // first, and a Ready at 130 ms raises it to 40.
        longestGap_ = *runStart_ - busySince_.value_or(*runStart_);
    }
}

void TEventGapProbe::RunEnded() {
    if (On()) {
        runEnd_ = TClock::now();
    }
}
