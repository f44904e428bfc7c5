// Throughput of a whole run into a host that only counts what it receives: the cost of the generator itself,
// without any pane or output.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "fixed_settings_host.h"
#include "generator.h"

namespace {

class TCountingHost : public TFixedSettingsHost {
public:
    using TFixedSettingsHost::TFixedSettingsHost;

    void AddProgramLine(std::string_view line) override { Bytes += static_cast<int64_t>(line.size()) + 2; }
    void AddMessage(std::string_view) override {}
    void ClearPanes() override {}
    void ClearProgramPane() override {}
    void CopyProgramToClipboard() override {}

    int64_t Bytes = 0;
};

// Both operands ascending through their ranges in steps of 1, the rest as designed.
TGeneratorSettings Operands(std::string kind1, std::string start1, std::string end1, std::string kind2,
                            std::string start2, std::string end2) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Type = std::move(kind1);
    s.Var1Start = std::move(start1);
    s.Var1End = std::move(end1);
    s.Var1Up = true;
    s.Var2Type = std::move(kind2);
    s.Var2Start = std::move(start2);
    s.Var2End = std::move(end2);
    s.Var2Up = true;
    return s;
}

void RunBlocks(benchmark::State& state, const TGeneratorSettings& settings) {
    TComparisonGenerator generator;
    int64_t bytes = 0;
    int32_t blocks = 0;
    for (auto _ : state) {
        TCountingHost host(settings);
        blocks = generator.Generate(settings, host).BlockCount;
        bytes += host.Bytes;
    }
    state.SetBytesProcessed(bytes);
    state.counters["blocks"] = blocks;
}

void Blocks65535(benchmark::State& state) {
    RunBlocks(state, Operands("sword", "-32768", "32767", "sbyte", "-128", "127"));
}

void Blocks1048576(benchmark::State& state) {
    RunBlocks(state, Operands("sdword", "0", "1048576", "sword", "-32768", "32767"));
}

} // namespace

BENCHMARK(Blocks65535)->Unit(benchmark::kMillisecond);
BENCHMARK(Blocks1048576)->Unit(benchmark::kMillisecond);
