// How long a viewer waits for the picture after a seek on the headless platform:
// from the control to the target refresh sampled, the show resumed at the timeline
// step before the target and replayed from there on the virtual clock with its
// music rendered, and the run left released (the checkpoints are kept by a hidden
// run before the first scripted run, outside the time measured). One
// benchmark per target (the beginning, across the show, the last second, a step
// back in the last second), and one over the whole table with the median and the
// worst as counters "median_ms" and "worst_ms".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/viewer_script.h"

namespace {

using Clock = std::chrono::steady_clock;

// A scratch directory for the runs' module copy, for the whole process.
void EnterScratchDirectory() {
    static const bool entered = [] {
        char pattern[] = "/tmp/quillmoor-seek-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        std::filesystem::current_path(pattern);
        static const std::filesystem::path made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        return true;
    }();
    (void)entered;
}

const SceneTable& Scenes() {
    static const SceneTable table = [] {
        EnterScratchDirectory();
        HeadlessReset();
        return HeadlessSceneTable();
    }();
    return table;
}

// Targets as a share of the show in thousandths; 1000 is the last second (35
// refreshes before the end) and -1 a step back there.
const int64_t kTargets[] = {0, 100, 250, 500, 750, 900, 1000, -1};

// Seconds from the control to the target's picture: the control comes once the
// viewer's refresh `timed` is shown and the target is the next one shown.
double SeekSeconds(int64_t target) {
    const uint64_t last = Scenes().lastRefresh;
    const uint64_t lastSecond = last - 35;
    std::vector<ScriptedControl> controls;
    uint64_t timed = 0;
    if (target >= 0) {
        const uint64_t refresh = target >= 1000 ? lastSecond : last * static_cast<uint64_t>(target) / 1000;
        controls = {{0, ViewerControl::SeekTo, refresh}, {1, ViewerControl::PauseResume, 0}, {2, ViewerControl::Escape, 0}};
    } else {
        controls = {{0, ViewerControl::SeekTo, lastSecond},
                    {1, ViewerControl::PauseResume, 0},
                    {2, ViewerControl::StepBack, 0},
                    {3, ViewerControl::Escape, 0}};
        timed = 2;
    }
    Clock::time_point controlAt, pictureAt;
    HeadlessReset();
    // The desktop's music is rendered as on the headless program with --wav.
    HeadlessSetAudioObserver([](const int16_t*, uint32_t) {});
    HeadlessSetControlScript(controls, Scenes(), [&](uint64_t index, uint64_t, const Refresh&) {
        if (index == timed) controlAt = Clock::now();
        if (index == timed + 1) pictureAt = Clock::now();
    });
    HeadlessRunShow();
    HeadlessReset();
    return std::chrono::duration<double>(pictureAt - controlAt).count();
}

void BM_Seek(benchmark::State& state) {
    Scenes();
    for (auto _ : state) state.SetIterationTime(SeekSeconds(state.range(0)));
}
BENCHMARK(BM_Seek)->ArgName("thousandths")->Arg(0)->Arg(100)->Arg(250)->Arg(500)->Arg(750)->Arg(900)->Arg(1000)->Arg(-1)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SeekTable(benchmark::State& state) {
    Scenes();
    std::vector<double> times;
    for (auto _ : state) {
        double total = 0;
        for (int64_t target : kTargets) {
            const double seconds = SeekSeconds(target);
            times.push_back(seconds);
            total += seconds;
        }
        state.SetIterationTime(total);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000;
    state.counters["worst_ms"] = times.back() * 1000;
}
BENCHMARK(BM_SeekTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
