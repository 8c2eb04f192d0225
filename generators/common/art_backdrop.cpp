// The backdrop: broad bands meandering across the screen in the lighter of two
// close dark tones (147) on the plain ground (0). The bands are the level sets
// of one smooth field that rises steadily down the screen, so they keep apart
// and never merge into points. Hard edges, since the picture is stored at one
// bit per pixel.
#include <cmath>

#include "generators/common/art_pictures.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kBandPeriod = 52;  // pixels from one band to the next, down the screen

// Rises by about one per pixel downwards (its slope in y stays between 0.5 and
// 1.5), and sways left to right in two meanders.
double Field(double x, double y) {
    return y + 0.10 * x + 15 * std::sin(kTwoPi * x / 230 + 0.9 * std::sin(kTwoPi * y / 190)) +
           6 * std::sin(kTwoPi * x / 97 + 1.3 + 0.5 * std::sin(kTwoPi * y / 130));
}

}  // namespace

std::vector<uint8_t> DrawBackdrop() {
    std::vector<uint8_t> pixels(320 * 200, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double phase = Field(px, py) / kBandPeriod;
            // Each band swells and narrows slowly along its length.
            const double width = 0.44 + 0.08 * std::sin(kTwoPi * px / 170 + 2.0 * std::floor(phase));
            if (phase - std::floor(phase) < width) pixels[static_cast<size_t>(320 * y + x)] = 147;
        }
    }
    return pixels;
}
