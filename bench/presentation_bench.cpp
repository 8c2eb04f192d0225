// The cost of presenting one refresh: sampling the display model on the show's
// thread, and turning the sample into the 320x400 picture (the conversion the
// window thread runs for every new refresh it shows).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "video/display.h"

namespace {

// A refresh with every palette entry in use and pixels that vary along both axes,
// so neither the palette lookup nor the row copies get an easy case.
Refresh BusyRefresh(uint8_t maxScanLine) {
    Refresh refresh{};
    uint32_t seed = 12345;
    for (uint8_t& pixel : refresh.screen) {
        seed = seed * 1103515245u + 12345u;
        pixel = static_cast<uint8_t>(seed >> 16);
    }
    for (int i = 0; i < 768; ++i) refresh.dac[i] = static_cast<uint8_t>((i * 7) % 64);
    refresh.maxScanLine = maxScanLine;
    return refresh;
}

// Scan-line value 1 (rows doubled, most scenes) and 2 (rows tripled, the finale).
void BM_RefreshToRgb(benchmark::State& state) {
    const Refresh refresh = BusyRefresh(static_cast<uint8_t>(state.range(0)));
    std::vector<uint32_t> rgb(RefreshPixels);
    for (auto _ : state) {
        RefreshToRgb(refresh, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * RefreshPixels * 4);
}
BENCHMARK(BM_RefreshToRgb)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The show thread's share: one copy of Screen, the DAC and the scan-line value.
void BM_SampleRefresh(benchmark::State& state) {
    for (int i = 0; i < 64000; ++i) Screen[i] = static_cast<uint8_t>(i * 31);
    Refresh sample{};
    for (auto _ : state) {
        SampleRefresh(sample);
        benchmark::DoNotOptimize(&sample);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sizeof(Refresh)));
}
BENCHMARK(BM_SampleRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
