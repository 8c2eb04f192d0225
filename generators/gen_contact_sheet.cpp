// gen-contact-sheet <assets-dir> <output.png>: one review sheet of every picture
// in its palette: title, backdrop, sun texture and mascot enlarged, the emblem
// turned over the backdrop and the mascot composition as the show uses them,
// a line of text in the font, the ten animation frames in a row in grey, the
// glyph strip enlarged with the character that selects each glyph, and the two
// palettes as swatches. Every picture is shown as the 4:3 display shows it:
// its pixels 1.2 times as tall as wide, the finale's frames 0.9 times.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "generators/common/art_geometry.h"
#include "generators/common/art_palettes.h"
#include "tools/png_io.h"

namespace {

constexpr uint32_t kSheetColour = 0x202024;
constexpr uint32_t kLabelColour = 0xC8C8C8;

struct Sheet {
    int width;
    int height;
    std::vector<uint32_t> rgb;
    void Fill(int x, int y, int w, int h, uint32_t c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (i >= 0 && i < width && j >= 0 && j < height) rgb[static_cast<size_t>(j * width + i)] = c;
    }
};

uint32_t Colour(const std::vector<uint8_t>& rgb8, uint8_t index) {
    const size_t i = 3u * index;
    if (i + 2 >= rgb8.size()) return 0xFF00FF;
    return (static_cast<uint32_t>(rgb8[i]) << 16) | (static_cast<uint32_t>(rgb8[i + 1]) << 8) | rgb8[i + 2];
}

// The display's pixel shapes: height over width.
constexpr double kPixelAspect = 1.2;        // 320x200 shown at 4:3
constexpr double kFinalePixelAspect = 0.9;  // the finale's pixels, 2 columns by 3 scan lines

// Height on the sheet of `rows` picture rows at a scale and pixel aspect.
int PlacedHeight(int rows, int scale, double aspect) {
    return static_cast<int>(std::lround(rows * scale * aspect));
}

// Draws the image at (x, y), each pixel `scale` wide and scale x aspect tall
// (rows rounded to whole sheet rows, as a point-sampled resize makes them).
void Place(Sheet& sheet, const IndexedImage& image, const std::vector<uint8_t>& rgb8, int x, int y, int scale,
           double aspect = kPixelAspect) {
    for (int j = 0; j < image.height; ++j) {
        const int top = y + PlacedHeight(j, scale, aspect), bottom = y + PlacedHeight(j + 1, scale, aspect);
        for (int i = 0; i < image.width; ++i)
            sheet.Fill(x + i * scale, top, scale, bottom - top,
                       Colour(rgb8, image.pixels[static_cast<size_t>(j * image.width + i)]));
    }
}

// A 3x5 label font: digits, capitals and the four punctuation codes of the texts.
const char* LabelGlyph(char c) {
    static const char* const kLetters[26] = {
        "010101111101101", "110101110101110", "011100100100011", "110101101101110", "111100110100111",
        "111100110100100", "011100101101011", "101101111101101", "111010010010111", "001001001101010",
        "101101110101101", "100100100100111", "101111111101101", "110101101101101", "010101101101010",
        "110101110100100", "010101101111011", "110101110101101", "011100010001110", "111010010010010",
        "101101101101111", "101101101101010", "101101111111101", "101101010101101", "101101010010010",
        "111001010100111"};
    switch (c) {
        case '[': return "110100100100110";
        case '\\': return "100100010001001";
        case ']': return "011001001001011";
        case '^': return "010101000000000";
        default: return (c >= 'A' && c <= 'Z') ? kLetters[c - 'A'] : "000000000000000";
    }
}

void Label(Sheet& sheet, char c, int x, int y, int scale) {
    const char* bits = LabelGlyph(c);
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
            if (bits[r * 3 + k] == '1') sheet.Fill(x + k * scale, y + r * scale, scale, scale, kLabelColour);
}

// The emblem as the opening scene shows it: the square whose corners sample the
// points (64 + 64 sin a, 64 + 64 cos a) a quarter turn apart, which turns the
// texture's central disc, enlarges it by the square root of two and reflects
// it, over the expanded backdrop.
IndexedImage TurnedEmblem(const IndexedImage& sun, const IndexedImage& backdrop, double angle) {
    IndexedImage out;
    out.width = out.height = 128;
    out.pixels.resize(128 * 128);
    const double quarter = 1.5707963267948966;
    const Vec2 corner0{64 + 64 * std::sin(angle), 64 + 64 * std::cos(angle)};
    const Vec2 corner1{64 + 64 * std::sin(angle + quarter), 64 + 64 * std::cos(angle + quarter)};
    const Vec2 corner2{64 + 64 * std::sin(angle + 2 * quarter), 64 + 64 * std::cos(angle + 2 * quarter)};
    for (int r = 0; r < 128; ++r) {
        for (int n = 0; n < 128; ++n) {
            const Vec2 t = corner0 + (corner1 - corner0) * ((n + 0.5) / 128) + (corner2 - corner1) * ((r + 0.5) / 128);
            const int u = static_cast<int>(std::floor(t.x)), v = static_cast<int>(std::floor(t.y));
            const uint8_t texel = sun.pixels[static_cast<size_t>(((v & 127) * 128 + (u & 127)))];
            out.pixels[static_cast<size_t>(r * 128 + n)] =
                texel ? texel : backdrop.pixels[static_cast<size_t>((36 + r) * 320 + 96 + n)];
        }
    }
    return out;
}

// The composed picture of the zoom scene: the emblem's rows 102 down to 26
// (columns 20..105) at the top left, the mascot at x 240, y 50.
IndexedImage Composition(const IndexedImage& sun, const IndexedImage& mascot) {
    IndexedImage out;
    out.width = 320;
    out.height = 200;
    out.pixels.assign(320 * 200, 0);
    for (int r = 0; r < 77; ++r)
        for (int x = 0; x < 86; ++x)
            out.pixels[static_cast<size_t>(320 * r + x)] = sun.pixels[static_cast<size_t>(128 * (102 - r) + 20 + x)];
    for (int r = 0; r < 145; ++r)
        for (int x = 0; x < 75; ++x)
            out.pixels[static_cast<size_t>(320 * (50 + r) + 240 + x)] = mascot.pixels[static_cast<size_t>(75 * r + x)];
    return out;
}

// A text line set in the glyph strip, 10 pixels per character, as the show types it.
IndexedImage TextLine(const IndexedImage& font, const std::string& text) {
    IndexedImage out;
    out.width = static_cast<int>(10 * text.size());
    out.height = 9;
    out.pixels.assign(static_cast<size_t>(out.width) * 9, 0);
    for (size_t k = 0; k < text.size(); ++k) {
        const int g = text[k] - 65;
        if (g < 0 || g > 29) continue;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 10; ++c)
                out.pixels[static_cast<size_t>(r * out.width) + 10 * k + static_cast<size_t>(c)] =
                    font.pixels[static_cast<size_t>(r * 320 + 10 * g + c)];
    }
    return out;
}

bool Load(const std::string& path, IndexedImage* image) {
    std::string error;
    if (ReadIndexedPng(path, image, &error)) return true;
    std::fprintf(stderr, "gen-contact-sheet: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-contact-sheet <assets-dir> <output.png>\n");
        return 2;
    }
    const std::string dir = argv[1];
    Palette6 picturePalette{}, sunPalette{};
    std::string error;
    if (!ReadGimpPalette(dir + "/picture.gpl", &picturePalette, &error) ||
        !ReadGimpPalette(dir + "/sun.gpl", &sunPalette, &error)) {
        std::fprintf(stderr, "gen-contact-sheet: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> pictureRgb = PaletteTo8Bit(picturePalette);
    const std::vector<uint8_t> sunRgb = PaletteTo8Bit(sunPalette);
    IndexedImage title, backdrop, sun, mascot, font, frames[10];
    bool ok = Load(dir + "/title.png", &title) && Load(dir + "/backdrop.png", &backdrop) &&
              Load(dir + "/sun_texture.png", &sun) && Load(dir + "/mascot.png", &mascot) &&
              Load(dir + "/font.png", &font);
    for (int k = 0; ok && k < 10; ++k) ok = Load(dir + "/animation_" + std::to_string(k) + ".png", &frames[k]);
    if (!ok) return 1;

    const int gap = 16;
    Sheet sheet{1280 + 3 * gap, 0, {}};
    const int rowTitle = gap, rowSun = rowTitle + PlacedHeight(200, 2, kPixelAspect) + gap;
    const int rowFrames = rowSun + PlacedHeight(146, 3, kPixelAspect) + gap;
    const int rowFont = rowFrames + PlacedHeight(128, 1, kFinalePixelAspect) + gap;
    const int rowPalettes = rowFont + 22 + PlacedHeight(9, 4, kPixelAspect) + gap;
    sheet.height = rowPalettes + 2 * 24 + gap + gap;
    sheet.rgb.assign(static_cast<size_t>(sheet.width * sheet.height), kSheetColour);

    Place(sheet, title, pictureRgb, gap, rowTitle, 2);
    Place(sheet, backdrop, pictureRgb, 2 * gap + 640, rowTitle, 2);
    Place(sheet, sun, pictureRgb, gap, rowSun, 3);
    Place(sheet, mascot, pictureRgb, 2 * gap + 384, rowSun, 3);
    const int rightColumn = 3 * gap + 384 + 225;
    Place(sheet, TurnedEmblem(sun, backdrop, 0.4), pictureRgb, rightColumn, rowSun, 2);
    Place(sheet, Composition(sun, mascot), pictureRgb, rightColumn + 256 + gap, rowSun, 1);
    const int rowLines = rowSun + PlacedHeight(128, 2, kPixelAspect) + gap, lineHeight = PlacedHeight(9, 2, kPixelAspect);
    Place(sheet, TextLine(font, "ALWAYS_CURIOUS_AS_US"), pictureRgb, rightColumn, rowLines, 2);
    Place(sheet, TextLine(font, "QUICK_BROWN_FOX[_JAZZ\\_VEX_WHY]"), pictureRgb, rightColumn,
          rowLines + lineHeight + gap, 2);
    Place(sheet, TextLine(font, "ALWAYS_CURIOUS_AS_US"), pictureRgb, rightColumn, rowLines + 2 * (lineHeight + gap), 1);
    for (int k = 0; k < 10; ++k)
        Place(sheet, frames[k], frames[k].palette, gap + k * (128 + 1), rowFrames, 1, kFinalePixelAspect);
    // The glyph strip at four times its size, each cell labelled by the text
    // character that selects it ('A'..'Z', '[' colon, '\' comma, ']' stop, '^' blank).
    Place(sheet, font, pictureRgb, gap, rowFont + 22, 4);
    for (int g = 0; g < 32; ++g) Label(sheet, g < 30 ? static_cast<char>('A' + g) : ' ', gap + 40 * g + 14, rowFont, 3);
    for (int i = 0; i < 256; ++i) {
        const uint32_t picture = Colour(pictureRgb, static_cast<uint8_t>(i));
        const uint32_t sunColour = Colour(sunRgb, static_cast<uint8_t>(i));
        sheet.Fill(gap + 5 * i, rowPalettes, 5, 22, picture);
        sheet.Fill(gap + 5 * i, rowPalettes + 24, 5, 22, sunColour);
    }
    if (!WriteRgbPng(argv[2], sheet.width, sheet.height, sheet.rgb.data(), PngCompression::Smallest, &error)) {
        std::fprintf(stderr, "gen-contact-sheet: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
