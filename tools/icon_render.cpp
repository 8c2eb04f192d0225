// Resampling the sun emblem into icons: a box filter over exact texel coverage.
#include "tools/icon_render.h"

#include <algorithm>
#include <cmath>

namespace {

// Premultiplied colour and coverage of one texel, or of a sum of weighted texels.
struct Sample {
    double r = 0, g = 0, b = 0, a = 0;
};

// The overlap of [a0, a1) with the texel span [i, i + 1).
double Overlap(double a0, double a1, int i) {
    return std::max(0.0, std::min(a1, i + 1.0) - std::max(a0, static_cast<double>(i)));
}

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

}  // namespace

bool RenderEmblemIcon(const IndexedImage& emblem, int size, RgbaImage* icon, std::string* error, double texelHeight) {
    const int w = emblem.width, h = emblem.height;
    if (size <= 0 || w <= 0 || h <= 0 || emblem.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
        *error = "the emblem or the icon size is empty";
        return false;
    }
    if (!(texelHeight > 0)) {
        *error = "the texel height is not positive";
        return false;
    }
    // Mirror left to right and find the opaque texels' bounds.
    std::vector<Sample> texels(emblem.pixels.size());
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t index = emblem.pixels[static_cast<size_t>(y) * w + (w - 1 - x)];
            if (index == 0) continue;
            if (3 * static_cast<size_t>(index) + 2 >= emblem.palette.size()) {
                *error = "colour " + std::to_string(index) + " is beyond the palette";
                return false;
            }
            const uint8_t* rgb = &emblem.palette[3 * static_cast<size_t>(index)];
            texels[static_cast<size_t>(y) * w + x] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1.0};
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) {
        *error = "the emblem has no opaque texel";
        return false;
    }
    // The square crop, centred on the emblem, one sixteenth wider than its
    // larger extent; what lies outside the texture counts as transparent.
    // Lengths are in texel widths: texel row y spans [y, y + 1) x texelHeight.
    const double side = std::max<double>(maxX + 1 - minX, (maxY + 1 - minY) * texelHeight) * 17.0 / 16.0;
    const double left = (minX + maxX + 1) / 2.0 - side / 2.0;
    const double top = (minY + maxY + 1) * texelHeight / 2.0 - side / 2.0;
    const double step = side / size;

    icon->width = icon->height = size;
    icon->pixels.assign(4 * static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    for (int py = 0; py < size; ++py) {
        // The pixel's span in texel rows.
        const double y0 = (top + py * step) / texelHeight, y1 = y0 + step / texelHeight;
        for (int px = 0; px < size; ++px) {
            const double x0 = left + px * step, x1 = x0 + step;
            Sample sum;
            for (int ty = std::max(0, static_cast<int>(std::floor(y0))); ty < std::min(h, static_cast<int>(std::ceil(y1))); ++ty) {
                const double wy = Overlap(y0, y1, ty) * texelHeight;
                for (int tx = std::max(0, static_cast<int>(std::floor(x0))); tx < std::min(w, static_cast<int>(std::ceil(x1))); ++tx) {
                    const double weight = wy * Overlap(x0, x1, tx);
                    const Sample& t = texels[static_cast<size_t>(ty) * w + tx];
                    sum.r += weight * t.r, sum.g += weight * t.g, sum.b += weight * t.b, sum.a += weight * t.a;
                }
            }
            uint8_t* out = &icon->pixels[4 * (static_cast<size_t>(py) * size + px)];
            const double alpha = sum.a / (step * step);
            if (ToByte(alpha) == 0) continue;  // fully transparent stays (0, 0, 0, 0)
            out[0] = ToByte(sum.r / sum.a), out[1] = ToByte(sum.g / sum.a), out[2] = ToByte(sum.b / sum.a);
            out[3] = ToByte(alpha);
        }
    }
    return true;
}
