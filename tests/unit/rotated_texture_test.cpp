// The turning emblem: which texel each corner samples, the square it writes,
// and the transparent colour 0.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "effects/rotated_texture.h"
#include "state/globals.h"
#include "video/frame.h"
#include "video/sine_tables.h"

namespace {

// Turns a 128 by 128 texture into a square of the same size at chosen angles and compares the
// pixels written with the expected ones. The two global work buffers carry the data: a test fills
// SourceBuffer with texels and BackBuffer with a background, calls DrawRotatedTexture and reads
// BackBuffer. The fixture fills them once per test, so a loop over cases has to clear them again
// itself.
constexpr uint16_t EmblemOffset = 11616;  // x 96, y 36
// No test plants this value in the texture, so a pixel that still reads 147 was not written.
constexpr uint8_t Backdrop = 147;

// The buffers are reached through pointers, so ObtainWorkBuffers has to come before the memsets.
// Each test starts with a texture of zeros, which is wholly transparent.
class RotatedTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObtainWorkBuffers();
        BuildSineTables();
        std::memset(SourceBuffer, 0, 65536);
        std::memset(BackBuffer, Backdrop, 65536);
    }
};

// Only the whole index wraps, not u or v alone: (64, 128) gives 16448, which comes back to 64. The
// sum must not be negative, because % would keep the sign and index before the buffer.
uint8_t& Texel(int u, int v) { return SourceBuffer[(128 * v + u) % 16384]; }
uint8_t Output(int n, int r) { return BackBuffer[EmblemOffset + 320 * r + n]; }

TEST_F(RotatedTextureTest, CornersSampleTheirTexels) {
    struct Corner {
        int u, v;
    };
    const struct {
        uint16_t angle;
        Corner corner[4];  // output pixels (0, 0), (127, 0), (0, 127), (127, 127)
    } cases[] = {
        // (128, 63) runs on to index 8192, texel (0, 64).
        {0, {{64, 126}, {128, 63}, {1, 64}, {65, 1}}},
        {100, {{122, 85}, {85, 4}, {42, 124}, {5, 43}}},
    };
    const int pixel[4][2] = {{0, 0}, {127, 0}, {0, 127}, {127, 127}};
    for (const auto& c : cases) {
        std::memset(SourceBuffer, 0, 16384);
        // The four marks differ, so a failing pixel shows which corner's texel it took instead, or
        // 147 if it took an empty one.
        for (int k = 0; k < 4; ++k) Texel(c.corner[k].u, c.corner[k].v) = static_cast<uint8_t>(10 + k);
        std::memset(BackBuffer, Backdrop, 65536);
        DrawRotatedTexture(c.angle, EmblemOffset);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Output(pixel[k][0], pixel[k][1]), 10 + k) << "angle " << c.angle << " corner " << k;
    }
    // Checks the helper, not the drawing: with u wrapped by itself, (128, 63) would land on index
    // 8064 and the angle 0 case would mark another texel.
    EXPECT_EQ(&Texel(128, 63), &SourceBuffer[8192]);
}

TEST_F(RotatedTextureTest, CarryAndWrapRulesDecideSinglePixels) {
    // Pixels whose texel moves if one carry rule of the accumulator walk is dropped
    // or the texture index is not taken modulo 16,384.
    const struct {
        uint16_t angle;
        int n, r, u, v;
        const char* rule;
    } cases[] = {
        {2, 0, 0, 66, 126, "the stepU build's last carry (1) goes into row 0"},
        {474, 0, 82, 17, 64, "last carry 0 into row 0, carry 1 into every later row"},
        {38, 2, 0, 92, 118, "the stepV build starts with the borrow of C1 - C0"},
        {152, 36, 0, 102, 33, "the stepU build starts with the borrow of S1 - S0"},
        {126, 0, 0, 127, 65, "each step feeds its half bit into the next"},
        {128, 0, 127, 64, 128, "v = 128 on the rim wraps to the top row, texel (64, 0)"},
        {0, 0, 62, 33, 95, "the carry out of the accU step goes into the accV step"},
    };
    for (const auto& c : cases) {
        std::memset(SourceBuffer, 0, 16384);
        // No other texel is set, so the pixel reads 42 only if exactly this one is sampled; a
        // neighbour would leave the backdrop.
        Texel(c.u, c.v) = 42;
        std::memset(BackBuffer, Backdrop, 65536);
        DrawRotatedTexture(c.angle, EmblemOffset);
        EXPECT_EQ(Output(c.n, c.r), 42) << "angle " << c.angle << ": " << c.rule;
    }
}

TEST_F(RotatedTextureTest, WritesEveryPixelOfTheSquareAndNothingElse) {
    std::mt19937 random(36);
    for (int i = 0; i < 65536; ++i) BackBuffer[i] = static_cast<uint8_t>(random());
    std::memset(SourceBuffer, 0, 65536);
    std::memset(SourceBuffer, 255, 16384);  // no transparent texel
    const std::vector<uint8_t> before(BackBuffer, BackBuffer + 65536);
    for (uint16_t angle : {0, 2, 100, 256, 374, 510}) {
        DrawRotatedTexture(angle, EmblemOffset);
        for (int offset = 0; offset < 65536; ++offset) {
            const int x = offset % 320, y = offset / 320;
            // The square is 128 pixels a side: its last column is 96 + 127 = 223, its last row 36
            // + 127 = 163.
            const bool inside = x >= 96 && x <= 223 && y >= 36 && y <= 163;
            ASSERT_EQ(BackBuffer[offset], inside ? 255 : before[offset]) << "angle " << angle << " at " << x << "," << y;
        }
    }
}

TEST_F(RotatedTextureTest, TransparentTexelsLeaveThePictureBehind) {
    std::mt19937 random(96);
    for (int i = 0; i < 65536; ++i) BackBuffer[i] = static_cast<uint8_t>(random());
    const std::vector<uint8_t> before(BackBuffer, BackBuffer + 65536);
    for (uint16_t angle : {0, 100, 300, 510}) {
        DrawRotatedTexture(angle, EmblemOffset);
        EXPECT_EQ(0, std::memcmp(before.data(), BackBuffer, 65536)) << "angle " << angle;
    }
    // Only the texture at offsets 0..16383 is read: anything above it stays unseen.
    std::memset(SourceBuffer + 16384, 99, 65536 - 16384);
    DrawRotatedTexture(200, EmblemOffset);
    EXPECT_EQ(0, std::memcmp(before.data(), BackBuffer, 65536));
}

TEST_F(RotatedTextureTest, SharedCountersAreLeftAlone) {
    std::memset(SourceBuffer, 5, 16384);
    // Five different values, so a counter that is overwritten or mixed up with another shows.
    LoopI = 1, LoopJ = 2, LoopK = 3, LoopL = 4, LoopM = 5;
    DrawRotatedTexture(250, EmblemOffset);
    EXPECT_EQ(LoopI, 1);
    EXPECT_EQ(LoopJ, 2);
    EXPECT_EQ(LoopK, 3);
    EXPECT_EQ(LoopL, 4);
    EXPECT_EQ(LoopM, 5);
}

}  // namespace
