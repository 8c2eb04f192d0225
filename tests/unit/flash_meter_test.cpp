// The flash checker's measure on small synthetic sequences whose flashes are known:
// whole pictures and patches alternating at known rates, a patch just under and
// just over the area rule's quarter field, slow and stepped fades that are one
// transition, and red changes with and without a saturated red.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/common/light_measure.h"
#include "bench/measure/flash_check/flash_meter.h"
#include "video/display.h"

namespace {

constexpr uint32_t Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000;
constexpr uint32_t GreyAsBrightAsRed = 0x7F7F7F;  // relative luminance 0.212 (red: 0.213)
constexpr uint32_t Orange = 0xFFA000;            // red share 0.74 of R + G + B: not saturated
constexpr uint32_t GreyAsBrightAsOrange = 0xB4B4B4;

struct Worst {
    int general = 0, red = 0;
    bool exceeds = false;
};

// Measures `refreshes` pictures, each drawn by `draw(refresh, picture)` on black.
Worst Measure(int refreshes, const std::function<void(int, std::vector<uint32_t>&)>& draw) {
    FlashMeter meter;
    std::vector<uint32_t> picture(RefreshPixels);
    for (int t = 0; t < refreshes; ++t) {
        std::fill(picture.begin(), picture.end(), Black);
        draw(t, picture);
        meter.Take(picture.data());
    }
    meter.Finish();
    Worst worst;
    for (const FlashSecond& s : meter.Seconds()) {
        worst.general = std::max(worst.general, s.general.transitions);
        worst.red = std::max(worst.red, s.red.transitions);
    }
    worst.exceeds = FlashReportExceeds(meter.Seconds());
    return worst;
}

// Columns x..x+w-1 of scan lines y..y+h-1 in `colour`.
void Fill(std::vector<uint32_t>& picture, int x, int y, int w, int h, uint32_t colour) {
    for (int line = y; line < y + h; ++line) std::fill_n(picture.begin() + line * RefreshWidth + x, w, colour);
}

// Toggles between two colours every `every` refreshes (first colour from refresh 0).
uint32_t Toggle(int t, int every, uint32_t a, uint32_t b) { return (t / every) % 2 ? b : a; }

}  // namespace

// The whole picture alternating black and white: a transition at every change, so
// every 18, 12 and 9 refreshes give 2, 3 and 4 flashes in a second (71 refreshes);
// only the last exceeds the guideline's three.
TEST(FlashMeter, CountsAlternationsByRate) {
    struct Case {
        int every;
        int transitions;
        bool exceeds;
    };
    for (const Case c : {Case{18, 4, false}, Case{12, 6, false}, Case{9, 8, true}}) {
        const Worst w = Measure(300, [&](int t, std::vector<uint32_t>& p) {
            std::fill(p.begin(), p.end(), Toggle(t, c.every, Black, White));
        });
        EXPECT_EQ(w.general, c.transitions) << "every " << c.every;
        EXPECT_EQ(w.exceeds, c.exceeds) << "every " << c.every;
        EXPECT_EQ(w.red, 0) << "every " << c.every;
    }
}

// A flashing patch counts only when it covers more than a quarter of a 10-degree
// field: 16 x 14 cells (224 of 891) flash, 15 x 14 (210) do not; nor does the
// same patch flashing only in light greys, where the darker state is above 0.8.
TEST(FlashMeter, AppliesTheAreaRuleAndTheDarkerState) {
    struct Case {
        int columns;
        uint32_t dark;
        int transitions;
    };
    for (const Case c : {Case{64, Black, 8}, Case{60, Black, 0}, Case{320, 0xEEEEEE, 0}}) {
        const Worst w = Measure(300, [&](int t, std::vector<uint32_t>& p) {
            Fill(p, c.columns == 320 ? 0 : 40, c.columns == 320 ? 0 : 40, c.columns, c.columns == 320 ? 400 : 56,
                 Toggle(t, 9, c.dark, White));
        });
        EXPECT_EQ(w.general, c.transitions) << c.columns << " columns";
    }
}

// Fades are one transition however they go: black to white and back over two
// seconds each way, or up in five steps of a fifth each, nine refreshes apart
// (each step alone as large as a flash's change).
TEST(FlashMeter, TakesAFadeForOneTransition) {
    auto grey = [](double luminance) { return NearestComponent(luminance) * 0x010101u; };
    const Worst slow = Measure(600, [&](int t, std::vector<uint32_t>& p) {
        const int phase = t % 280;
        std::fill(p.begin(), p.end(), grey((phase < 140 ? phase : 280 - phase) / 140.0));
    });
    EXPECT_LE(slow.general, 2);
    EXPECT_FALSE(slow.exceeds);
    const Worst stepped = Measure(200, [&](int t, std::vector<uint32_t>& p) {
        std::fill(p.begin(), p.end(), grey(std::min(t / 9, 5) / 5.0));
    });
    EXPECT_EQ(stepped.general, 1);
}

// A change to or from a saturated red is a red flash even at an unchanged
// luminance; the same change with an orange that is not saturated is none.
TEST(FlashMeter, CountsRedFlashesOnlyWithASaturatedRed) {
    struct Case {
        uint32_t colour, grey;
        int red;
    };
    for (const Case c : {Case{Red, GreyAsBrightAsRed, 8}, Case{Orange, GreyAsBrightAsOrange, 0}}) {
        const Worst w = Measure(300, [&](int t, std::vector<uint32_t>& p) {
            std::fill(p.begin(), p.end(), Toggle(t, 9, c.grey, c.colour));
        });
        EXPECT_EQ(w.red, c.red) << std::hex << c.colour;
        EXPECT_EQ(w.general, 0) << std::hex << c.colour;
        EXPECT_EQ(w.exceeds, c.red > 6) << std::hex << c.colour;
    }
}

// Detail moving across the picture lightens some cells while it darkens others:
// a bright bar sweeping across the dark picture, a cell width a refresh and round
// again from the other side, is no flash.
TEST(FlashMeter, TakesMovingDetailForNoFlash) {
    const Worst w = Measure(300, [&](int t, std::vector<uint32_t>& p) {
        const int x = (t * 4) % 320;
        Fill(p, x, 0, std::min(40, 320 - x), 400, White);
        if (x > 280) Fill(p, 0, 0, x - 280, 400, White);
    });
    EXPECT_EQ(w.general, 0);
}

// The report names every second and the seconds over the guideline.
TEST(FlashMeter, ReportsEachSecondAndTheSecondsOver) {
    FlashMeter meter;
    std::vector<uint32_t> picture(RefreshPixels);
    for (int t = 0; t < 4 * 71; ++t) {
        std::fill(picture.begin(), picture.end(), t >= 142 && t < 213 ? Toggle(t, 4, Black, White) : Black);
        meter.Take(picture.data());
    }
    meter.Finish();
    const std::string report = FlashReportText(meter.Seconds());
    EXPECT_NE(report.find("\n     0        0    0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("seconds over three flashes: 2-3\n"), std::string::npos) << report;
}
