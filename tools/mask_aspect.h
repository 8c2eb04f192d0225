// How round a shape looks on the display: the ratio of the major to the minor
// axis of a pixel mask, from its second moments, with each pixel shown
// `pixelAspect` times as tall as it is wide (1.2 for 320x200 at 4:3). A disc
// gives 1, an ellipse the ratio of its axes, whatever its turn.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

// The pixels (x, y) for x < width, y < height of `pixels` (rows `stride` apart)
// whose value passes `inMask`; 0 when fewer than two pixels pass.
template <typename InMask>
double MaskAspect(const uint8_t* pixels, int width, int height, int stride, double pixelAspect, InMask inMask) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!inMask(pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)]))
                continue;
            const double px = x, py = y * pixelAspect;
            n += 1, sx += px, sy += py, sxx += px * px, syy += py * py, sxy += px * py;
        }
    }
    if (n < 2) return 0;
    const double mx = sx / n, my = sy / n;
    const double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
    const double half = (cxx + cyy) / 2, spread = std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
    const double major = half + spread, minor = half - spread;
    return minor > 0 ? std::sqrt(major / minor) : 0;
}
