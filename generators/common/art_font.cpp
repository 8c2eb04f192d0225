// The glyph strip: lower-case letters, colon, comma and full stop drawn from a
// table of pixel rows, shaded light at the top to darker at the foot, with a
// one-pixel shadow down and to the right.
#include <algorithm>
#include <string>

#include "generators/common/art_pictures.h"

namespace {

// Nine rows per glyph: ascenders from row 0, x-height rows 2..6 (baseline 6),
// descenders rows 7..8. '#' is ink. Glyphs are at most 8 columns wide.
const char* const kGlyphs[29][9] = {
    {"", "", ".####", "....##", ".#####", "##..##", ".#####", "", ""},            // a
    {"##", "##", "#####", "##..##", "##..##", "##..##", "#####", "", ""},         // b
    {"", "", ".####", "##", "##", "##", ".####", "", ""},                         // c
    {"....##", "....##", ".#####", "##..##", "##..##", "##..##", ".#####", "", ""},  // d
    {"", "", ".####", "##..##", "######", "##", ".####", "", ""},                 // e
    {"..###", ".##", "####", ".##", ".##", ".##", ".##", "", ""},                 // f
    {"", "", ".#####", "##..##", "##..##", "##..##", ".#####", "....##", ".####"},  // g
    {"##", "##", "#####", "##..##", "##..##", "##..##", "##..##", "", ""},        // h
    {".##", "", "###", ".##", ".##", ".##", "####", "", ""},                      // i
    {"...##", "", "..###", "...##", "...##", "...##", "...##", "...##", "####"},  // j
    {"##", "##", "##..##", "##.##", "####", "##.##", "##..##", "", ""},           // k
    {"###", ".##", ".##", ".##", ".##", ".##", "####", "", ""},                   // l
    {"", "", "#######", "##.##.##", "##.##.##", "##.##.##", "##.##.##", "", ""},  // m
    {"", "", "#####", "##..##", "##..##", "##..##", "##..##", "", ""},            // n
    {"", "", ".####", "##..##", "##..##", "##..##", ".####", "", ""},             // o
    {"", "", "#####", "##..##", "##..##", "##..##", "#####", "##", "##"},         // p
    {"", "", ".#####", "##..##", "##..##", "##..##", ".#####", "....##", "....##"},  // q
    {"", "", "##.###", "###", "##", "##", "##", "", ""},                          // r
    {"", "", ".#####", "##", ".####", "....##", "#####", "", ""},                 // s
    {".##", ".##", "#####", ".##", ".##", ".##", "..###", "", ""},                // t
    {"", "", "##..##", "##..##", "##..##", "##..##", ".#####", "", ""},           // u
    {"", "", "##..##", "##..##", "##..##", ".####", "..##", "", ""},              // v
    {"", "", "##.##.##", "##.##.##", "##.##.##", "##.##.##", ".######", "", ""},  // w
    {"", "", "##..##", ".####", "..##", ".####", "##..##", "", ""},               // x
    {"", "", "##..##", "##..##", "##..##", "##..##", ".#####", "....##", ".####"},  // y
    {"", "", "######", "...##", "..##", ".##", "######", "", ""},                 // z
    {"", "", "##", "##", "", "##", "##", "", ""},                                 // colon
    {"", "", "", "", "", "##", "##", ".#", "#"},                                  // comma
    {"", "", "", "", "", "##", "##", "", ""},                                     // full stop
};

// Ink colour of each row: 81 at the top down to 78 at the foot; 76 is the shadow.
const uint8_t kRowColour[9] = {81, 81, 81, 80, 80, 79, 78, 78, 78};
constexpr uint8_t kShadow = 76;

}  // namespace

std::vector<uint8_t> DrawFontStrip() {
    std::vector<uint8_t> strip(320 * 9, 0);
    for (int g = 0; g < 29; ++g) {
        int width = 0;
        for (const char* row : kGlyphs[g]) width = std::max(width, static_cast<int>(std::string(row).size()));
        // Centre glyph plus shadow within columns 0..8; column 9 stays empty.
        const int left = 10 * g + (8 - width) / 2;
        auto ink = [&](int r, int c) {
            if (r < 0 || r >= 9 || c < 0) return false;
            const std::string row = kGlyphs[g][r];
            return c < static_cast<int>(row.size()) && row[static_cast<size_t>(c)] == '#';
        };
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c <= width; ++c) {
                uint8_t v = 0;
                if (ink(r, c)) v = kRowColour[r];
                else if (ink(r - 1, c - 1)) v = kShadow;
                strip[static_cast<size_t>(320 * r + left + c)] = v;
            }
        }
    }
    return strip;
}
