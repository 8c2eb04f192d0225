// The window's picture kept by changed spans: after any sequence of refreshes, a
// frame that received only the changed spans equals the whole picture drawn
// afresh, the picture equals RefreshToRgb of the last refresh, and a small change
// draws (and so sends the X server) only a small rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/changed_picture.h"
#include "platform/common/picture_area.h"
#include "video/display.h"

namespace {

uint32_t Seed = 1;
uint32_t Next() {
    Seed = Seed * 1103515245u + 12345u;
    return Seed >> 16;
}

Refresh RandomRefresh(uint8_t maxScanLine) {
    Refresh r{};
    for (uint8_t& p : r.screen) p = static_cast<uint8_t>(Next() % 255);  // entry 255 stays unused
    for (uint8_t& c : r.dac) c = static_cast<uint8_t>(Next() % 64);
    r.maxScanLine = maxScanLine;
    return r;
}

// How a step changes the previous refresh.
enum class Change { Nothing, OnePixel, Panel, Rows, Palette, OneDacEntryUnused, ScanLines, Everything };

void Apply(Refresh& r, Change change) {
    switch (change) {
        case Change::Nothing: break;
        case Change::OnePixel: r.screen[320 * 57 + 203] ^= 0x5A; break;
        case Change::Panel:  // an 81-pixel-wide panel, as the credit pages' wave
            for (int y = 20; y < 170; ++y)
                for (int x = 230; x < 311; ++x) r.screen[320 * y + x] = static_cast<uint8_t>(Next());
            break;
        case Change::Rows:  // the last two rows, whole (below the picture with rows tripled)
            for (int x = 0; x < 640; ++x) r.screen[320 * 198 + x] = static_cast<uint8_t>(Next());
            break;
        case Change::Palette:
            for (int i = 0; i < 48; ++i) r.dac[3 * 40 + i] = static_cast<uint8_t>(Next() % 64);
            break;
        case Change::OneDacEntryUnused:  // an entry no pixel uses: nothing visible changes
            r.dac[3 * 255] = static_cast<uint8_t>((r.dac[3 * 255] + 1) % 64);
            break;
        case Change::ScanLines: r.maxScanLine = r.maxScanLine == 1 ? 2 : 1; break;
        case Change::Everything: r = RandomRefresh(r.maxScanLine); break;
    }
}

struct Size {
    int w, h;
};

class ChangedPictureTest : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        picture = std::make_unique<ChangedPicture>();
        ResetPicture(*picture);
    }
    std::unique_ptr<ChangedPicture> picture;
};

TEST_P(ChangedPictureTest, ChangedSpansDrawTheSameFrameAsAWholeDraw) {
    const Size size = GetParam();
    const int pitch = size.w + 3;  // rows apart by more than their width, as an X image may be
    std::vector<uint32_t> kept(static_cast<size_t>(pitch) * size.h, 0xDEADBEEF);
    std::vector<uint32_t> whole(kept.size(), 0xDEADBEEF);
    std::vector<uint32_t> expected(RefreshPixels), before(RefreshPixels);
    Seed = 7;
    Refresh r = RandomRefresh(1);
    ASSERT_TRUE(TakeRefresh(*picture, r));
    DrawPicture(*picture, true, kept.data(), pitch, size.w, size.h);
    ForgetChanges(*picture);
    const Change steps[] = {Change::OnePixel,  Change::Panel,    Change::Nothing,   Change::Rows,
                            Change::Palette,   Change::Panel,    Change::ScanLines, Change::OnePixel,
                            Change::Rows,      Change::ScanLines, Change::OneDacEntryUnused, Change::Everything,
                            Change::Panel};
    int step = 0;
    for (const Change change : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << step++);
        // Two refreshes between presents: the spans accumulate (row 57 changes at
        // column 5 first, then in the panel).
        if (change == Change::Panel) {
            r.screen[320 * 57 + 5] ^= 0x33;
            TakeRefresh(*picture, r);
        }
        Apply(r, change);
        std::memcpy(before.data(), picture->rgb, sizeof picture->rgb);
        const bool changed = TakeRefresh(*picture, r);
        RefreshToRgb(r, expected.data());
        EXPECT_EQ(changed, before != expected);
        ASSERT_EQ(std::memcmp(picture->rgb, expected.data(), sizeof picture->rgb), 0);
        const FrameRect rect = DrawPicture(*picture, false, kept.data(), pitch, size.w, size.h);
        ForgetChanges(*picture);
        if (!changed) {
            EXPECT_EQ(rect.w * rect.h, 0);
        }
        DrawPicture(*picture, true, whole.data(), pitch, size.w, size.h);
        for (int y = 0; y < size.h; ++y) {
            ASSERT_EQ(std::memcmp(&kept[static_cast<size_t>(y) * pitch], &whole[static_cast<size_t>(y) * pitch],
                                  static_cast<size_t>(size.w) * 4),
                      0)
                << "row " << y;
            // Nothing written between the rows, outside the frame.
            for (int x = size.w; x < pitch; ++x)
                ASSERT_EQ(kept[static_cast<size_t>(y) * pitch + x], 0xDEADBEEF) << x << "," << y;
        }
    }
}

TEST_P(ChangedPictureTest, WholeDrawIsTheNearestPixelStretchBetweenBlackBars) {
    const Size size = GetParam();
    const int pitch = size.w + 3;
    std::vector<uint32_t> frame(static_cast<size_t>(pitch) * size.h, 0xDEADBEEF);
    Seed = 11;
    // Rows doubled (most scenes) and tripled (the finale): a row may be drawn as a
    // copy of the one above only where both show the same pixel row.
    for (const uint8_t maxScanLine : {uint8_t{1}, uint8_t{2}}) {
        SCOPED_TRACE(::testing::Message() << "scan-line value " << int{maxScanLine});
        ASSERT_TRUE(TakeRefresh(*picture, RandomRefresh(maxScanLine)));
        EXPECT_EQ(DrawPicture(*picture, true, frame.data(), pitch, size.w, size.h).w, size.w);
        const PictureArea area = FitPicture(size.w, size.h);
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                const bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
                const uint32_t expected =
                    inside ? picture->rgb[(y - area.y) * 400 / area.h * 320 + (x - area.x) * 320 / area.w] : 0;
                ASSERT_EQ(frame[static_cast<size_t>(y) * pitch + x], expected) << x << "," << y;
            }
    }
}

// The default window, a small one, one narrower than the picture, one wider than 4:3,
// full HD and 4K.
INSTANTIATE_TEST_SUITE_P(Sizes, ChangedPictureTest,
                         ::testing::Values(Size{1280, 960}, Size{640, 400}, Size{200, 150}, Size{1000, 300},
                                           Size{1920, 1080}, Size{3840, 2160}),
                         [](const ::testing::TestParamInfo<Size>& size) {
                             return std::to_string(size.param.w) + "x" + std::to_string(size.param.h);
                         });

TEST(ChangedPicture, OnePixelDrawsOnlyTheRectangleThatShowsIt) {
    auto picture = std::make_unique<ChangedPicture>();
    ResetPicture(*picture);
    Seed = 3;
    Refresh r = RandomRefresh(1);
    TakeRefresh(*picture, r);
    ForgetChanges(*picture);
    const int w = 1280, h = 960;  // the picture 4 pixels per column and 2.4 rows per scan line
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0);
    r.screen[320 * 57 + 203] ^= 1;  // row 57: scan lines 114 and 115
    ASSERT_TRUE(TakeRefresh(*picture, r));
    const FrameRect rect = DrawPicture(*picture, false, frame.data(), w, w, h);
    // Column 203 on x 812..815; scan lines 114 and 115 on the rows y with
    // y * 400 / 960 in 114..115, which are 274..278.
    EXPECT_EQ(rect.x, 812);
    EXPECT_EQ(rect.w, 4);
    EXPECT_EQ(rect.y, 274);
    EXPECT_EQ(rect.h, 5);
    int drawn = 0;
    for (const uint32_t p : frame) drawn += p != 0;
    EXPECT_LE(drawn, rect.w * rect.h);
    EXPECT_GT(drawn, 0);
}

// Each channel against the palette, by a conversion of the test's own: every entry
// with red, green and blue apart, the window's pixels (a whole draw, then one that
// receives only a changed panel) hold (c * 255 + 31) / 63 of the entry's own red in
// bits 16..23, green in 8..15 and blue in 0..7, and nothing above.
TEST(ChangedPicture, EachChannelShowsItsOwnDacComponent) {
    auto picture = std::make_unique<ChangedPicture>();
    ResetPicture(*picture);
    Refresh r{};
    for (int i = 0; i < 256; ++i) {
        r.dac[3 * i] = static_cast<uint8_t>(i % 64);
        r.dac[3 * i + 1] = static_cast<uint8_t>((i * 7 + 21) % 64);
        r.dac[3 * i + 2] = static_cast<uint8_t>((i * 13 + 42) % 64);
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) r.screen[320 * y + x] = static_cast<uint8_t>(x + y);
    r.maxScanLine = 1;
    const auto expectedPixel = [&](int entry) {
        const auto to8 = [](int c) { return static_cast<uint32_t>((c * 255 + 31) / 63); };
        return to8(r.dac[3 * entry]) << 16 | to8(r.dac[3 * entry + 1]) << 8 | to8(r.dac[3 * entry + 2]);
    };
    const int w = 640, h = 480;  // two window pixels per column, 1.2 per scan line
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0xDEADBEEF);
    const auto checkFrame = [&](const char* what) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int entry = r.screen[320 * (y * 400 / h / 2) + x * 320 / w];
                ASSERT_EQ(frame[static_cast<size_t>(y) * w + x], expectedPixel(entry))
                    << what << ": window pixel " << x << "," << y << ", palette entry " << entry;
            }
    };
    ASSERT_TRUE(TakeRefresh(*picture, r));
    DrawPicture(*picture, true, frame.data(), w, w, h);
    ForgetChanges(*picture);
    checkFrame("whole draw");
    for (int y = 20; y < 170; ++y)
        for (int x = 230; x < 311; ++x) r.screen[320 * y + x] = static_cast<uint8_t>(255 - x - y);
    ASSERT_TRUE(TakeRefresh(*picture, r));
    DrawPicture(*picture, false, frame.data(), w, w, h);
    checkFrame("changed panel");
}

}  // namespace
