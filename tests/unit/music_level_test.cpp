// The music's level through the whole show: every sample the show plays is the
// module as libopenmpt renders it at full volume, scaled as the player scales it
// (sample * volume / 64, truncated) by one of the show's volume steps: 64 until
// the closing fade, then never rising. Compared chunk by chunk with a rendering of
// the test's own, read in the player's pieces (each block the output asked for, in
// chunks of at most 64 frames: libopenmpt's last bit depends on where a read
// ends), so a level wrong for the whole show (or for a stretch of it) shows as the
// first chunk that no step explains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "music/module_open.h"
#include "platform/headless/headless.h"
#include "tests/show/show_run.h"

namespace {

constexpr uint32_t ChunkFrames = 64;

std::vector<char> ShowModule() {
    std::ifstream file(QUILLMOOR_SOURCE_DIR "/assets/quillmoor.s3m", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The volume step (0..64) that turns the full-volume chunk into the played one, at
// most `highest`; -1 when none does.
int StepOf(const int16_t* full, const int16_t* played, size_t samples, int highest) {
    for (int volume = highest; volume >= 0; --volume) {
        bool all = true;
        for (size_t i = 0; i < samples && all; ++i) all = played[i] == static_cast<int16_t>(full[i] * volume / 64);
        if (all) return volume;
    }
    return -1;
}

TEST(MusicLevel, EverySampleIsTheModuleAtTheShowsVolumeSteps) {
    TempDirectory dir;
    HeadlessReset();
    std::vector<int16_t> played;
    std::vector<uint32_t> blocks;
    HeadlessSetAudioObserver([&](const int16_t* s, uint32_t frames) {
        played.insert(played.end(), s, s + 2 * frames);
        blocks.push_back(frames);
    });
    const ShowRecord show = RunShow();
    HeadlessReset();
    ASSERT_EQ(show.result.exitStatus, 0);
    ASSERT_FALSE(show.scenes.empty());
    ASSERT_EQ(show.scenes.back().name, "ClosingFadeScene");
    const uint64_t fadeFrame = show.scenes.back().timeNs * MixingRate / 1000000000u;
    ASSERT_GT(played.size() / 2, fadeFrame);

    const std::vector<char> bytes = ShowModule();
    ASSERT_FALSE(bytes.empty());
    const auto module = OpenModule(bytes, ModuleUse::Heard, DiscardedLog());
    std::vector<int16_t> full(2 * ChunkFrames);
    int volume = 64;
    int nonSilent = 0;
    uint64_t frame = 0;
    for (const uint32_t block : blocks) {
        for (uint32_t done = 0; done < block;) {
            const uint32_t n = std::min(ChunkFrames, block - done);
            module->read_interleaved_stereo(MixingRate, n, full.data());
            const int16_t* chunk = played.data() + 2 * frame;
            const int step = StepOf(full.data(), chunk, 2 * n, volume);
            ASSERT_GE(step, 0) << "frame " << frame << ": no volume step of at most " << volume
                               << " gives the played samples (first played " << chunk[0] << ", full " << full[0] << ")";
            bool silent = true;
            for (uint32_t i = 0; i < 2 * n; ++i) silent = silent && full[i] == 0;
            if (!silent) {  // any step explains silence
                ++nonSilent;
                if (frame + n <= fadeFrame) {
                    ASSERT_EQ(step, 64) << "frame " << frame << ", before the closing fade";
                }
                volume = step;
            }
            frame += n;
            done += n;
        }
    }
    EXPECT_GT(nonSilent, 1000);
    EXPECT_LT(volume, 64) << "the closing fade never lowered the music";
}

}  // namespace
