// The refresh hand-over between the show's thread and the window thread: every
// change of the display model (a pixel, a palette entry, the scan-line value) is
// handed over and an unchanged display is not; the window takes the newest
// refresh, never an older one, and the refresh it holds stays as it was while
// the show's thread hands over more.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/common/refresh_hand_over.h"
#include "video/display.h"

namespace {

// What a step does to the display model.
enum class Draw { Nothing, Pixel, SamePixelAgain, DacEntry, ScanLine, PixelBack };

void Apply(Draw draw) {
    switch (draw) {
        case Draw::Nothing: break;
        case Draw::Pixel: Screen[320 * 123 + 45] = static_cast<uint8_t>(Screen[320 * 123 + 45] + 1); break;
        case Draw::SamePixelAgain: Screen[320 * 123 + 45] = Screen[320 * 123 + 45]; break;
        case Draw::DacEntry: DacTable[3 * 200 + 1] = static_cast<uint8_t>((DacTable[3 * 200 + 1] + 1) % 64); break;
        case Draw::ScanLine: SetMaxScanLine(MaxScanLineValue == 1 ? 2 : 1); break;
        case Draw::PixelBack: Screen[320 * 199 + 319] ^= 0x80; break;  // the last pixel
    }
}

bool ShowsDisplay(const Refresh& refresh) {
    Refresh now{};
    SampleRefresh(now);
    return std::memcmp(&now, &refresh, sizeof now) == 0;
}

class RefreshHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(Screen, 0, sizeof Screen);
        std::memset(DacTable, 0, sizeof DacTable);
        SetMaxScanLine(0);
        handOver = std::make_unique<RefreshHandOver>();
    }
    std::unique_ptr<RefreshHandOver> handOver;
};

TEST_F(RefreshHandOverTest, EveryChangeIsHandedOverAndNothingElse) {
    EXPECT_TRUE(handOver->DisplayHandedOver());  // black, as the window starts
    EXPECT_FALSE(handOver->HandOverDisplay());
    EXPECT_EQ(handOver->TakeNewest(), nullptr);
    struct Step {
        Draw draw;
        bool handedOver;
    };
    const Step steps[] = {{Draw::Pixel, true},     {Draw::Nothing, false},  {Draw::SamePixelAgain, false},
                          {Draw::DacEntry, true},  {Draw::ScanLine, true},  {Draw::ScanLine, true},
                          {Draw::PixelBack, true}, {Draw::PixelBack, true}, {Draw::Nothing, false}};
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << n++);
        Apply(step.draw);
        EXPECT_EQ(handOver->DisplayHandedOver(), !step.handedOver);
        EXPECT_EQ(handOver->HandOverDisplay(), step.handedOver);
        EXPECT_TRUE(handOver->DisplayHandedOver());
        EXPECT_EQ(handOver->NewestWaiting(), step.handedOver);
        const Refresh* taken = handOver->TakeNewest();
        ASSERT_EQ(taken != nullptr, step.handedOver);
        EXPECT_FALSE(handOver->NewestWaiting());
        if (taken) {
            EXPECT_TRUE(ShowsDisplay(*taken));
        }
    }
}

TEST_F(RefreshHandOverTest, WindowTakesTheNewestAndKeepsWhatItHolds) {
    Apply(Draw::Pixel);
    ASSERT_TRUE(handOver->HandOverDisplay());
    const Refresh* held = handOver->TakeNewest();
    ASSERT_NE(held, nullptr);
    const auto copy = std::make_unique<Refresh>(*held);
    // Several hand-overs while the window is busy: the refresh it holds stays
    // whole, and its next take is the last of them.
    for (const Draw draw : {Draw::DacEntry, Draw::Pixel, Draw::ScanLine, Draw::PixelBack}) {
        Apply(draw);
        ASSERT_TRUE(handOver->HandOverDisplay());
        EXPECT_TRUE(handOver->NewestWaiting());
        ASSERT_EQ(std::memcmp(held, copy.get(), sizeof *copy), 0);
    }
    const Refresh* newest = handOver->TakeNewest();
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(ShowsDisplay(*newest));
    EXPECT_EQ(handOver->TakeNewest(), nullptr);
    // Back to a picture handed over before, but not the last: handed over again.
    Apply(Draw::PixelBack);
    EXPECT_TRUE(handOver->HandOverDisplay());
    const Refresh* again = handOver->TakeNewest();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ShowsDisplay(*again));
}

}  // namespace
