// Supersampled rendering of shaded shapes into palette ramps: the generators
// describe a picture as a function from a point to (ramp, brightness), and the
// renderer averages many samples per pixel into one palette index.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "generators/common/art_geometry.h"

// What one sample point shows: a ramp of the picture (or -1 for the background)
// and a brightness 0..1 along that ramp.
struct Shade {
    int ramp = -1;
    double level = 0;
};

// Palette entries first .. first + count - 1, darkest first; the darkest entry is
// close to the background colour, so edges fade into the ramp's dark end.
struct RampRange {
    uint8_t first;
    uint8_t count;
};

using ShadeFunction = std::function<Shade(Vec2)>;

// The display shows the 320x200 picture at 4:3, so each pixel is 1.2 times as
// tall as it is wide; in the finale each pixel is two columns wide and three
// scan lines tall, 0.9 times as tall as wide. Pictures are designed in square
// units one pixel wide, so a round shape in the design shows round.
constexpr double kPixelAspect = 1.2;
constexpr double kFinalePixelAspect = 0.9;

// The design point that pixel point p shows: rows are `aspect` design units
// tall, and pixel row `row` lies on design row `designRow`.
inline Vec2 DesignPoint(Vec2 p, double aspect, double row, double designRow) {
    return {p.x, designRow + (p.y - row) * aspect};
}

// width x height indices; pixel (x, y) covers [x, x+1) x [y, y+1) and is sampled
// on a grid x grid lattice. Its ramp is the one most samples show; its brightness
// is the mean over all samples (the background counting 0). Pixels less than a
// quarter covered are background index 0.
std::vector<uint8_t> RenderIndexed(int width, int height, int grid, const ShadeFunction& shade,
                                   const std::vector<RampRange>& ramps);

// width x height mean values of a 0..1 function over a grid x grid lattice per pixel.
std::vector<double> RenderGrey(int width, int height, int grid, const std::function<double(Vec2)>& value);
