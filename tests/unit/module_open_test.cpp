// The show's module opened for music that is only counted (the silent device,
// without samples) reaches every order and row at the same frame as the module
// opened to be heard, through the whole song and into its repeat.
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

// The position after each 64-frame chunk, as the player stamps it, for `seconds`.
std::vector<Position> PositionsOf(openmpt::module& module, double seconds) {
    std::vector<Position> positions;
    int16_t scratch[64 * 2];
    for (uint64_t frames = 0; frames < static_cast<uint64_t>(seconds * MixingRate); frames += 64) {
        module.read_interleaved_stereo(MixingRate, 64, scratch);
        positions.push_back({module.get_current_order(), module.get_current_row(), module.get_current_pattern()});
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
    const auto heard = OpenModule(bytes, ModuleUse::Heard, log);
    const auto counted = OpenModule(bytes, ModuleUse::CountedOnly, log);
    const double seconds = heard->get_duration_seconds() + 20;  // the whole song and the start of its repeat
    ASSERT_GT(seconds, 134.6);
    const std::vector<Position> a = PositionsOf(*heard, seconds), b = PositionsOf(*counted, seconds);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(a[i] == b[i]) << "chunk " << i;
    const auto repeat = std::adjacent_find(a.begin(), a.end(), [](const Position& x, const Position& y) { return y.order < x.order; });
    EXPECT_NE(repeat, a.end());  // the song went back to its start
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
