// Translucent triangle fill: a top part and a bottom part, one span per row.
#include "effects/triangle.h"

#include <algorithm>
#include <utility>

#include "show/layout.h"
#include "video/frame.h"

namespace {

// True when (x, y) lies on the 320x200 screen.
bool OnScreen(int16_t x, int16_t y) { return x >= 0 && x <= 319 && y >= 0 && y <= 199; }

// Edge step: a div h truncating toward zero, 0 without dividing when a = 0
// (so a zero height never divides). Wider than 16 bits; equal within 16-bit range.
int32_t EdgeStep(int32_t a, int32_t h) { return a == 0 ? 0 : a / h; }

// p := ((p + 32) mod 256) >> 1 for every byte of SourceBuffer from o + left to o + right.
void ShadeSpan(int32_t o, int32_t xa, int32_t xb) {
    const int32_t left = std::min(xa, xb);
    const int32_t right = std::max(xa, xb);
    for (int32_t x = left; x <= right; ++x) {
        uint8_t& p = SourceBuffer[o + x];
        p = static_cast<uint8_t>(static_cast<uint8_t>(p + 32) >> 1);
    }
}

}  // namespace

void ShadeTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3) {
    if (!OnScreen(x1, y1) || !OnScreen(x2, y2) || !OnScreen(x3, y3)) return;

    // Sort by y. Among equal y, input vertex 3 comes first, then 1, then 2: the
    // first vertex alone gives the pixel of a flat top row.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y3 > y2) {
        // already in order
    } else if (y3 > y1) {
        std::swap(x2, x3);
        std::swap(y2, y3);
    } else {
        // order becomes vertex 3, vertex 1, vertex 2
        const int16_t x = x3, y = y3;
        x3 = x2;
        y3 = y2;
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
    }

    const int32_t dy12 = y2 - y1, dy13 = y3 - y1, dy23 = y3 - y2;
    const int32_t dx12 = x2 - x1, dx13 = x3 - x1, dx23 = x3 - x2;
    int32_t a12 = 0, a13 = 0;
    int32_t o = RowBytes * y1;

    // Top part: rows y1..y2; both edges start at x1, so the top row is one pixel.
    for (int32_t row = 0; row <= dy12; ++row) {
        ShadeSpan(o, x1 + EdgeStep(a12, dy12), x1 + EdgeStep(a13, dy13));
        o += RowBytes;
        a12 += dx12;
        a13 += dx13;
    }

    // Bottom part only when at least two rows high: rows y2 + 1..y3; its short edge
    // starts at x2 and stops one step short of x3, the long edge reaches x3.
    if (dy23 <= 1) return;
    int32_t a23 = 0;
    for (int32_t row = 0; row < dy23; ++row) {
        ShadeSpan(o, x2 + EdgeStep(a23, dy23), x1 + EdgeStep(a13, dy13));
        a23 += dx23;
        a13 += dx13;
        o += RowBytes;
    }
}
