// The gentle presentation: whatever the refreshes do, what it presents stays within
// the flash guideline by the checker's measure, and it comes to show each refresh's
// own picture exactly once the refreshes hold still.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/common/gentle_picture.h"
#include "platform/common/light_measure.h"
#include "bench/measure/flash_check/flash_meter.h"
#include "video/display.h"

namespace {

using Draw = std::function<void(int, std::vector<uint32_t>&)>;

// Presents `refreshes` pictures through the gentle presentation into the checker.
bool GentleExceeds(int refreshes, const Draw& draw) {
    auto gentle = std::make_unique<GentlePicture>();
    ResetGentlePicture(*gentle);
    FlashMeter meter;
    std::vector<uint32_t> picture(RefreshPixels);
    for (int t = 0; t < refreshes; ++t) {
        draw(t, picture);
        TemperPicture(*gentle, picture.data());
        meter.Take(gentle->rgb);
    }
    meter.Finish();
    return FlashReportExceeds(meter.Seconds());
}

}  // namespace

// The harshest sequences: the whole picture flipping between black and white, and
// between saturated red and black, at every refresh and every few; blocks of random
// colours renewed every refresh. Each exceeds the guideline as it is, and none
// does once presented gently.
TEST(GentlePicture, KeepsHarshSequencesWithinTheGuideline) {
    std::mt19937 random(7);
    const std::vector<std::pair<const char*, Draw>> cases = {
        {"black and white every refresh",
         [](int t, std::vector<uint32_t>& p) { std::fill(p.begin(), p.end(), t % 2 ? 0xFFFFFFu : 0u); }},
        {"black and white every 5",
         [](int t, std::vector<uint32_t>& p) { std::fill(p.begin(), p.end(), (t / 5) % 2 ? 0xFFFFFFu : 0u); }},
        {"black and white every 7",
         [](int t, std::vector<uint32_t>& p) { std::fill(p.begin(), p.end(), (t / 7) % 2 ? 0xFFFFFFu : 0u); }},
        {"black and white every 9",
         [](int t, std::vector<uint32_t>& p) { std::fill(p.begin(), p.end(), (t / 9) % 2 ? 0xFFFFFFu : 0u); }},
        {"red and grey every 3",
         [](int t, std::vector<uint32_t>& p) { std::fill(p.begin(), p.end(), (t / 3) % 2 ? 0xFF0000u : 0x7F7F7Fu); }},
        {"red and grey every 7",
         [](int t, std::vector<uint32_t>& p) { std::fill(p.begin(), p.end(), (t / 7) % 2 ? 0xFF0000u : 0x7F7F7Fu); }},
        {"random blocks",
         [&](int, std::vector<uint32_t>& p) {
             for (int by = 0; by < 4; ++by)
                 for (int bx = 0; bx < 4; ++bx) {
                     const uint32_t colour = random() & 0xFFFFFF;
                     for (int line = by * 100; line < by * 100 + 100; ++line)
                         std::fill_n(p.begin() + line * RefreshWidth + bx * 80, 80, colour);
                 }
         }},
    };
    for (const auto& [name, draw] : cases) {
        FlashMeter bare;
        std::vector<uint32_t> picture(RefreshPixels);
        for (int t = 0; t < 300; ++t) {
            draw(t, picture);
            bare.Take(picture.data());
        }
        bare.Finish();
        EXPECT_TRUE(FlashReportExceeds(bare.Seconds())) << name << ": the sequence itself should flash";
        random.seed(7);
        EXPECT_FALSE(GentleExceeds(300, draw)) << name;
        random.seed(7);
    }
}

// Each pixel's luminance moves by at most the gentle step (and the rounding to
// 8-bit components) a refresh, and a picture that holds still is reached exactly,
// black to white in about 1 / step refreshes, after which nothing changes.
TEST(GentlePicture, StepsTowardAStillPictureAndSettles) {
    auto gentle = std::make_unique<GentlePicture>();
    ResetGentlePicture(*gentle);
    std::vector<uint32_t> white(RefreshPixels, 0xFFFFFF);
    const int expected = static_cast<int>(1 / GentleLuminanceStep()) + 1;
    double previous = 0;
    int refreshes = 0;
    while (!GentleSettled(*gentle) || refreshes == 0) {
        ASSERT_LT(refreshes, 2 * expected);
        TemperPicture(*gentle, white.data());
        const double now = RelativeLuminance(gentle->rgb[0]);
        EXPECT_LE(std::fabs(now - previous), GentleLuminanceStep() + 2 * LinearRoundingBound()) << refreshes;
        previous = now;
        ++refreshes;
    }
    EXPECT_GE(refreshes, expected - 1);
    EXPECT_LE(refreshes, expected + 1);
    EXPECT_TRUE(std::all_of(gentle->rgb, gentle->rgb + RefreshPixels, [](uint32_t c) { return c == 0xFFFFFF; }));
    EXPECT_FALSE(TemperPicture(*gentle, white.data()));
}

// The steps leave room for the rounding: twelve refreshes of them, less the
// rounding at both ends, never make a transition of the guideline's size.
TEST(GentlePicture, StepsTakeTwelveRefreshesAFlash) {
    EXPECT_EQ(GentleLegRefreshes, 12);
    EXPECT_LT(LinearRoundingBound(), 0.0045);
    EXPECT_LT(GentleLegRefreshes * GentleLuminanceStep() + 2 * LinearRoundingBound(), FlashLuminanceStep + 1e-12);
    EXPECT_LT(GentleLegRefreshes * GentleRedStep() + 6 * LinearRoundingBound(), FlashRedStep + 1e-12);
}
