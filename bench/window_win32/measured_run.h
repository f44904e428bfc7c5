#pragma once

// The run that the Windows window's benchmark measures (bench/window_win32_run.sh): operand 1 "sword"
// -32768..32767 by 1 ascending, operand 2 "sbyte" -128..127 by 1 ascending, the rest as designed: 65,535
// blocks, as bench/window_run.sh runs in the Qt window. Shared by the window's run and its floor.

#include <windows.h>

#include <psapi.h> // after windows.h

#include <chrono>
#include <string>
#include <string_view>

#include "fixed_settings_host.h"
#include "generator.h"

inline TGeneratorSettings MeasuredRunSettings() {
    TGeneratorSettings settings = DesignedSettings();
    settings.Var1Type = "sword";
    settings.Var1Start = "-32768";
    settings.Var1End = "32767";
    settings.Var1Up = true;
    settings.Var2Up = true;
    return settings;
}

// The run's program text as the clipboard should receive it (CR LF after every line), from the generator.
inline std::string MeasuredRunProgram() {
    class TTextHost : public TFixedSettingsHost {
    public:
        using TFixedSettingsHost::TFixedSettingsHost;
        void AddProgramLine(std::string_view line) override { Text.append(line).append("\r\n"); }
        void AddMessage(std::string_view) override {}
        void ClearPanes() override { Text.clear(); }
        void ClearProgramPane() override { Text.clear(); }
        void CopyProgramToClipboard() override {}

        std::string Text;
    };
    TTextHost host(MeasuredRunSettings());
    TComparisonGenerator generator;
    generator.Generate(MeasuredRunSettings(), host);
    return std::move(host.Text);
}

inline double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The process's peak working set so far, in kilobytes (0 when it cannot be read).
inline size_t PeakWorkingSetKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
               ? counters.PeakWorkingSetSize / 1024
               : 0;
}
