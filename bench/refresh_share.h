// Runs one frame of an effect per benchmark iteration and reports its mean time
// as the counter "refresh_pct": a percentage of the 14.268 ms refresh period.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>

#include "state/refresh_clock.h"

constexpr double RefreshSeconds = static_cast<double>(TicksPerRefresh) / static_cast<double>(DotClockHz);

template <class Frame>
void RunFrames(benchmark::State& state, Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["refresh_pct"] = 100.0 * seconds / static_cast<double>(state.iterations()) / RefreshSeconds;
}
