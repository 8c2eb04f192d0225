// Opening the show's module in libopenmpt (see module_open.h).
#include "music/module_open.h"

#include <cmath>
#include <map>
#include <streambuf>
#include <string>

namespace {

struct DiscardBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

// libopenmpt mixes a whole number of samples per tick, dropping the fraction: at
// tempo 133 a tick is 2.5 / 133 s = 828.95 samples, mixed as 828, so the music
// would run 0.11 % fast (0.15 s early by the finale). A tempo factor that makes the
// mixer's tick the nearest whole number instead (829) keeps every position within
// 0.01 % of the module's own timing. The module never changes its tempo.
void KeepTickLength(openmpt::module& module) {
    const double exact = MixingRate * 2.5 / module.get_current_tempo();
    module.ctl_set_floatingpoint("play.tempo_factor", exact / (std::round(exact) + 0.5));
}

}  // namespace

std::unique_ptr<openmpt::module> OpenModule(const std::vector<char>& bytes, ModuleUse use, std::ostream& log) {
    // Set at load: changing how a loaded module mixes makes libopenmpt build its
    // resampler tables again (some 3 ms), and without samples nothing is resampled.
    static const std::map<std::string, std::string> heard, countedOnly{{"load.skip_samples", "1"}};
    auto module = std::make_unique<openmpt::module>(bytes, log, use == ModuleUse::CountedOnly ? countedOnly : heard);
    module->set_repeat_count(-1);          // the song never stops at its end
    module->ctl_set_integer("dither", 0);  // identical bytes on every run
    KeepTickLength(*module);
    return module;
}

void RenderDiscarded(openmpt::module& module, uint32_t rate, uint32_t chunkFrames, uint32_t frames, int16_t* scratch) {
    while (frames > 0) {
        const uint32_t n = frames < chunkFrames ? frames : chunkFrames;
        module.read_interleaved_stereo(rate, n, scratch);
        frames -= n;
    }
}

std::ostream& DiscardedLog() {
    static DiscardBuffer buffer;
    static std::ostream log(&buffer);
    return log;
}
