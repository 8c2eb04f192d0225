// The glyph strip: lower-case letters, colon, comma and full stop drawn from a
// table of pixel rows in strokes two pixels wide, shaded light at the top to a
// little darker at the foot. The letters are typed in 10-pixel cells, so they
// are drawn as wide as the cell allows (7 columns, 8 for m and w) and stand
// three pixels apart; every shade keeps at least 5.5 : 1 contrast against the
// background (entries 79..81 of the picture palette).
#include <algorithm>
#include <string>

#include "generators/common/art_pictures.h"

namespace {

// Nine rows per glyph: ascenders from row 0, x-height rows 2..6 (baseline 6),
// descenders rows 7..8. '#' is ink. Glyphs are at most 8 columns wide.
const char* const kGlyphs[29][9] = {
    {"", "", ".#####.", ".....##", ".######", "##...##", ".######", "", ""},                  // a
    {"##", "##", "######.", "##...##", "##...##", "##...##", "######.", "", ""},              // b
    {"", "", ".######", "##", "##", "##", ".######", "", ""},                                 // c
    {".....##", ".....##", ".######", "##...##", "##...##", "##...##", ".######", "", ""},    // d
    {"", "", ".#####.", "##...##", "#######", "##", ".######", "", ""},                       // e
    {"...####", "..##", "######", "..##", "..##", "..##", "..##", "", ""},                    // f
    {"", "", ".######", "##...##", "##...##", "##...##", ".######", ".....##", "######."},     // g
    {"##", "##", "######.", "##...##", "##...##", "##...##", "##...##", "", ""},              // h
    {"..##", "", "####", "..##", "..##", "..##", "######", "", ""},                           // i
    {"....##", "", "..####", "....##", "....##", "....##", "....##", "....##", "#####"},      // j
    {"##", "##", "##...##", "##..##", "#####", "##..##", "##...##", "", ""},                  // k
    {"####", "..##", "..##", "..##", "..##", "..##", "######", "", ""},                       // l
    {"", "", "#######.", "##.##.##", "##.##.##", "##.##.##", "##.##.##", "", ""},             // m
    {"", "", "######.", "##...##", "##...##", "##...##", "##...##", "", ""},                  // n
    {"", "", ".#####.", "##...##", "##...##", "##...##", ".#####.", "", ""},                  // o
    {"", "", "######.", "##...##", "##...##", "##...##", "######.", "##", "##"},              // p
    {"", "", ".######", "##...##", "##...##", "##...##", ".######", ".....##", ".....##"},     // q
    {"", "", "##.####", "####", "##", "##", "##", "", ""},                                    // r
    {"", "", ".######", "##", ".#####.", ".....##", "######.", "", ""},                       // s
    {"..##", "..##", "######", "..##", "..##", "..##", "...###", "", ""},                     // t
    {"", "", "##...##", "##...##", "##...##", "##...##", ".######", "", ""},                  // u
    {"", "", "##...##", "##...##", "##...##", ".##.##", "..###", "", ""},                     // v
    {"", "", "##.##.##", "##.##.##", "##.##.##", "##.##.##", ".######.", "", ""},             // w
    {"", "", "##...##", ".##.##", "..###", ".##.##", "##...##", "", ""},                      // x
    {"", "", "##...##", "##...##", "##...##", "##...##", ".######", ".....##", "######."},     // y
    {"", "", "#######", "....##", "..###", ".##", "#######", "", ""},                         // z
    {"", "", "##", "##", "", "##", "##", "", ""},                                             // colon
    {"", "", "", "", "", "##", "##", ".#", "#"},                                              // comma
    {"", "", "", "", "", "##", "##", "", ""},                                                 // full stop
};

// Ink colour of each row: 81 at the top down to 79 at the foot.
const uint8_t kRowColour[9] = {81, 81, 81, 80, 80, 79, 79, 79, 79};

}  // namespace

std::vector<uint8_t> DrawFontStrip() {
    std::vector<uint8_t> strip(320 * 9, 0);
    for (int g = 0; g < 29; ++g) {
        int width = 0;
        for (const char* row : kGlyphs[g]) width = std::max(width, static_cast<int>(std::string(row).size()));
        // Centre the glyph within columns 0..8; column 9 stays empty.
        const int left = 10 * g + (9 - width) / 2;
        auto ink = [&](int r, int c) {
            const std::string row = kGlyphs[g][r];
            return c < static_cast<int>(row.size()) && row[static_cast<size_t>(c)] == '#';
        };
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < width; ++c)
                if (ink(r, c)) strip[static_cast<size_t>(320 * r + left + c)] = kRowColour[r];
        }
    }
    return strip;
}
