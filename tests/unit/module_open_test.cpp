// The show's module opened for music that is only counted (the silent device and a
// seek's hidden replay, without samples) reaches every order and row at the same
// frame as the module opened to be heard, through the whole song and into its
// repeat, however the renders cut the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "music/module_open.h"

namespace {

struct Position {
    int order, row, pattern;
    bool operator==(const Position&) const = default;
};

// The position after each chunk, as the player stamps it, for `seconds`: renders
// of the lengths `renders` in turn, each cut into 64-frame chunks and a rest.
std::vector<Position> PositionsOf(openmpt::module& module, double seconds, const std::vector<uint32_t>& renders) {
    std::vector<Position> positions;
    int16_t scratch[64 * 2];
    uint64_t frames = 0;
    for (size_t r = 0; frames < static_cast<uint64_t>(seconds * MixingRate); ++r) {
        for (uint32_t left = renders[r % renders.size()]; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, 64);
            module.read_interleaved_stereo(MixingRate, n, scratch);
            positions.push_back({module.get_current_order(), module.get_current_row(), module.get_current_pattern()});
            left -= n;
            frames += n;
        }
    }
    return positions;
}

std::vector<char> ShowModule() {
    std::ifstream file(QUILLMOOR_SOURCE_DIR "/assets/quillmoor.s3m", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ModuleOpen, CountedMusicKeepsTheHeardMusicsPositions) {
    const std::vector<char> bytes = ShowModule();
    ASSERT_FALSE(bytes.empty());
    std::ostringstream log;
    const double seconds = OpenModule(bytes, ModuleUse::Heard, log)->get_duration_seconds() + 20;  // the whole song and the start of its repeat
    ASSERT_GT(seconds, 134.6);
    // Whole chunks; and renders of a refresh's music, a device's blocks and queries'
    // odd rests, as a replay's come.
    const std::vector<uint32_t> cuts[] = {{64}, {629, 1024, 17, 628, 1, 300}};
    for (const std::vector<uint32_t>& renders : cuts) {
        const auto heard = OpenModule(bytes, ModuleUse::Heard, log);
        const auto counted = OpenModule(bytes, ModuleUse::CountedOnly, log);
        const std::vector<Position> a = PositionsOf(*heard, seconds, renders), b = PositionsOf(*counted, seconds, renders);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(a[i] == b[i]) << "chunk " << i << ", renders of " << renders[0];
        const auto repeat = std::adjacent_find(a.begin(), a.end(), [](const Position& x, const Position& y) { return y.order < x.order; });
        EXPECT_NE(repeat, a.end());  // the song went back to its start
    }
}

TEST(ModuleOpen, OnlyTheCountedMusicIsSilent) {
    const std::vector<char> bytes = ShowModule();
    std::ostringstream log;
    const auto heard = OpenModule(bytes, ModuleUse::Heard, log);
    const auto counted = OpenModule(bytes, ModuleUse::CountedOnly, log);
    const auto loudest = [](openmpt::module& module) {
        std::vector<int16_t> samples(MixingRate * 2 * 4);  // the first four seconds
        module.read_interleaved_stereo(MixingRate, samples.size() / 2, samples.data());
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    };
    EXPECT_GT(loudest(*heard), 1000);
    EXPECT_EQ(loudest(*counted), 0);
}

}  // namespace
