// The embedded blocks (sizes, layouts, colour sets, palettes), their delivery
// procedures, the asset converter's checks, and the generators' reproducibility.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "effects/rotated_texture.h"
#include "tests/fuzz/png_chunks.h"
#include "tools/mask_aspect.h"
#include "tools/png_io.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/sine_tables.h"
#include "platform/common/light_measure.h"

namespace fs = std::filesystem;

namespace {

// Both paths come from macros defined outside this code. The std::string wrapper is needed because
// two plain character pointers cannot be joined with +.
const std::string kAssetsDir = std::string(QUILLMOOR_SOURCE_DIR) + "/assets";
const std::string kBinaryDir = QUILLMOOR_BINARY_DIR;

// Gtest's ASSERT macros cannot be used in a function that returns a value, so a failed read is
// only recorded here and the image is still returned. Callers therefore assert the pixel count
// before they index or compare the pixels.
IndexedImage ReadAsset(const std::string& name) {
    IndexedImage image;
    std::string error;
    EXPECT_TRUE(ReadIndexedPng(kAssetsDir + "/" + name, &image, &error)) << error;
    return image;
}

// A file that cannot be opened gives an empty vector and no error, so two missing files would
// compare equal. Callers have to check the size or that something was read.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Both ends of each range are included: with {64, 74} the values 64 and 74 pass and 75 does not.
// An empty list accepts nothing.
bool InAnyRange(uint8_t v, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [first, last] : ranges)
        if (v >= first && v <= last) return true;
    return false;
}

// A fresh directory under the system's temporary directory, removed at the end.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and afterwards it holds the real name. On failure the path stays empty; tests
        // assert against that before using the directory.
        std::string pattern = (fs::temp_directory_path() / "quillmoor-assets-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempDir() {
        // The overload with an error_code reports a failed removal through it, because an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Runs a command line; returns its exit status (or -1 when it did not exit).
int RunCommand(const std::string& command) {
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256
    // and has to be unpacked. A command killed by a signal gives -1 here or, if the shell reports
    // it, 128 plus the signal number, so an abort cannot pass for status 1.
    const int status = std::system(command.c_str());
    return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// ---- the embedded blocks ----------------------------------------------------

TEST(EmbeddedBlocks, TitlePictureUsesTitleColoursInRows53To195) {
    // The block is 320 pixels to the row, so the first pixel that may be coloured is 53 * 320 =
    // 16960 and the last is 195 * 320 + 319 = 62719.
    for (size_t i = 0; i < sizeof TitlePicture; ++i) {
        const uint8_t v = TitlePicture[i];
        const size_t y = i / 320;
        ASSERT_TRUE(v == 0 || InAnyRange(v, {{1, 14}, {16, 30}, {33, 47}, {51, 62}, {85, 95}}))
            << "pixel " << i << " colour " << int(v);
        if (y < 53 || y > 195) {
            ASSERT_EQ(v, 0) << "row " << y << " must be background";
        }
    }
    // The picture is not empty: the tube and its lettering are there.
    size_t drawn = 0;
    // An all-zero block would satisfy every check in the loop above; this count is what rules it
    // out.
    for (uint8_t v : TitlePicture) drawn += v != 0;
    EXPECT_GT(drawn, 5000u);
}

TEST(EmbeddedBlocks, SunTextureIsGoldOnTransparentInsideTheTurnedSquare) {
    size_t drawn = 0;
    for (size_t i = 0; i < sizeof SunTexture; ++i) {
        const uint8_t v = SunTexture[i];
        ASSERT_TRUE(v == 0 || InAnyRange(v, {{64, 74}})) << "texel " << i << " colour " << int(v);
        drawn += v != 0;
        // The emblem turns inside a 128-pixel square that spans 90.5 texels; only
        // the disc of radius 45 about (64, 64) is inside the square at every
        // angle, so a texel drawn beyond it would be cut off by the square's edge.
        const double du = static_cast<double>(i % 128) + 0.5 - 64, dv = static_cast<double>(i / 128) + 0.5 - 64;
        // Distances are taken from texel centres, hence the 0.5. On row 64, column 108 gives 44.5²
        // + 0.5² = 1980.5, within 2025, and may be drawn; column 109 gives 45.5² + 0.5² = 2070.5
        // and must be 0.
        if (du * du + dv * dv > 45.0 * 45.0) {
            ASSERT_EQ(v, 0) << "texel " << i << " outside the disc seen at every angle";
        }
    }
    EXPECT_GT(drawn, 3000u);
}

// The emblem is seen two ways on a display whose pixels are 1.2 times as tall as
// wide: turning in the opening scene, where every turn of the texture shows,
// and unturned, one texel per pixel, in the composed picture (texture rows 26..102,
// columns 20..105). No texture is round in both; it is drawn so that neither
// view strays far (major : minor axis at 4:3, from the mask's second moments).
struct EmblemAspects {
    double least = 1e9, median = 0, most = 0, composed = 0;
};

EmblemAspects MeasureEmblemAspects() {
    // The order matters: the buffers must exist before the texture is copied into one of them.
    // DrawRotatedTexture is given only an angle and an offset, so the texture reaches it through
    // SourceBuffer and the result is read back from BackBuffer.
    ObtainWorkBuffers();
    BuildSineTables();
    CopySunTexture(SourceBuffer);
    auto drawn = [](uint8_t v) { return v != 0; };
    std::vector<double> turning;
    for (uint16_t angle = 0; angle < 512; angle += 2) {  // every angle the turn can reach
        // MaskAspect counts every nonzero pixel it is shown, so pixels left from the previous
        // angle would distort the measured shape.
        std::memset(BackBuffer, 0, 65536);
        DrawRotatedTexture(angle, 11616);
        // 11616 is 36 * 320 + 96, which centres a 128 by 128 window on the 320 by 200 screen:
        // columns 96..223, rows 36..163. The draw and the measurement must use the same offset,
        // and the row pitch here is the screen's 320.
        turning.push_back(MaskAspect(BackBuffer + 11616, 128, 128, 320, 1.2, drawn));
    }
    std::sort(turning.begin(), turning.end());
    EmblemAspects a;
    // The values must be sorted first. There are 256 of them, an even number, so the index 128
    // picks the upper of the two middle values.
    a.least = turning.front(), a.most = turning.back(), a.median = turning[turning.size() / 2];
    // Columns 20..105 are 86 texels and rows 26..102 are 77. The pitch is now 128, since this
    // reads the texture itself and not the screen.
    a.composed = MaskAspect(SunTexture + 128 * 26 + 20, 86, 77, 128, 1.2, drawn);
    return a;
}

TEST(EmbeddedBlocks, SunEmblemStaysNearlyRoundTurningAndInTheComposedPicture) {
    const EmblemAspects a = MeasureEmblemAspects();
    // All the figures go into one string, so that whichever limit fails, the message shows the
    // whole set.
    const std::string figures = "turning " + std::to_string(a.least) + ".." + std::to_string(a.most) + " (median " +
                                std::to_string(a.median) + "), composed " + std::to_string(a.composed);
    EXPECT_LE(a.most, 1.31) << figures;
    EXPECT_LE(a.median, 1.23) << figures;
    // A major axis divided by a minor one cannot be below 1, so the lower limits check the
    // measurement itself rather than the drawing.
    EXPECT_GE(a.least, 1.0) << figures;
    EXPECT_LE(a.composed, 1.13) << figures;
    EXPECT_GE(a.composed, 1.0) << figures;
    // The composed picture shows the whole emblem: nothing of it lies outside its piece.
    for (int v = 0; v < 128; ++v) {
        for (int u = 0; u < 128; ++u) {
            if (v < 26 || v > 102 || u < 20 || u > 105) {
                ASSERT_EQ(SunTexture[128 * v + u], 0) << "texel (" << u << ", " << v << ") is cut off";
            }
        }
    }
}

TEST(EmbeddedBlocks, MascotUsesItsColoursAndHasAnEmptyLastRow) {
    for (size_t i = 0; i < sizeof MascotPicture; ++i)
        ASSERT_TRUE(MascotPicture[i] == 0 || InAnyRange(MascotPicture[i], {{96, 145}})) << "pixel " << i;
    // The picture is 75 pixels wide and 146 rows tall, so its last row starts at 75 * 145 = 10875
    // and ends with the block at 10949.
    for (size_t x = 0; x < 75; ++x) EXPECT_EQ(MascotPicture[75 * 145 + x], 0) << "column " << x;
}

TEST(EmbeddedBlocks, FontCellsKeepTheirGapAndTheEmptyCells) {
    for (size_t cell = 0; cell < 32; ++cell) {
        size_t ink = 0;
        for (size_t row = 0; row < 9; ++row) {
            for (size_t column = 0; column < 10; ++column) {
                // The 32 cells stand side by side in one strip of 320 pixels by 9 rows, so a
                // cell's rows lie 320 bytes apart. Row 4, column 9 of cell 1 is 320 * 4 + 10 + 9 =
                // 1299.
                const uint8_t v = FontBlock[320 * row + 10 * cell + column];
                ASSERT_TRUE(v == 0 || InAnyRange(v, {{76, 81}})) << "cell " << cell << " colour " << int(v);
                if (column == 9) {
                    EXPECT_EQ(v, 0) << "cell " << cell << " row " << row;
                }
                ink += v != 0;
            }
        }
        // Cells 0..28 hold glyphs and need at least four inked pixels each; cells 29..31 must stay
        // blank.
        if (cell < 29) {
            EXPECT_GT(ink, 3u) << "glyph cell " << cell << " is empty";
        } else {
            EXPECT_EQ(ink, 0u) << "cell " << cell << " must be empty";
        }
    }
}

// WCAG 2 contrast of two palette entries as the display shows them.
double Contrast(const uint8_t* palette, int a, int b) {
    // Taking the larger luminance over the smaller makes the order of a and b irrelevant and the
    // result at least 1. Equal entries give 1, and full white on black gives 1.05 / 0.05 = 21.
    const double la = PaletteEntryLuminance(palette, a), lb = PaletteEntryLuminance(palette, b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The credit pages stay on screen for over a minute: every pixel of every glyph
// reads against the background at least at body-text contrast (4.5 : 1).
TEST(EmbeddedBlocks, FontStrokesReadAgainstTheBackground) {
    size_t ink = 0, faint = 0;
    double least = 1e9;
    for (const uint8_t v : FontBlock) {
        if (v == 0) continue;
        ++ink;
        const double contrast = Contrast(PicturePaletteInitial, v, 0);
        least = std::min(least, contrast);
        // Faint pixels are counted instead of failing one by one, so a single message reports how
        // many there are and how low the contrast goes.
        faint += contrast < 4.5;
    }
    // This asks for more than 232 inked pixels, an average of over eight for each of the 29
    // glyphs. Without it an empty font would pass with no faint pixels.
    EXPECT_GT(ink, 29u * 8);
    EXPECT_EQ(faint, 0u) << faint << " of " << ink << " glyph pixels under 4.5 : 1, the faintest at " << least;
}

// The packed blocks read back in their documented bit orders give the source pictures.
TEST(EmbeddedBlocks, AnimationFramesPackFourPixelsPerByteLeftmostInLowBits) {
    for (int frame = 0; frame < 10; ++frame) {
        const IndexedImage image = ReadAsset("animation_" + std::to_string(frame) + ".png");
        ASSERT_EQ(image.pixels.size(), 128u * 128u);
        for (size_t y = 0; y < 128; ++y) {
            for (size_t x = 0; x < 128; ++x) {
                // A row of 128 pixels takes 32 bytes and a frame 32 * 128 = 4096. Pixel x = 5 of
                // the first row is in byte 1, shifted right by 2 * (5 % 4) = 2, so it is read from
                // bits 2 and 3.
                const uint8_t byte = AnimationBlock[4096 * static_cast<size_t>(frame) + 32 * y + x / 4];
                ASSERT_EQ((byte >> (2 * (x % 4))) & 3u, image.pixels[128 * y + x])
                    << "frame " << frame << " pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(EmbeddedBlocks, BackdropExpandsToItsSourcePicture) {
    const IndexedImage image = ReadAsset("backdrop.png");
    std::vector<uint8_t> expanded(65536, 0);
    ExpandBitmap(BackdropBitmap, expanded.data());
    // The size has to be settled before the comparison below, which runs over the image's own
    // length: an image that failed to load would be an empty range and compare equal.
    ASSERT_EQ(image.pixels.size(), 64000u);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), expanded.begin()));
    // Counting the zero pixels from both sides catches a backdrop that is nearly all one colour,
    // which could still match its source file exactly.
    size_t ground = 0;
    for (size_t i = 0; i < 64000; ++i) ground += expanded[i] == 0;
    EXPECT_GT(ground, 10000u);
    EXPECT_LT(ground, 54000u);
}

TEST(EmbeddedBlocks, PicturesEqualTheirSourceFiles) {
    struct Case {
        const char* file;
        const uint8_t* block;
        size_t size;
    };
    for (const Case& c : {Case{"title.png", TitlePicture, sizeof TitlePicture},
                          Case{"sun_texture.png", SunTexture, sizeof SunTexture},
                          Case{"mascot.png", MascotPicture, sizeof MascotPicture},
                          Case{"font.png", FontBlock, sizeof FontBlock}}) {
        const IndexedImage image = ReadAsset(c.file);
        // This has to be a fatal check, because memcmp reads c.size bytes from the image whatever
        // its real length.
        ASSERT_EQ(image.pixels.size(), c.size) << c.file;
        EXPECT_EQ(std::memcmp(image.pixels.data(), c.block, c.size), 0) << c.file;
    }
}

TEST(EmbeddedBlocks, ModuleIsTheSourceFileByteForByte) {
    const fs::path module = kAssetsDir + "/quillmoor.s3m";
    if (!fs::exists(module)) GTEST_SKIP() << "assets/quillmoor.s3m not written yet";
    const std::vector<uint8_t> bytes = ReadBytes(module);
    ASSERT_EQ(bytes.size(), sizeof ModuleBlock);
    EXPECT_EQ(std::memcmp(bytes.data(), ModuleBlock, sizeof ModuleBlock), 0);
    // The S3M format keeps its signature at offset 44 of the header, so this catches a file of
    // another kind that was embedded under the right name.
    EXPECT_EQ(std::memcmp(ModuleBlock + 44, "SCRM", 4), 0);
}

// ---- palettes ---------------------------------------------------------------

struct FixedEntry {
    // The range includes both ends, and every entry in it must hold the same colour. A single
    // entry is written with first equal to last.
    int first, last;
    uint8_t r, g, b;
};

void ExpectFixed(const uint8_t* palette, const std::vector<FixedEntry>& entries, const char* name) {
    for (const FixedEntry& e : entries) {
        for (int i = e.first; i <= e.last; ++i) {
            EXPECT_EQ(palette[3 * i], e.r) << name << " entry " << i;
            EXPECT_EQ(palette[3 * i + 1], e.g) << name << " entry " << i;
            EXPECT_EQ(palette[3 * i + 2], e.b) << name << " entry " << i;
        }
    }
    // VGA DAC components have six bits, so 63 is the largest value. This runs over all 768
    // components, including entries the list leaves out, such as the inner steps 2..14 of the ramp
    // from 1 to 15.
    for (int k = 0; k < 768; ++k) EXPECT_LE(palette[k], 63) << name << " component " << k;
}

TEST(EmbeddedPalettes, PicturePaletteKeepsItsFixedEntries) {
    ExpectFixed(PicturePaletteInitial,
                {{0, 0, 11, 8, 13},      {1, 1, 14, 14, 15},     {15, 15, 29, 29, 33},   {16, 16, 12, 10, 14},
                 {31, 31, 55, 55, 55},   {32, 32, 63, 63, 63},   {33, 33, 20, 10, 13},   {47, 47, 35, 20, 23},
                 {48, 48, 15, 13, 13},   {62, 62, 32, 26, 26},   {63, 63, 63, 63, 63},   {64, 64, 15, 10, 15},
                 {74, 74, 50, 41, 23},   {75, 75, 6, 9, 6},      {81, 81, 39, 49, 48},   {82, 84, 63, 63, 63},
                 {85, 85, 14, 8, 14},    {95, 95, 28, 16, 20},   {96, 96, 20, 18, 19},   {113, 113, 63, 63, 63},
                 {146, 146, 63, 63, 63}, {147, 147, 14, 10, 14}, {148, 255, 63, 63, 63}},
                "PicturePalette");
}

TEST(EmbeddedPalettes, SunPaletteKeepsItsFixedEntries) {
    ExpectFixed(SunPalette,
                {{0, 0, 20, 11, 11}, {31, 31, 62, 58, 53}, {32, 39, 63, 63, 63}, {40, 40, 63, 49, 63},
                 {41, 255, 63, 63, 63}},
                "SunPalette");
}

// Each ramp brightens steadily from its first entry to its last, without jumps,
// so shading through it shows no bands. The sun object's ramp climbs smoothly to
// a saturated yellow at 30; its fixed top entry 31 is the pale core above it,
// brighter still (its step shows only where the most triangles overlap).
TEST(EmbeddedPalettes, RampsBrightenSmoothly) {
    struct Ramp {
        const uint8_t* palette;
        int first, last;
    };
    const Ramp ramps[] = {{PicturePaletteInitial, 1, 15},  {PicturePaletteInitial, 16, 31},
                          {PicturePaletteInitial, 33, 47}, {PicturePaletteInitial, 48, 62},
                          {PicturePaletteInitial, 64, 74}, {PicturePaletteInitial, 75, 81},
                          {PicturePaletteInitial, 85, 95}, {PicturePaletteInitial, 96, 113},
                          {SunPalette, 0, 30}};
    for (const Ramp& ramp : ramps) {
        // Starting at first + 1 keeps both entries of each pair inside the ramp, so the step
        // between neighbouring ramps, such as 15 to 16, is not judged.
        for (int i = ramp.first + 1; i <= ramp.last; ++i) {
            const uint8_t* a = ramp.palette + 3 * (i - 1);
            const uint8_t* b = ramp.palette + 3 * i;
            // Brightness is taken as the plain sum of the three components, and equal neighbours
            // pass. The limit below is per component, so a change of hue at the same sum is still
            // held to 8.
            EXPECT_GE(b[0] + b[1] + b[2], a[0] + a[1] + a[2]) << "entry " << i << " darker than " << i - 1;
            for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(b[k] - a[k]), 8) << "jump at entry " << i;
        }
    }
    const uint8_t *yellow = SunPalette + 3 * 30, *core = SunPalette + 3 * 31;
    EXPECT_GT(core[0] + core[1] + core[2], yellow[0] + yellow[1] + yellow[2]);
}

// ---- delivery ---------------------------------------------------------------

TEST(ExpandBitmap, ReadsBitZeroFirstThenSevenDownToOne) {
    struct Case {
        uint8_t byte;
        uint8_t pixels[8];
    };
    // A set bit gives colour 0 and a clear bit 147. Bit 0 is pixel 0, bit 7 is pixel 1, and so on
    // down to bit 1 at pixel 7; 0x40 has only bit 6 set, so only pixel 2 becomes 0.
    const Case cases[] = {
        {0x00, {147, 147, 147, 147, 147, 147, 147, 147}},
        {0xFF, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x01, {0, 147, 147, 147, 147, 147, 147, 147}},
        {0x80, {147, 0, 147, 147, 147, 147, 147, 147}},
        {0x02, {147, 147, 147, 147, 147, 147, 147, 0}},
        {0x40, {147, 147, 0, 147, 147, 147, 147, 147}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> source(65536, 0);
        source[0] = c.byte;
        // The same byte at the very end checks that the expansion covers the whole bitmap: source
        // byte 7999 becomes pixels 63992..63999.
        source[7999] = c.byte;
        const std::vector<uint8_t> sourceBefore = source;
        // The filler 0x5A is neither 0 nor 147, so it cannot be mistaken for an expanded pixel,
        // and a write of either colour past pixel 63999 shows up.
        std::vector<uint8_t> dest(65536, 0x5A);
        ExpandBitmap(source.data(), dest.data());
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(dest[k], c.pixels[k]) << "byte " << int(c.byte) << " pixel " << k;
            EXPECT_EQ(dest[63992 + k], c.pixels[k]) << "last byte " << int(c.byte) << " pixel " << k;
        }
        // Pixel 8 comes from source byte 1, which is 0, so the bits of the first byte must not
        // spill over into it.
        EXPECT_EQ(dest[8], 147);
        for (size_t i = 64000; i < 65536; ++i) ASSERT_EQ(dest[i], 0x5A) << "dest " << i << " written";
        EXPECT_EQ(source, sourceBefore);
    }
}

TEST(Delivery, CopiesWholeBlocksAndNothingBeyond) {
    struct Case {
        const char* name;
        std::function<void(uint8_t*)> deliver;
        const uint8_t* block;
        size_t size;
    };
    const Case cases[] = {
        {"CopyAnimationBlock", CopyAnimationBlock, AnimationBlock, sizeof AnimationBlock},
        {"CopySunTexture", CopySunTexture, SunTexture, sizeof SunTexture},
        {"CopyFontBlock", CopyFontBlock, FontBlock, sizeof FontBlock},
        {"CopyMascotPicture", CopyMascotPicture, MascotPicture, sizeof MascotPicture},
        {"CopySunPalette", CopySunPalette, SunPalette, sizeof SunPalette},
        {"CopyBackdropBitmap", CopyBackdropBitmap, BackdropBitmap, sizeof BackdropBitmap},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(65536);
        // Multiplying by 7 gives 256 consecutive bytes 256 different values, so a run of constant
        // bytes written past the block cannot match what was there.
        for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 3);
        const std::vector<uint8_t> before = buffer;
        c.deliver(buffer.data());
        EXPECT_EQ(std::memcmp(buffer.data(), c.block, c.size), 0) << c.name;
        // The comparison starts at the block's size and runs to the end of the 64 KB buffer, so
        // the check covers an overrun of any length within it.
        EXPECT_TRUE(std::equal(buffer.begin() + static_cast<long>(c.size), buffer.end(),
                               before.begin() + static_cast<long>(c.size)))
            << c.name << " wrote past its block";
    }
}

TEST(Delivery, ShowTitlePictureWritesTheVisibleScreenOnly) {
    // The pattern is a function of the index, so the check after the call can recompute it and
    // needs no saved copy. The 1536 bytes beyond the 64,000 visible ones must still hold it.
    for (size_t i = 0; i < sizeof Screen; ++i) Screen[i] = static_cast<uint8_t>(i * 13 + 1);
    ShowTitlePicture();
    EXPECT_EQ(std::memcmp(Screen, TitlePicture, 64000), 0);
    for (size_t i = 64000; i < sizeof Screen; ++i) ASSERT_EQ(Screen[i], static_cast<uint8_t>(i * 13 + 1)) << i;
}

// ---- the converter ----------------------------------------------------------

// A complete copy of the committed source assets in a temporary directory, one
// file of which each case then breaks.
class AssetConvert : public ::testing::Test {
public:
    // A fatal failure in SetUp keeps gtest from running the test body, so FreshCopy does not get
    // to work on an empty path.
    void SetUp() override { ASSERT_FALSE(dir.path.empty()); }
    // Empties the directory and copies the committed assets into it.
    void FreshCopy() {
        // This also removes out.cpp and stderr.txt of the previous run, so whatever a case finds
        // there afterwards was written by its own run.
        for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove(entry.path());
        for (const auto& entry : fs::directory_iterator(kAssetsDir)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".png" || ext == ".gpl" || ext == ".s3m")
                fs::copy_file(entry.path(), dir.path / entry.path().filename());
        }
    }
    // Runs asset-convert on the directory; returns the exit status and its stderr in `message`.
    int Convert(std::string* message) {
        const fs::path out = dir.path / "out.cpp", err = dir.path / "stderr.txt";
        // std::system returns only a status, so the messages are sent to a file and read back. The
        // single quotes keep paths with spaces in one piece.
        const int status = RunCommand("'" + kBinaryDir + "/asset-convert' '" + dir.path.string() + "' '" +
                                      out.string() + "' 2> '" + err.string() + "'");
        *message = ReadText(err);
        return status;
    }
    // The change goes through decoding and encoding, so the result is still a well-formed PNG and
    // only its contents are wrong. A failed ASSERT returns from this helper alone; the calling
    // test goes on, marked as failed.
    void Rewrite(const std::string& name, const std::function<void(IndexedImage&)>& change) {
        IndexedImage image;
        std::string error;
        ASSERT_TRUE(ReadIndexedPng((dir.path / name).string(), &image, &error)) << error;
        change(image);
        ASSERT_TRUE(WriteIndexedPng((dir.path / name).string(), image, &error)) << error;
    }
    // This works on the raw file, so no checksum is renewed: a change that should get past the
    // chunk checks must repair the CRC itself.
    void EditBytes(const std::string& name, const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> bytes = ReadBytes(dir.path / name);
        change(bytes);
        // The stream is a temporary, closed and flushed at the end of this statement, so the
        // converter started next reads the complete file.
        std::ofstream(dir.path / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void ReplaceLine(const std::string& name, const std::string& from, const std::string& to) {
        std::string text = ReadText(dir.path / name);
        const size_t at = text.find(from);
        // If the committed palette no longer holds this text, the case would otherwise test an
        // undamaged file. Only the first occurrence is replaced.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(dir.path / name, std::ios::binary | std::ios::trunc) << text;
    }
    TempDir dir;
};

TEST_F(AssetConvert, AcceptsTheCommittedAssets) {
    FreshCopy();
    std::string message;
    ASSERT_EQ(Convert(&message), 0) << message;
    const std::string out = ReadText(dir.path / "out.cpp");
    // The array bounds are part of the text searched for, so a block of another size fails even if
    // its name is there. The backdrop, for one, is 64000 / 8 = 8000 bytes.
    for (const char* block : {"TitlePicture[64000]", "BackdropBitmap[8000]", "SunTexture[16384]",
                              "MascotPicture[10950]", "FontBlock[2880]", "AnimationBlock[40960]", "SunPalette[768]",
                              "PicturePaletteInitial[768]", "ModuleBlock[54575]"})
        EXPECT_NE(out.find(std::string("extern const uint8_t ") + block + " = {"), std::string::npos) << block;
}

TEST_F(AssetConvert, RejectsBrokenAssetsNamingTheFile) {
    // Each case breaks one file of a complete set; the converter must end with
    // status 1 (never abort), its message must name the file and the fault, and
    // no output may be left behind.
    struct Case {
        const char* file;
        std::function<void(AssetConvert&)> breakIt;
        const char* fault;
    };
    // This only builds a closure; the damage is done when the loop calls breakIt after a fresh
    // copy. Several cases use a colour the picture allows, so that only the place is wrong: font
    // index 320 * 4 + 19 is column 9 of cell 1, and index 302 is column 2 of cell 30.
    auto setPixel = [](const char* file, size_t index, uint8_t value) {
        return [=](AssetConvert& t) { t.Rewrite(file, [=](IndexedImage& i) { i.pixels[index] = value; }); };
    };
    // The palette files hold components scaled to 0..255. 61 is a proper level, 15 * 255 / 63
    // rounded, so only the fixed value 14 (written 57) is violated; 254 is no level at all, since
    // 62 gives 251 and 63 gives 255.
    auto replace = [](const char* file, const char* from, const char* to) {
        return [=](AssetConvert& t) { t.ReplaceLine(file, from, to); };
    };
    // Byte-level damage a picture editor or a broken copy could leave, each made
    // to pass the chunk checksums so that only the deeper check can catch it.
    auto editPng = [](const char* file, std::function<void(std::vector<uint8_t>&)> change) {
        return [=](AssetConvert& t) { t.EditBytes(file, change); };
    };
    auto header = [](std::vector<uint8_t>& b) { return *FindChunk(PngChunks(b), "IHDR"); };
    // A PNG starts with an 8-byte signature, then the length and type of IHDR, so the width is at
    // byte 16 and the height at 20, both big-endian. The CRC must be renewed last, as it covers
    // these bytes.
    auto huge = [=](std::vector<uint8_t>& b) {
        PutBe32(b, 16, 1000000);
        PutBe32(b, 20, 1000000);
        FixChunkCrc(b, header(b));
    };
    auto twoBitDepth = [=](std::vector<uint8_t>& b) {
        // Byte 24 is the bit depth, right after the height. The header now promises fewer bits per
        // pixel than the data holds, which the decoder notices only when it unpacks the picture.
        b[24] = 2;
        FixChunkCrc(b, header(b));
    };
    auto badZlibChecksum = [](std::vector<uint8_t>& b) {
        const PngChunk data = *FindChunk(PngChunks(b), "IDAT");
        // A zlib stream ends with a checksum of the unpacked data, which this spoils. The chunk's
        // own CRC is then made right again, or the decoder would stop there first.
        b[data.dataOffset() + data.length - 1] ^= 0x55;
        FixChunkCrc(b, data);
    };
    auto commentWithBadCrc = [](std::vector<uint8_t>& b) {
        std::vector<uint8_t> comment = MakeChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
        // A chunk ends with its CRC, so flipping a bit of the last byte spoils the checksum and
        // leaves the text intact. Byte 33 is the first place after the signature (8) and the whole
        // IHDR chunk (25).
        comment.back() ^= 1;
        b.insert(b.begin() + 33, comment.begin(), comment.end());
    };
    auto trailingBytes = [](std::vector<uint8_t>& b) { b.push_back('\n'); };
    auto shortTitle = [](AssetConvert& t) {
        t.Rewrite("title.png", [](IndexedImage& i) {
            // The height and the pixel count have to shrink together, so that the file written is
            // a valid picture that is merely one row short.
            i.height = 199;
            i.pixels.resize(320 * 199);
        });
    };
    const Case cases[] = {
        {"title.png", shortTitle, "is 320x199, must be 320x200"},
        {"title.png", editPng("title.png", huge), "is 1000000x1000000, must be 320x200"},
        {"animation_3.png", editPng("animation_3.png", twoBitDepth), "Too much image data"},
        {"backdrop.png", editPng("backdrop.png", badZlibChecksum), "incorrect data check"},
        {"mascot.png", editPng("mascot.png", commentWithBadCrc), "tEXt: CRC error"},
        {"font.png", editPng("font.png", trailingBytes), "bytes after the end of the picture"},
        {"title.png", setPixel("title.png", 100, 15), "colour 15"},
        {"sun_texture.png", setPixel("sun_texture.png", 5, 75), "colour 75"},
        {"mascot.png", setPixel("mascot.png", 75 * 145 + 3, 100), "last row"},
        {"font.png", setPixel("font.png", 320 * 4 + 19, 80), "column 9 of glyph cell 1"},
        {"font.png", setPixel("font.png", 302, 80), "glyph cell 30 must be empty"},
        {"backdrop.png", setPixel("backdrop.png", 640, 1), "colour 1,"},
        {"animation_7.png", setPixel("animation_7.png", 9, 4), "colour 4"},
        {"picture.gpl", replace("picture.gpl", " 57  40  57\tIndex 147", " 61  40  57\tIndex 147"), "entry 147"},
        {"sun.gpl", replace("sun.gpl", "255 198 255\tIndex 40", "255 255 255\tIndex 40"), "entry 40"},
        {"picture.gpl", replace("picture.gpl", "255 255 255\tIndex 200", "254 255 255\tIndex 200"), "value 254"},
        {"picture.gpl", replace("picture.gpl", "255 255 255\tIndex 255\n", ""), "has 255 entries"},
        {"mascot.png", [](AssetConvert& t) { fs::remove(t.dir.path / "mascot.png"); }, "cannot be opened"},
        {"sun.gpl", [](AssetConvert& t) { fs::remove(t.dir.path / "sun.gpl"); }, "is missing"},
        {"quillmoor.s3m",
         [](AssetConvert& t) { std::ofstream(t.dir.path / "quillmoor.s3m", std::ios::binary) << "SCRM"; },
         "must be exactly 54575"},
    };
    for (const Case& c : cases) {
        // Several cases break the same file, so each needs an undamaged set; otherwise an earlier
        // fault could be the one reported.
        FreshCopy();
        c.breakIt(*this);
        std::string message;
        EXPECT_EQ(Convert(&message), 1) << c.file << ": " << c.fault << ": " << message;
        // Exactly one newline means one line of message: neither silence nor a string of follow-on
        // errors.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.file << ": " << message;
        EXPECT_NE(message.find(c.file), std::string::npos) << c.fault << ": " << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << c.file << ": " << message;
        EXPECT_FALSE(fs::exists(dir.path / "out.cpp")) << c.file << ": output left behind";
    }
}

// ---- the generators -----------------------------------------------------------

TEST(PictureGenerator, ReproducesTheCommittedAssetsByteForByte) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_EQ(RunCommand("'" + kBinaryDir + "/gen-pictures' '" + dir.path.string() + "'"), 0);
    std::vector<std::string> files = {"title.png", "backdrop.png", "sun_texture.png", "mascot.png",
                                      "font.png",  "picture.gpl",  "sun.gpl"};
    for (int k = 0; k < 10; ++k) files.push_back("animation_" + std::to_string(k) + ".png");
    for (const std::string& name : files) {
        const std::vector<uint8_t> made = ReadBytes(dir.path / name);
        // A file missing on both sides would read as two empty vectors and pass the comparison
        // below, so the generated one must first be shown to have contents.
        EXPECT_FALSE(made.empty()) << name << " not written";
        EXPECT_EQ(made, ReadBytes(kAssetsDir + "/" + name)) << name << " differs from the committed file";
    }
}
