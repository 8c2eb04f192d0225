// Builds the picture and sun palettes from their fixed entries and smooth
// ramps, and writes and reads them as GIMP palette text.
#include "generators/common/art_palettes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

void Set(Palette6& p, int index, Rgb c) {
    p[3 * index] = static_cast<uint8_t>(std::lround(c.r));
    p[3 * index + 1] = static_cast<uint8_t>(std::lround(c.g));
    p[3 * index + 2] = static_cast<uint8_t>(std::lround(c.b));
}

// Entries first..last along the quadratic Bezier from `from` over `bend` to `to`;
// the end entries are exactly `from` and `to`.
void Ramp(Palette6& p, int first, int last, Rgb from, Rgb bend, Rgb to) {
    for (int i = first; i <= last; ++i) {
        const double t = static_cast<double>(i - first) / (last - first);
        const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
        Set(p, i, {a * from.r + b * bend.r + c * to.r, a * from.g + b * bend.g + c * to.g,
                   a * from.b + b * bend.b + c * to.b});
    }
}

// Entries from the first key's index to the last key's along a smooth curve
// through every key colour (monotone cubic through each component, so no
// component overshoots its neighbouring keys); the key entries are exact.
struct Key {
    int index;
    Rgb colour;
};

void RampThrough(Palette6& p, const std::vector<Key>& keys) {
    const size_t n = keys.size();
    auto component = [&](size_t k, int c) {
        return c == 0 ? keys[k].colour.r : c == 1 ? keys[k].colour.g : keys[k].colour.b;
    };
    double value[3][256] = {};
    for (int c = 0; c < 3; ++c) {
        // Fritsch-Carlson tangents: the mean of the neighbouring slopes, 0 at a
        // turn, limited so the curve stays monotone between keys.
        std::vector<double> slope(n - 1), tangent(n);
        for (size_t k = 0; k + 1 < n; ++k)
            slope[k] = (component(k + 1, c) - component(k, c)) / (keys[k + 1].index - keys[k].index);
        tangent[0] = slope[0];
        tangent[n - 1] = slope[n - 2];
        for (size_t k = 1; k + 1 < n; ++k)
            tangent[k] = slope[k - 1] * slope[k] <= 0 ? 0 : (slope[k - 1] + slope[k]) / 2;
        for (size_t k = 0; k + 1 < n; ++k) {
            if (slope[k] == 0) {
                tangent[k] = tangent[k + 1] = 0;
                continue;
            }
            const double a = tangent[k] / slope[k], b = tangent[k + 1] / slope[k], h = std::hypot(a, b);
            if (h > 3) tangent[k] *= 3 / h, tangent[k + 1] *= 3 / h;
        }
        for (size_t k = 0; k + 1 < n; ++k) {
            const double width = keys[k + 1].index - keys[k].index;
            for (int i = keys[k].index; i <= keys[k + 1].index; ++i) {
                const double t = (i - keys[k].index) / width, t2 = t * t, t3 = t2 * t;
                value[c][i] = (2 * t3 - 3 * t2 + 1) * component(k, c) + (t3 - 2 * t2 + t) * width * tangent[k] +
                              (-2 * t3 + 3 * t2) * component(k + 1, c) + (t3 - t2) * width * tangent[k + 1];
            }
        }
    }
    for (int i = keys.front().index; i <= keys.back().index; ++i) Set(p, i, {value[0][i], value[1][i], value[2][i]});
}

// A straight ramp: the bend halfway between the ends.
void Ramp(Palette6& p, int first, int last, Rgb from, Rgb to) {
    Ramp(p, first, last, from, {(from.r + to.r) / 2, (from.g + to.g) / 2, (from.b + to.b) / 2}, to);
}

constexpr Rgb kWhite{63, 63, 63};

}  // namespace

Palette6 BuildPicturePalette() {
    Palette6 p{};
    for (int i = 0; i < 256; ++i) Set(p, i, kWhite);
    Set(p, 0, {11, 8, 13});
    Ramp(p, 1, 15, {14, 14, 15}, {29, 29, 33});                 // cool grey: tube metal in shadow
    Ramp(p, 16, 31, {12, 10, 14}, {30, 28, 33}, {55, 55, 55});   // bright grey: the tube's shine
    Ramp(p, 33, 47, {20, 10, 13}, {35, 20, 23});                 // wine red: the paint
    Ramp(p, 48, 62, {15, 13, 13}, {32, 26, 26});                 // warm grey: the cap
    Ramp(p, 64, 74, {15, 10, 15}, {38, 22, 14}, {50, 41, 23});   // gold of the sun emblem
    // Green-grey of the letters: they are drawn in 79..81, which read at 5.5 : 1
    // and more against the background; the ramp climbs to them as steeply as a
    // smooth ramp may (8 steps an entry) and flattens at the top.
    RampThrough(p, {{75, {6, 9, 6}}, {78, {27, 33, 30}}, {79, {33, 40, 38}}, {81, {39, 49, 48}}});
    Ramp(p, 85, 95, {14, 8, 14}, {28, 16, 20});                  // dusky purple: the label
    Ramp(p, 96, 113, {20, 18, 19}, {40, 39, 42}, kWhite);        // the creature's pale body
    Ramp(p, 114, 129, {6, 8, 20}, {14, 26, 46}, {44, 54, 63});   // its blue shades
    Ramp(p, 130, 145, {12, 5, 18}, {34, 14, 42}, {60, 42, 62});  // its purple shades
    Set(p, 147, {14, 10, 14});
    return p;
}

Palette6 BuildSunPalette() {
    Palette6 p{};
    for (int i = 0; i < 256; ++i) Set(p, i, kWhite);
    // Flame colours: ember red, deep red, orange, then yellow. The object's pixels
    // gather in 16..31 (one triangle makes 16, two 24, three 28), so the orange
    // and yellow keys sit there and the facets and trails keep their own colours;
    // the feedback trails fade back down through the reds. Overlaps pile up in
    // 29..31 (a third of the object's pixels), so 29 and 30 stay a saturated
    // yellow and only the fixed top entry, 31, is pale: the hottest core.
    RampThrough(p, {{0, {20, 11, 11}}, {8, {34, 12, 10}}, {16, {52, 22, 8}}, {24, {62, 40, 10}}, {30, {63, 56, 24}}});
    Set(p, 31, {62, 58, 53});
    Set(p, 40, {63, 49, 63});
    return p;
}

std::vector<uint8_t> GreyRamp8Bit(int count) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < count; ++i) {
        const uint8_t v = static_cast<uint8_t>(count > 1 ? (255 * i) / (count - 1) : 0);
        rgb.insert(rgb.end(), {v, v, v});
    }
    return rgb;
}

std::vector<uint8_t> PaletteTo8Bit(const Palette6& palette) {
    std::vector<uint8_t> rgb(768);
    for (size_t i = 0; i < 768; ++i) rgb[i] = DacTo8Bit(palette[i]);
    return rgb;
}

bool WriteGimpPalette(const std::string& path, const std::string& name, const Palette6& palette, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "GIMP Palette\nName: " << name << "\nColumns: 16\n#\n";
    for (int i = 0; i < 256; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", DacTo8Bit(palette[3 * i]),
                      DacTo8Bit(palette[3 * i + 1]), DacTo8Bit(palette[3 * i + 2]), i);
        out << line;
    }
    out.close();
    if (!out) {
        if (error) *error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool ReadGimpPalette(const std::string& path, Palette6* palette, std::string* error) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line.rfind("GIMP Palette", 0) != 0) {
        if (error) *error = path + ": not a readable GIMP palette";
        return false;
    }
    size_t n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0) continue;
        std::istringstream fields(line);
        int rgb[3];
        bool valid = static_cast<bool>(fields >> rgb[0] >> rgb[1] >> rgb[2]) && n < 768;
        for (int k = 0; k < 3 && valid; ++k) {
            int six = -1;
            for (int c = 0; c < 64 && six < 0; ++c)
                if (DacTo8Bit(static_cast<uint8_t>(c)) == rgb[k]) six = c;
            valid = six >= 0;
            if (valid) (*palette)[n++] = static_cast<uint8_t>(six);
        }
        if (!valid) {
            n = 0;
            break;
        }
    }
    if (n != 768) {
        if (error) *error = path + ": must hold 256 entries of 8-bit forms of 6-bit values";
        return false;
    }
    return true;
}
