// The sRGB curve as a table of the 256 components, and the measures over it.
#include "platform/common/light_measure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "video/dac_colour.h"

namespace {

constexpr int Buckets = 4096;

struct LinearTable {
    std::array<double, 256> value{};
    std::array<double, 255> middle{};       // halfway between component i and i + 1
    std::array<uint8_t, Buckets + 1> start{};  // the nearest component to the bucket's lowest value
    LinearTable() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            value[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        for (int i = 0; i < 255; ++i) middle[i] = (value[i] + value[i + 1]) / 2;
        int nearest = 0;
        for (int b = 0; b <= Buckets; ++b) {
            while (nearest < 255 && middle[nearest] < static_cast<double>(b) / Buckets) ++nearest;
            start[b] = static_cast<uint8_t>(nearest);
        }
    }
};

const LinearTable& Table() {
    static const LinearTable table;
    return table;
}

}  // namespace

double LinearLight(uint8_t component) { return Table().value[component]; }

const double* LinearLightTable() { return Table().value.data(); }

// The components whose middles lie below `linear` (ties go to the darker one),
// counted on from the bucket's start.
uint8_t NearestComponent(double linear) {
    const LinearTable& t = Table();
    if (!(linear > 0)) return 0;
    if (linear >= 1) return 255;
    int nearest = t.start[static_cast<int>(linear * Buckets)];
    while (nearest < 255 && t.middle[nearest] < linear) ++nearest;
    return static_cast<uint8_t>(nearest);
}

double LinearRoundingBound() {
    const auto& v = Table().value;
    double widest = 0;
    for (int i = 1; i < 256; ++i) widest = std::max(widest, v[i] - v[i - 1]);
    return widest / 2;
}

double RelativeLuminance(uint32_t rgb) {
    return Luminance(LinearLight(static_cast<uint8_t>(rgb >> 16)), LinearLight(static_cast<uint8_t>(rgb >> 8)),
                     LinearLight(static_cast<uint8_t>(rgb)));
}

double PaletteEntryLuminance(const uint8_t* palette, int index) {
    const uint8_t* entry = palette + 3 * index;
    return RelativeLuminance(uint32_t{DacTo8Bit(entry[0])} << 16 | uint32_t{DacTo8Bit(entry[1])} << 8 | DacTo8Bit(entry[2]));
}

double RedAmount(uint32_t rgb) {
    const double red = LinearLight(static_cast<uint8_t>(rgb >> 16)) - LinearLight(static_cast<uint8_t>(rgb >> 8)) -
                       LinearLight(static_cast<uint8_t>(rgb));
    return std::max(0.0, red);
}
