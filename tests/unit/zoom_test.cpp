// The zoom-in picture: the composition of emblem piece and mascot, the zoom's
// scale run, its block sizes and the 1:1 frame.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "effects/zoom.h"
#include "video/display.h"
#include "video/frame.h"

namespace {

class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObtainWorkBuffers();
        std::memset(SourceBuffer, 0, 65536);
        std::memset(Screen, 0xAB, sizeof Screen);
    }
};

// BackBuffer noise of 1..255 over the whole buffer.
void FillNoise(uint8_t* buffer, unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 65536; ++i) buffer[i] = static_cast<uint8_t>(1 + random() % 255);
}

TEST_F(ZoomTest, ComposeMascotCopiesTheFlippedEmblemPieceAndTheMascot) {
    std::mt19937 random(240);
    for (int i = 0; i < 65536; ++i) SourceBuffer[i] = static_cast<uint8_t>(1 + random() % 200);
    std::memset(BackBuffer, 0xEE, 65536);  // a value no source byte has
    ComposeMascot();
    int written = 0;
    for (int i = 0; i < 65536; ++i) written += BackBuffer[i] != 0xEE;
    EXPECT_EQ(written, 77 * 86 + 145 * 75);
    EXPECT_EQ(written, 17497);
    auto texture = [](int u, int v) { return SourceBuffer[128 * v + u]; };
    for (int y = 0; y <= 76; ++y)
        for (int x = 0; x <= 85; ++x)
            ASSERT_EQ(BackBuffer[320 * y + x], texture(20 + x, 102 - y)) << x << "," << y;
    EXPECT_EQ(BackBuffer[0], SourceBuffer[13076]);           // texture row 102, column 20
    EXPECT_EQ(BackBuffer[320 * 76 + 85], texture(105, 26));  // bottom row is texture row 26
    for (int y = 0; y <= 144; ++y)
        for (int x = 0; x < 75; ++x)
            ASSERT_EQ(BackBuffer[320 * (50 + y) + 240 + x], SourceBuffer[18000 + 75 * y + x]) << x << "," << y;
    EXPECT_EQ(BackBuffer[320 * 195 + 240], 0xEE);  // the mascot's blank last row stays out
    EXPECT_EQ(BackBuffer[320 * 77], 0xEE);
    EXPECT_EQ(BackBuffer[86], 0xEE);
}

TEST_F(ZoomTest, TheZoomRunsEightyFramesFrom1600To129) {
    FillNoise(BackBuffer, 1);
    std::vector<int> scales;
    uint16_t scale = 1600;
    while (static_cast<int16_t>(scale) > 128) {
        scales.push_back(scale);
        ZoomPicture(static_cast<int16_t>(scale), BackBuffer);
        scale = static_cast<uint16_t>(scale - ((scale >> 5) | 1));
    }
    ASSERT_EQ(scales.size(), 80u);
    EXPECT_EQ(std::vector<int>(scales.begin(), scales.begin() + 5), (std::vector<int>{1600, 1549, 1500, 1453, 1408}));
    EXPECT_EQ(std::vector<int>(scales.end() - 4, scales.end()), (std::vector<int>{144, 139, 134, 129}));
    EXPECT_EQ(scale, 124);
    // The last frame, scale 129: column 320 * 128 div 129 = 317, row 199 -> 197.
    EXPECT_EQ(ZoomTable[320], 317);
    EXPECT_EQ(Screen[320 * 199 + 319], BackBuffer[320 * 197 + 316]);
}

TEST_F(ZoomTest, Scale128ReproducesRows1To199AndShowsTheUnwrittenRow0) {
    FillNoise(BackBuffer, 2);
    std::memset(SourceBuffer, 77, 320);  // row 0 of the frame is never drawn
    ZoomPicture(128, BackBuffer);
    for (int i = 0; i < 320; ++i) ASSERT_EQ(Screen[i], 77) << i;
    EXPECT_EQ(0, std::memcmp(Screen + 320, BackBuffer + 320, 63680));
    EXPECT_EQ(0, std::memcmp(SourceBuffer + 320, BackBuffer + 320, 63680));
    for (int i = 64000; i < 65536; ++i) ASSERT_EQ(Screen[i], 0xAB) << i;  // only the picture is copied
    for (int c = 1; c <= 320; ++c) ASSERT_EQ(ZoomTable[c], c);
}

TEST_F(ZoomTest, Scale1600EnlargesEachSourcePixelToAboutTwelveOutputPixels) {
    // Columns: source column c holds c + 1 in every row.
    for (int i = 0; i < 65536; ++i) BackBuffer[i] = static_cast<uint8_t>(i % 320 + 1);
    ZoomPicture(1600, BackBuffer);
    const struct {
        int from, to, source;  // output columns (or rows) from..to show source column (or row)
    } columns[] = {{0, 12, 0}, {13, 24, 1}, {25, 37, 2}, {313, 319, 25}},
      rows[] = {{1, 12, 0}, {13, 24, 1}, {25, 37, 2}, {188, 199, 15}};
    for (const auto& c : columns)
        for (int x = c.from; x <= c.to; ++x) EXPECT_EQ(Screen[320 * 100 + x], c.source + 1) << "column " << x;
    // Rows: source row r holds r + 1 in every column.
    for (int i = 0; i < 65536; ++i) BackBuffer[i] = static_cast<uint8_t>(i / 320 + 1);
    ZoomPicture(1600, BackBuffer);
    for (const auto& r : rows)
        for (int i = r.from; i <= r.to; ++i) EXPECT_EQ(Screen[320 * i + 200], r.source + 1) << "row " << i;
}

TEST_F(ZoomTest, EntryZeroOfTheTableIsNeverWritten) {
    FillNoise(BackBuffer, 3);
    EXPECT_EQ(ZoomTable[0], 0);
    ZoomTable[0] = 5;  // so a write would show
    ZoomPicture(300, BackBuffer);
    EXPECT_EQ(ZoomTable[0], 5);
    EXPECT_EQ(Screen[320 * 10], BackBuffer[320 * (10 * 128 / 300) + 5]);  // column 0 reads entry 0
    ZoomTable[0] = 0;
    ZoomPicture(300, BackBuffer);
    EXPECT_EQ(Screen[320 * 10], BackBuffer[320 * 4]);
}

}  // namespace
