// The supersampling renderer of the picture generators.
#include "generators/common/art_render.h"

#include <algorithm>
#include <cmath>

// Turns a function of position into row-major pixels by sampling it on an even grid inside each
// pixel. RenderIndexed lets the samples vote for a colour ramp and takes the entry from their mean
// level, while RenderGrey simply averages clamped values. Positions are passed in pixel units.
std::vector<uint8_t> RenderIndexed(int width, int height, int grid, const ShadeFunction& shade,
                                   const std::vector<RampRange>& ramps) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    std::vector<int> hits(ramps.size());
    const double samples = static_cast<double>(grid) * grid;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::fill(hits.begin(), hits.end(), 0);
            double levelSum = 0;
            int covered = 0;
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    const Vec2 p{x + (sx + 0.5) / grid, y + (sy + 0.5) / grid};
                    const Shade s = shade(p);
                    // A negative ramp marks a sample as background; other values must index ramps.
                    if (s.ramp < 0) continue;
                    ++hits[static_cast<size_t>(s.ramp)];
                    ++covered;
                    levelSum += Clamp01(s.level);
                }
            }
            // A pixel under a quarter covered stays 0: with grid 6, it needs 9 of 36 samples.
            if (covered * 4 < samples) continue;
            size_t winner = 0;
            // On a tie the lower ramp index wins.
            for (size_t r = 1; r < ramps.size(); ++r)
                if (hits[r] > hits[winner]) winner = r;
            const RampRange ramp = ramps[winner];
            // Dividing by all samples counts bare ones as level 0, so edges darken. With 16
            // entries from 114, 18 of 36 samples at level 1 give 7.5, rounded to 8: entry 122.
            const long step = std::lround(levelSum / samples * (ramp.count - 1));
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(ramp.first + step);
        }
    }
    return pixels;
}

std::vector<double> RenderGrey(int width, int height, int grid, const std::function<double(Vec2)>& value) {
    std::vector<double> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int sy = 0; sy < grid; ++sy)
                for (int sx = 0; sx < grid; ++sx) sum += Clamp01(value({x + (sx + 0.5) / grid, y + (sy + 0.5) / grid}));
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = sum / (grid * grid);
        }
    }
    return out;
}
