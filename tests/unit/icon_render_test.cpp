// The icon drawn from the sun emblem: mirrored as the show shows it, cropped to
// the emblem, transparent where the emblem is, and resampled without darkening.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/icon_render.h"

namespace {

// A 128x128 emblem: a 32x32 square of colour 1 at columns 16..47, rows 40..71,
// with a 4x4 mark of colour 2 in its top-left corner. Colour 0 has a colour of
// its own in the palette, which must never show in the icon.
IndexedImage SquareEmblem() {
    IndexedImage emblem;
    emblem.width = emblem.height = 128;
    emblem.pixels.assign(128 * 128, 0);
    for (int y = 40; y < 72; ++y)
        for (int x = 16; x < 48; ++x) emblem.pixels[128 * y + x] = (x < 20 && y < 44) ? 2 : 1;
    emblem.palette = {45, 32, 53, 200, 100, 50, 10, 200, 90};
    return emblem;
}

using Rgba = std::array<int, 4>;

Rgba PixelAt(const RgbaImage& icon, int x, int y) {
    const uint8_t* p = &icon.pixels[4 * (static_cast<size_t>(y) * icon.width + x)];
    return {p[0], p[1], p[2], p[3]};
}

constexpr Rgba kClear{0, 0, 0, 0}, kSquare{200, 100, 50, 255}, kMark{10, 200, 90, 255};

// The crop is the square's 32 texels plus a sixteenth: 34 texels, one of margin
// on each side. Mirrored, the square's left columns are the icon's right ones.
struct PixelCase {
    int size, x, y;
    Rgba expected;
    const char* what;
};

const std::vector<PixelCase> kPixelCases = {
    {34, 0, 0, kClear, "the margin is transparent, not colour 0's colour"},
    {34, 1, 1, kSquare, "the square starts after one texel of margin"},
    {34, 32, 32, kSquare, "and ends one texel before the icon's edge"},
    {34, 33, 17, kClear, "the right margin"},
    {34, 30, 2, kMark, "the mark, mirrored to the top-right corner"},
    {34, 3, 2, kSquare, "no mark in the top-left corner"},
    {34, 29, 5, kSquare, "the mark is four texels tall"},
    {17, 0, 8, {200, 100, 50, 128}, "half covered: half alpha, the square's own colour"},
    {17, 0, 0, {200, 100, 50, 64}, "a quarter covered"},
    {17, 14, 1, {105, 150, 70, 255}, "two colours mixed in equal parts"},
    {68, 58, 4, kMark, "enlarged, each texel is 2x2 pixels: the mark's left pixel"},
    {68, 57, 4, kSquare, "and the square's pixel beside it"},
};

// Renders the square emblem at each case's size and checks the case's pixel.
void ExpectPixels(const std::vector<PixelCase>& cases, double texelHeight) {
    const IndexedImage emblem = SquareEmblem();
    for (const PixelCase& c : cases) {
        RgbaImage icon;
        std::string error;
        ASSERT_TRUE(RenderEmblemIcon(emblem, c.size, &icon, &error, texelHeight)) << error;
        ASSERT_EQ(icon.width, c.size);
        ASSERT_EQ(icon.height, c.size);
        EXPECT_EQ(PixelAt(icon, c.x, c.y), c.expected)
            << "size " << c.size << " pixel (" << c.x << ", " << c.y << "), texel height " << texelHeight << ": "
            << c.what;
    }
}

TEST(IconRender, PixelsFollowTheMirroredCroppedEmblem) { ExpectPixels(kPixelCases, 1.0); }

// Texels twice as tall as wide: the square shows as 32 wide and 64 tall, the
// crop is 68 units (two per icon pixel at size 34), so the square fills icon
// columns 9..24 and rows 1..32, and the mark columns 23..24, rows 1..4.
TEST(IconRender, TallTexelsKeepTheEmblemsShape) {
    const std::vector<PixelCase> cases = {
        {34, 8, 16, kClear, "left of the square"},
        {34, 9, 16, kSquare, "the square's first column"},
        {34, 24, 32, kSquare, "its last column and row"},
        {34, 25, 16, kClear, "right of the square"},
        {34, 9, 0, kClear, "the margin above"},
        {34, 9, 33, kClear, "the margin below"},
        {34, 24, 4, kMark, "the mark is four texels, eight units, tall"},
        {34, 24, 5, kSquare, "and ends there"},
    };
    ExpectPixels(cases, 2.0);
    const IndexedImage emblem = SquareEmblem();
    RgbaImage icon;
    std::string error;
    EXPECT_FALSE(RenderEmblemIcon(emblem, 34, &icon, &error, 0.0)) << "a texel height of 0";
}

TEST(IconRender, RefusesAnEmblemItCannotDraw) {
    struct Case {
        const char* what;
        void (*spoil)(IndexedImage&);
    };
    const Case cases[] = {
        {"no opaque texel", [](IndexedImage& e) { e.pixels.assign(e.pixels.size(), 0); }},
        {"a colour beyond the palette", [](IndexedImage& e) { e.pixels[128 * 50 + 30] = 3; }},
        {"pixels that do not fill the size", [](IndexedImage& e) { e.pixels.pop_back(); }},
    };
    for (const Case& c : cases) {
        IndexedImage emblem = SquareEmblem();
        c.spoil(emblem);
        RgbaImage icon;
        std::string error;
        EXPECT_FALSE(RenderEmblemIcon(emblem, 32, &icon, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
