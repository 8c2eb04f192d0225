// The cost of presenting one refresh: sampling the display model on the show's
// thread, turning the sample into the 320x400 picture (the conversion the window
// thread runs for every new refresh it shows), and stretching a wholly changed
// picture into a window's image of each size the CPU figures are measured at.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/changed_picture.h"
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

// Window thread: a refresh taken into the picture only (the compare and
// conversion, the same at every window size): 0, every pixel changed; 1, a
// credit page's wave panel (columns 230..310 of rows 20..169).
void BM_TakeChangedRefresh(benchmark::State& state) {
    auto picture = std::make_unique<ChangedPicture>();
    ResetPicture(*picture);
    Refresh refreshes[2] = {BusyRefresh(1), BusyRefresh(1)};
    for (int i = 0; i < 64000; ++i) {
        const bool inPanel = i / 320 >= 20 && i / 320 < 170 && i % 320 >= 230 && i % 320 < 311;
        if (state.range(0) == 0 || inPanel) refreshes[1].screen[i] = static_cast<uint8_t>(refreshes[1].screen[i] ^ 0x55);
    }
    int n = 0;
    for (auto _ : state) {
        TakeRefresh(*picture, refreshes[n ^= 1]);
        ForgetChanges(*picture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TakeChangedRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Window thread: a refresh that changes every pixel, taken and drawn into the image.
void BM_DrawChangedPicture(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    auto picture = std::make_unique<ChangedPicture>();
    ResetPicture(*picture);
    Refresh refreshes[2] = {BusyRefresh(1), BusyRefresh(1)};
    for (uint8_t& pixel : refreshes[1].screen) pixel = static_cast<uint8_t>(pixel ^ 0x55);
    DrawPicture(*picture, true, frame.data(), width, width, height);
    int n = 0;
    for (auto _ : state) {
        TakeRefresh(*picture, refreshes[n ^= 1]);
        DrawPicture(*picture, false, frame.data(), width, width, height);
        ForgetChanges(*picture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawChangedPicture)
    ->Args({640, 400})
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
