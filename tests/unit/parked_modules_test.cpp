// Modules parked at a run's steps: whichever way a module taken was made (parked
// at its own step, or at an earlier one and rendered on in the same calls), it
// plays on exactly as a module rendered from the start in those calls.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "music/parked_modules.h"

namespace {

constexpr uint32_t Rate = 44100, Chunk = 64;

std::vector<char> ShowModule() {
    std::ifstream file(QUILLMOOR_SOURCE_DIR "/assets/quillmoor.s3m", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Render(openmpt::module& module, const std::vector<uint32_t>& renders, size_t from = 0) {
    int16_t scratch[Chunk * 2];
    for (size_t i = from; i < renders.size(); ++i)
        for (uint32_t frames = renders[i]; frames > 0;) {
            const uint32_t n = frames < Chunk ? frames : Chunk;
            module.read_interleaved_stereo(Rate, n, scratch);
            frames -= n;
        }
}

std::vector<int16_t> NextMusic(openmpt::module& module) {
    std::vector<int16_t> music(2 * 8192);
    module.read_interleaved_stereo(Rate, 8192, music.data());
    return music;
}

TEST(ParkedModules, EveryModuleTakenPlaysOnAsOneRenderedFromTheStart) {
    const std::vector<char> bytes = ShowModule();
    ASSERT_FALSE(bytes.empty());
    // Three steps of one run: each one's calls begin with the step before's (odd
    // lengths, as queries and a device's blocks cut the music).
    std::vector<std::vector<uint32_t>> steps(3);
    for (size_t i = 0; i < 600; ++i) steps[0].push_back(i % 3 == 0 ? 1024 : 629 + static_cast<uint32_t>(i % 7));
    steps[1] = steps[0];
    for (size_t i = 0; i < 400; ++i) steps[1].push_back(i % 2 == 0 ? 17 : 1024);
    steps[2] = steps[1];
    for (size_t i = 0; i < 300; ++i) steps[2].push_back(300);

    std::ostringstream log;
    for (const ModuleUse use : {ModuleUse::Heard, ModuleUse::CountedOnly}) {
        SCOPED_TRACE(use == ModuleUse::Heard ? "heard" : "counted");
        ParkedModules parked;
        parked.Reset(bytes, use, Rate, Chunk);
        for (size_t k = 0; k < steps.size(); ++k) parked.Park(k, steps[k]);
        // Five takes at the last step at once: two parked there, then whatever is
        // ready first (a replacement, or one from an earlier step to render on).
        for (const size_t slot : {size_t{2}, size_t{2}, size_t{2}, size_t{2}, size_t{2}, size_t{1}, size_t{0}}) {
            ParkedModule taken = parked.Take(slot);
            ASSERT_NE(taken.module, nullptr) << "slot " << slot;
            ASSERT_LE(taken.rendersDone, steps[slot].size());
            Render(*taken.module, steps[slot], taken.rendersDone);
            const auto fresh = OpenModule(bytes, use, log);
            Render(*fresh, steps[slot]);
            ASSERT_EQ(NextMusic(*taken.module), NextMusic(*fresh)) << "slot " << slot;
            ASSERT_EQ(taken.module->get_current_row(), fresh->get_current_row());
        }
        EXPECT_EQ(parked.Take(3).module, nullptr) << "nothing was parked there";
    }
}

}  // namespace
