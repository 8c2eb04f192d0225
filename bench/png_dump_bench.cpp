// The cost of one picture the headless renderer dumps (320x400 RGB), at the fast
// level it uses and at the smallest level the committed files keep, for four real
// refreshes of the show: the emblem, the title picture, a credit page, the finale.
// Each reports the file size as the counter "bytes".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tools/png_io.h"
#include "video/display.h"

namespace {

const uint64_t kRefreshes[] = {140, 1400, 5000, 9000};

// The chosen refreshes as 320x400 pictures, from one headless run of the show in
// a scratch directory (it writes and removes its module copy there).
const std::map<uint64_t, std::vector<uint32_t>>& Pictures() {
    static const std::map<uint64_t, std::vector<uint32_t>> pictures = [] {
        std::map<uint64_t, std::vector<uint32_t>> made;
        char pattern[] = "/tmp/quillmoor-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(pattern);
        HeadlessReset();
        HeadlessSetRefreshObserver([&](uint64_t number, const Refresh& refresh) {
            for (uint64_t wanted : kRefreshes) {
                if (number != wanted) continue;
                std::vector<uint32_t>& rgb = made[number];
                rgb.resize(RefreshPixels);
                RefreshToRgb(refresh, rgb.data());
            }
        });
        HeadlessRunShow();
        HeadlessReset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(pattern);
        return made;
    }();
    return pictures;
}

void BM_DumpPicture(benchmark::State& state) {
    const PngCompression compression = state.range(0) ? PngCompression::Fastest : PngCompression::Smallest;
    const std::vector<uint32_t>& rgb = Pictures().at(static_cast<uint64_t>(state.range(1)));
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quillmoor-bench-" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    for (auto _ : state)
        if (!WriteRgbPng(path, RefreshWidth, RefreshLines, rgb.data(), compression, &error)) state.SkipWithError(error.c_str());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_DumpPicture)
    ->ArgNames({"fast", "refresh"})
    ->ArgsProduct({{1, 0}, {140, 1400, 5000, 9000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
