// Throughput of a whole run into a host that only counts what it receives: the cost of the generator itself,
// without any pane or output.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "generator.h"

namespace {

class TCountingHost : public TGeneratorHost {
public:
    explicit TCountingHost(const TGeneratorSettings& settings) : settings_(settings) {}

    void AddProgramLine(std::string_view line) override { Bytes += line.size() + 2; }
    void AddMessage(std::string_view) override {}
    void ClearPanes() override {}
    void ClearProgramPane() override {}
    void HoldProgramPane() override {}
    void ReleaseProgramPane() override {}
    void CopyProgramToClipboard() override {}
    bool Var1Up() const override { return settings_.Var1Up; }
    bool Var2Up() const override { return settings_.Var2Up; }
    bool Boolean() const override { return settings_.Boolean; }
    bool Halvern() const override { return settings_.Halvern; }
    bool Vesmar() const override { return settings_.Vesmar; }
    bool Core14() const override { return settings_.Core14; }
    bool Core14e() const override { return settings_.Core14e; }
    bool Core16() const override { return settings_.Core16; }
    bool CloseRequested() const override { return false; }
    bool CancelRequested() const override { return false; }
    void ClearStopRequests() override {}

    int64_t Bytes = 0;

private:
    const TGeneratorSettings& settings_;
};

TGeneratorSettings Operands(const char* kind1, const char* start1, const char* end1, const char* kind2,
                            const char* start2, const char* end2) {
    TGeneratorSettings s = DesignedSettings();
    s.Var1Type = kind1;
    s.Var1Start = start1;
    s.Var1End = end1;
    s.Var1Up = true;
    s.Var2Type = kind2;
    s.Var2Start = start2;
    s.Var2End = end2;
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
