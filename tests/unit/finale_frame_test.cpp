// Low-resolution finale frame: horizontal and vertical blends, row 0 over the hidden
// screen bytes, the area it writes and the frame it reads, the wait before drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/finale_frame.h"
#include "platform/headless/headless.h"
#include "video/display.h"
#include "video/frame.h"

namespace {

constexpr int FrameBytes = 4096;
constexpr int AreaLeft = 32, AreaRight = 287, AreaRows = 128;

bool InArea(int offset) {
    const int row = offset / 320, column = offset % 320;
    return offset < 64000 && row < AreaRows && column >= AreaLeft && column <= AreaRight;
}

class FinaleFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ObtainWorkBuffers(); }
    void SetUp() override {
        HeadlessReset();
        std::memset(Screen, 0, 65536);
        std::memset(SourceBuffer, 0, 65536);
    }
    static void FillFrame(uint16_t offset, uint8_t value) { std::memset(SourceBuffer + offset, value, FrameBytes); }
    static std::vector<uint8_t> Area() {
        std::vector<uint8_t> area;
        for (int offset = 0; offset < 64000; ++offset)
            if (InArea(offset)) area.push_back(Screen[offset]);
        return area;
    }
};

TEST_F(FinaleFrameTest, RowsBlendLeftAndUpward) {
    const struct {
        uint8_t frameByte;
        int row;
        std::vector<uint8_t> fromColumn32;
    } rows[] = {
        {0xE4, 0, {0, 0, 4, 8, 12, 16, 20, 24, 12, 0, 4, 8}},
        {0xE4, 1, {0, 0, 5, 10, 16, 22, 28, 34, 20, 6, 8, 10}},
        {0xFF, 0, {12, 24, 24, 24, 24, 24}},
        {0xFF, 1, {15, 30, 33, 36, 36, 36}},
        {0xFF, 2, {15, 31, 35, 40, 41, 42, 42}},
        {0xFF, 5, {15, 31, 36, 42, 43, 45, 45, 46}},
        {0xFF, 64, {15, 31, 36, 42, 43, 45, 45, 46}},
        {0xFF, 127, {15, 31, 36, 42, 43, 45, 45, 46}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "bytes " << std::hex << int(r.frameByte) << std::dec << ", row " << r.row);
        FillFrame(0, r.frameByte);
        DrawFinaleFrame(0);
        const uint8_t* row = Screen + 320 * r.row + AreaLeft;
        EXPECT_EQ(std::vector<uint8_t>(row, row + r.fromColumn32.size()), r.fromColumn32);
    }
}

TEST_F(FinaleFrameTest, NoByteExceeds47) {
    FillFrame(0, 0xFF);
    DrawFinaleFrame(0);
    const std::vector<uint8_t> full = Area();
    EXPECT_EQ(*std::max_element(full.begin(), full.end()), 47);

    // Any mix of levels stays within 0..47.
    uint32_t seed = 12345;
    for (int k = 0; k < FrameBytes; ++k) {
        seed = seed * 1103515245u + 12345u;
        SourceBuffer[k] = static_cast<uint8_t>(seed >> 24);
    }
    DrawFinaleFrame(0);
    const std::vector<uint8_t> mixed = Area();
    EXPECT_LE(*std::max_element(mixed.begin(), mixed.end()), 47);
}

TEST_F(FinaleFrameTest, ZeroFrameClearsTheAreaAndNothingElse) {
    std::memset(Screen, 0x55, 64000);   // the hidden bytes above 63,999 stay 0
    FillFrame(0, 0);
    DrawFinaleFrame(0);
    for (int offset = 0; offset < 65536; ++offset) {
        const uint8_t expected = InArea(offset) ? 0 : (offset < 64000 ? 0x55 : 0);
        ASSERT_EQ(Screen[offset], expected) << "row " << offset / 320 << " column " << offset % 320;
    }
}

TEST_F(FinaleFrameTest, RowZeroBlendsWithTheHiddenBytesAbove) {
    // Pair o of row 0 reads Screen (o - 320) mod 65,536: 65,248 for column 32,
    // 65,502 for column 286; the second byte of a pair above is never read.
    Screen[65248] = 32;
    Screen[65502] = 32;
    Screen[65247] = 200;
    Screen[65249] = 200;
    Screen[65503] = 200;
    DrawFinaleFrame(0);
    std::vector<uint8_t> expected(256, 0);
    expected[0] = 8;      // m = (0 + 16) >> 1
    expected[1] = 16;     // c = (0 + 32) >> 1
    expected[2] = 8;      // next pair: m = (16 + 0) >> 1
    expected[254] = 8;
    expected[255] = 16;
    EXPECT_EQ(std::vector<uint8_t>(Screen + AreaLeft, Screen + AreaLeft + 256), expected);
    EXPECT_EQ(Screen[65248], 32) << "read, never written";
}

TEST_F(FinaleFrameTest, EveryFrameStartsAfresh) {
    FillFrame(0, 0xE4);
    DrawFinaleFrame(0);
    const std::vector<uint8_t> once = Area();
    DrawFinaleFrame(0);
    EXPECT_EQ(Area(), once);
}

TEST_F(FinaleFrameTest, LastFrameReadsItsOwn4096Bytes) {
    FillFrame(0, 0xFF);
    DrawFinaleFrame(0);
    const std::vector<uint8_t> allThree = Area();

    // Frame 9 alone set: the same picture as a full frame at offset 0.
    std::memset(SourceBuffer, 0, 65536);
    FillFrame(36864, 0xFF);
    DrawFinaleFrame(36864);
    EXPECT_EQ(Area(), allThree);

    // Everything but frame 9 set: nothing outside 36,864..40,959 is read.
    std::memset(SourceBuffer, 0xFF, 65536);
    FillFrame(36864, 0);
    DrawFinaleFrame(36864);
    const std::vector<uint8_t> none = Area();
    EXPECT_EQ(*std::max_element(none.begin(), none.end()), 0);
}

TEST_F(FinaleFrameTest, WaitsForTheRetraceBeforeDrawing) {
    // Frame A, then frame B: the refresh sampled during B's wait still shows A.
    FillFrame(0, 0xFF);
    FillFrame(4096, 0);
    DrawFinaleFrame(0);
    std::vector<std::vector<uint8_t>> seen;
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& refresh) {
        seen.emplace_back(refresh.screen, refresh.screen + 64000);
    });
    DrawFinaleFrame(4096);
    ASSERT_EQ(seen.size(), 1u) << "one retrace per frame";
    EXPECT_EQ(seen[0][320 * 5 + AreaLeft], 15) << "frame A on display during the wait";
    EXPECT_EQ(Screen[320 * 5 + AreaLeft], 0) << "frame B drawn after it";
}

}  // namespace
