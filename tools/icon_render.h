// The application icon drawn from the show's sun emblem: the texture as the
// show displays it (mirrored), cropped to the emblem and resampled to a square
// picture of any size with transparency.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/png_io.h"

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height RGBA quadruples, row-major, straight alpha
};

// Renders `emblem` (its palette gives each index's colour; index 0 is
// transparent) as a size x size icon. The emblem is mirrored left to right, as
// the show always shows it, and kept upright; each texel is `texelHeight` times
// as tall as it is wide (the show's display makes its pixels 1.2 times as tall,
// and the emblem is drawn for that); the square around its opaque texels, with
// a small margin, fills the icon. Each icon pixel is the area-weighted mean of
// the texels it covers, with premultiplied alpha, so edges blend into
// transparency instead of darkening. Fails on an emblem with no opaque texel or
// an index beyond its palette.
bool RenderEmblemIcon(const IndexedImage& emblem, int size, RgbaImage* icon, std::string* error,
                      double texelHeight = 1.0);
