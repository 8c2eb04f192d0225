// The title reveal: white palette, the title line over the third word, the
// fade's levels, the frames it takes and the mascot wave it draws on Screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects/font_text.h"
#include "effects/title_reveal.h"
#include "platform/headless/headless.h"
#include "fake_player.h"
#include "state/globals.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

// --- a scripted player that also notes the state each frame ends with --------

// Query q (from 1) reports position positions[q - 1]; past the end the last repeats.
std::vector<uint16_t> Positions;
struct FrameEnd {
    uint8_t dacRed0;  // DAC red of entry 0, whose picture red is 0: shows the white level
    uint16_t loopM;
};
std::vector<FrameEnd> Frames;

uint16_t ScriptedRead(PlayerInfoRecord* info) {
    Frames.push_back({DacTable[0], LoopM});
    info->position = Positions[std::min(Frames.size(), Positions.size()) - 1];
    info->row = 0;
    return 0;
}

constexpr uint8_t Background = 200;

class TitleRevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        ObtainWorkBuffers();
        BuildWaveTable();
        for (int k = 0; k < 768; ++k) PicturePalette[k] = static_cast<uint8_t>(k % 31);  // all below 32
        std::memcpy(WorkPalette, PicturePalette, 768);
        std::memcpy(DacTable, PicturePalette, 768);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 320; ++x) FontStrip[320 * y + x] = (x % 10 == 9) ? 0 : static_cast<uint8_t>(1 + x / 10);
        std::memset(Screen, Background, sizeof Screen);
        std::mt19937 random(8);
        for (int i = 0; i < 64000; ++i) BackBuffer[i] = static_cast<uint8_t>(1 + random() % 255);
        std::memset(BackBuffer + 64000, 0, 1536);  // the tail as the buffer clear left it
        Frames.clear();
        Positions = {8};
        WaitRetrace();  // off the pulse of time 0: from here every wait is one refresh
    }
    void TearDown() override {
        HeadlessReset();
    }

    FakePlayer player_{ScriptedRead};
};

// Positions for a scene whose query n first shows position 8 (or later).
std::vector<uint16_t> Position8AtQuery(size_t n, uint16_t last = 8) {
    std::vector<uint16_t> positions(n - 1, 7);
    positions.push_back(last);
    return positions;
}

TEST_F(TitleRevealTest, RunsAtLeast33FramesThenUntilPosition8) {
    const struct {
        std::vector<uint16_t> positions;
        size_t frames;
        uint16_t loopM;
    } runs[] = {
        {{8}, 33, 33},                       // position 8 already on entry
        {Position8AtQuery(34), 34, 34},
        {Position8AtQuery(45, 9), 45, 40},   // LoopM has settled at 40
    };
    for (const auto& run : runs) {
        Frames.clear();
        Positions = run.positions;
        const uint64_t start = HeadlessRefreshCount();
        TitleRevealScene();
        EXPECT_EQ(Frames.size(), run.frames);
        // Frames 1..32 wait in the fade and before the wave, later frames only before the wave.
        EXPECT_EQ(HeadlessRefreshCount() - start, 32u + run.frames);
        EXPECT_EQ(LoopM, run.loopM);
        EXPECT_EQ(LoopI, (8 * run.frames) % 256);
    }
}

TEST_F(TitleRevealTest, FadesFromWhiteByOneLevelPerFrameEndingOnLevel1) {
    std::vector<uint8_t> firstRefreshDac;
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& r) {
        if (firstRefreshDac.empty()) firstRefreshDac.assign(r.dac, r.dac + 768);
    });
    Positions = std::vector<uint16_t>(39, 0);
    Positions.push_back(8);
    TitleRevealScene();
    ASSERT_EQ(Frames.size(), 40u);
    // The whole DAC is white before the first wait.
    EXPECT_TRUE(std::all_of(firstRefreshDac.begin(), firstRefreshDac.end(), [](uint8_t c) { return c == 63; }));
    for (size_t n = 1; n <= Frames.size(); ++n) {
        const uint16_t level = n <= 32 ? static_cast<uint16_t>(33 - n) : 1;
        EXPECT_EQ(Frames[n - 1].dacRed0, WhiteBlend(0, level)) << "frame " << n;
        EXPECT_EQ(Frames[n - 1].loopM, n) << "frame " << n;
    }
    for (int k = 0; k < 768; ++k) ASSERT_EQ(DacTable[k], WhiteBlend(PicturePalette[k], 1)) << k;
    EXPECT_EQ(DacTable[3], PicturePalette[3] + 1);  // never level 0
}

TEST_F(TitleRevealTest, TitleLineReplacesLetterCellsOnlyAndIsNotEscapable) {
    // Row 130 as the third word left it: every cell some earlier colour.
    for (int y = 130; y < 139; ++y)
        for (int x = 0; x < 220; ++x) Screen[320 * y + x] = 150;
    HeadlessSetScanCode(1);  // Escape held down throughout
    EXPECT_NO_THROW(TitleRevealScene());
    const char* line = "ALWAYS_CURIOUS_AS_US";
    for (int k = 1; k <= 20; ++k) {
        const uint16_t cell = static_cast<uint16_t>(41600 + 10 * k);
        const char c = line[k - 1];
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; ++x) {
                const uint8_t expected = c == '_' ? 150 : FontStrip[320 * y + 10 * (c - 'A') + x];
                ASSERT_EQ(Screen[cell + 320 * y + x], expected) << "cell " << k << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(Screen[41600], 150);  // the cell at the offset itself stays
    EXPECT_EQ(std::string(TextLine.cells + 1, 20), line);
}

TEST_F(TitleRevealTest, WaveShowsTheMascotRipplingWithASettlingRowStep) {
    // Screen (239 + l, 42 + j) of the last frame shows BackBuffer
    // (235 + SinTable[K] + l, 42 + j + SinTable[(2l + K) mod 256]).
    struct Sample {
        int l, j, x, y;
    };
    const struct {
        size_t frames;
        std::vector<Sample> samples;
    } cases[] = {
        // Frame 33: phase 8, row step 13, so K = 8 + 13 (j + 1) mod 256.
        {33, {{0, 0, 241, 48},        // K 21: wave 6, 6
              {0, 1, 242, 50},        // K 34: wave 7, 7
              {0, 8, 238, 53},        // K 125, the last 3 of its run
              {0, 31, 238, 76},       // K 168, the first 3 of its run
              {21, 153, 260, 199},    // K 218, index 4: wave 4, 4
              {22, 153, 261, 200},    // index 6: wave 5, row 200 from the cleared tail
              {80, 153, 319, 198}}},  // index 122: wave 3
        // Frame 45: phase 104, row step 6, so K = 104 + 6 (j + 1) mod 256.
        {45, {{0, 0, 238, 45},        // K 110: wave 3, 3
              {80, 0, 318, 47},       // index 14: wave 5
              {0, 5, 237, 49},        // K 140: wave 2, 2
              {0, 27, 241, 75},       // K 16, the first 6 of its run
              {0, 153, 239, 199},     // K 4: wave 4, 4
              {80, 153, 319, 197}}},  // index 164: wave 2
    };
    for (const auto& c : cases) {
        Frames.clear();
        Positions = Position8AtQuery(c.frames);
        TitleRevealScene();
        ASSERT_EQ(Frames.size(), c.frames);
        for (const Sample& s : c.samples)
            EXPECT_EQ(Screen[320 * (42 + s.j) + 239 + s.l], BackBuffer[320 * s.y + s.x])
                << "frame " << c.frames << " l " << s.l << " j " << s.j;
    }
    // The wave stays inside x 239..319, y 42..195.
    EXPECT_EQ(Screen[320 * 42 + 238], Background);
    EXPECT_EQ(Screen[320 * 41 + 239], Background);
    EXPECT_EQ(Screen[320 * 196 + 239], Background);
}

}  // namespace
