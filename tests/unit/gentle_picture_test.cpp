// The gentle presentation: whatever the refreshes do, what it presents stays within
// the flash guideline by the checker's measure, and it comes to show each refresh's
// own picture exactly once the refreshes hold still.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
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

// --- the real-time back ends' gentle sample (the window's and the page's) ----------

namespace {

constexpr uint32_t NotConverted = 0xFFFFFFFFu;  // no 0x00RRGGBB colour: the scratch untouched

class GentleDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::fill(std::begin(Screen), std::end(Screen), uint8_t{0});
        std::fill(std::begin(DacTable), std::end(DacTable), uint8_t{0});
        SetMaxScanLine(1);
        ResetGentlePicture(*gentle);
        ResetGentlePicture(*reference);
        SampleRefresh(*sample);  // the black display the presentation starts from
    }
    // Tempers `refreshes` refreshes as a back end does; true when it converted the display.
    bool Temper(uint64_t refreshes, bool* changed = nullptr) {
        std::fill_n(gentle->target, RefreshPixels, NotConverted);
        const bool c = TemperDisplay(*gentle, *sample, refreshes);
        if (changed) *changed = c;
        return gentle->target[0] != NotConverted;
    }
    std::unique_ptr<GentlePicture> gentle = std::make_unique<GentlePicture>();
    std::unique_ptr<GentlePicture> reference = std::make_unique<GentlePicture>();  // every refresh in turn
    std::unique_ptr<Refresh> sample = std::make_unique<Refresh>();
};

void DrawWhiteScreen() {
    DacTable[3] = DacTable[4] = DacTable[5] = 63;
    std::fill_n(Screen, 64000, uint8_t{1});
}

}  // namespace

// A settled picture of an unchanged display is neither converted nor tempered again,
// however long the display holds still, and the back end may sleep through it; the
// first change after it is converted at once.
TEST_F(GentleDisplayTest, SettledPictureOfAnUnchangedDisplayIsNotConvertedAgain) {
    DrawWhiteScreen();
    int refreshes = 0;
    do {
        EXPECT_FALSE(GentleShowsDisplay(*gentle, *sample));
        EXPECT_TRUE(Temper(1)) << "refresh " << refreshes << ": still on its way, so converted";
        ++refreshes;
    } while (!GentleSettled(*gentle) && refreshes < 1000);
    ASSERT_GT(refreshes, GentleLegRefreshes);  // black to white is tempered over many refreshes
    ASSERT_TRUE(GentleSettled(*gentle));
    int conversions = 0, changes = 0;
    for (int i = 0; i < 500; ++i) {
        EXPECT_TRUE(GentleShowsDisplay(*gentle, *sample));
        bool changed = true;
        conversions += Temper(i % 3 + 1, &changed) ? 1 : 0;
        changes += changed ? 1 : 0;
    }
    EXPECT_EQ(conversions, 0) << "of 500 refreshes of a settled picture";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(gentle->rgb[0], 0xFFFFFFu);
    Screen[320 * 10 + 10] = 0;
    EXPECT_FALSE(GentleShowsDisplay(*gentle, *sample));
    bool changed = false;
    EXPECT_TRUE(Temper(1, &changed));
    EXPECT_TRUE(changed);
}

// What the back ends present is what tempering every refresh in turn presents (the
// headless program's pictures), whether they sample every refresh or catch up
// several at once over a display that held still, settled or not.
TEST_F(GentleDisplayTest, PresentsWhatTemperingEveryRefreshPresents) {
    struct Step {
        const char* what;
        void (*draw)();
        uint64_t refreshes;
    };
    const Step steps[] = {
        {"white drawn", DrawWhiteScreen, 1},
        {"nothing drawn, one refresh", [] {}, 1},
        {"nothing drawn, three at once", [] {}, 3},
        {"nothing drawn, the most at once", [] {}, GentleCatchUpRefreshes},
        {"black band drawn, two at once", [] { std::fill_n(Screen + 320 * 50, 320 * 30, uint8_t{0}); }, 2},
        {"palette entry dimmed", [] { DacTable[3] = 20; }, 1},
        {"nothing drawn, five at once", [] {}, 5},
        {"scan lines doubled", [] { SetMaxScanLine(0); }, 1},
    };
    auto target = std::make_unique<Refresh>();
    for (int round = 0; round < 12; ++round) {
        for (const Step& step : steps) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ": " << step.what);
            step.draw();
            SampleRefresh(*target);
            for (uint64_t i = 0; i < step.refreshes; ++i) TemperRefresh(*reference, *target);
            Temper(step.refreshes);
            ASSERT_TRUE(std::equal(gentle->rgb, gentle->rgb + RefreshPixels, reference->rgb));
        }
    }
}
