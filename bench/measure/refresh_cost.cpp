// The show thread's work in each refresh of the whole show: runs the show on the
// headless platform with the silent device (as the window does when there is no
// sound output, or only SDL's dummy one: the show's thread then also renders the
// music) and reads the thread's processor time at every refresh. Prints the
// heaviest refresh, its share of the 14.268 ms refresh, and a few percentiles.
//
//   refresh-cost [RUNS] [--scenes]
//     RUNS      default 3; the heaviest refresh of each run, and their median
//     --scenes  then each scene of the last run: its refreshes, median and heaviest
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/refresh_clock.h"
#include "platform/headless/headless.h"

namespace {

uint64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

struct RefreshCost {
    uint64_t ns, number;
};

// Each scene of the run with the first refresh that carries its work.
struct SceneStart {
    std::string name;
    uint64_t refresh;
};
std::vector<SceneStart> Scenes;

// Processor time of each refresh of one whole show, heaviest first. The book-keeping
// here is kept out of the figures: the clock is read again after it.
std::vector<RefreshCost> OneRun() {
    std::vector<RefreshCost> costs;
    costs.reserve(12000);
    uint64_t previous = 0;
    HeadlessReset();
    HeadlessSetSoundOutput(false, 0);
    HeadlessSetRefreshObserver([&](uint64_t number, const Refresh&) {
        const uint64_t now = ThreadCpuNs();
        if (number > 0) costs.push_back({now - previous, number});
        previous = ThreadCpuNs();
    });
    const HeadlessRunResult run = HeadlessRunShow();
    HeadlessReset();
    Scenes.clear();
    for (const HeadlessSceneStart& scene : run.scenes) Scenes.push_back({scene.name, scene.refresh});
    std::sort(costs.begin(), costs.end(), [](const RefreshCost& a, const RefreshCost& b) { return a.ns > b.ns; });
    return costs;
}

double Us(uint64_t ns) { return static_cast<double>(ns) / 1000.0; }

// One line a scene: the refreshes from its start to the next scene's, their median
// and the heaviest. A scene that starts where the next one does has no line.
void PrintScenes(const std::vector<RefreshCost>& costs) {
    for (size_t i = 0; i < Scenes.size(); ++i) {
        const uint64_t from = Scenes[i].refresh;
        const uint64_t to = i + 1 < Scenes.size() ? Scenes[i + 1].refresh : UINT64_MAX;
        std::vector<RefreshCost> own;
        for (const RefreshCost& c : costs)
            if (c.number >= from && c.number < to) own.push_back(c);
        if (own.empty()) continue;
        std::sort(own.begin(), own.end(), [](const RefreshCost& a, const RefreshCost& b) { return a.ns > b.ns; });
        std::printf("scene %-18s from refresh %5llu: %5zu refreshes, median %6.1f us, heaviest %6.1f us (refresh %llu)\n",
                    Scenes[i].name.c_str(), static_cast<unsigned long long>(from), own.size(), Us(own[own.size() / 2].ns),
                    Us(own.front().ns), static_cast<unsigned long long>(own.front().number));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    bool scenes = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scenes") == 0)
            scenes = true;
        else if ((runs = std::atoi(argv[i])) < 1) {
            std::fprintf(stderr, "usage: refresh-cost [RUNS] [--scenes]\n");
            return 2;
        }
    }
    char dir[] = "/tmp/refresh-cost.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        std::perror("refresh-cost: temporary directory");
        return 1;
    }
    constexpr double RefreshUs = 1e6 * TicksPerRefresh / DotClockHz;
    std::vector<uint64_t> heaviest;
    std::vector<RefreshCost> costs;
    for (int r = 0; r < runs; ++r) {
        costs = OneRun();
        if (costs.empty()) return 1;
        const auto at = [&](double q) { return costs[static_cast<size_t>((1 - q) * static_cast<double>(costs.size() - 1))].ns; };
        std::printf("run %d: %zu refreshes, median %.1f us, 99th %.1f us, 99.9th %.1f us, heaviest %.1f us; the heaviest:",
                    r + 1, costs.size(), Us(at(0.5)), Us(at(0.99)), Us(at(0.999)), Us(costs.front().ns));
        for (size_t i = 0; i < 5 && i < costs.size(); ++i)
            std::printf(" %.1f us (refresh %llu)", Us(costs[i].ns), static_cast<unsigned long long>(costs[i].number));
        std::printf("\n");
        heaviest.push_back(costs.front().ns);
    }
    std::sort(heaviest.begin(), heaviest.end());
    const uint64_t median = heaviest[heaviest.size() / 2];
    std::printf("heaviest show-thread refresh (median of %d runs): %.1f us (%.2f %% of a refresh)\n", runs, Us(median),
                100.0 * Us(median) / RefreshUs);
    if (scenes) PrintScenes(costs);
    if (chdir("/") == 0) std::filesystem::remove_all(dir);
    return 0;
}
