// Translucent triangle fill: a top part and a bottom part, one span per row.
#include "effects/triangle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "effects/edge_walk.h"
#include "state/layout.h"
#include "video/frame.h"

namespace {

// True when (x, y) lies on the 320x200 screen.
bool OnScreen(int16_t x, int16_t y) { return x >= 0 && x <= 319 && y >= 0 && y <= 199; }

// p := ((p + 32) mod 256) >> 1.
uint8_t Shade(uint8_t p) { return static_cast<uint8_t>(static_cast<uint8_t>(p + 32) >> 1); }

constexpr int32_t Chunk = 16;

// Shades the first count (1..16) of the 16 bytes from p and stores the others back
// unchanged: one fixed-size step with no branch on the span's width, since most
// spans of the sun object are only a few pixels wide and their widths vary.
void ShadeChunk(uint8_t* p, int32_t count) {
    uint8_t bytes[Chunk];
    std::memcpy(bytes, p, Chunk);
    // Byte-wide lane numbers and count, so that the compare is one byte-wide step.
    const auto n = static_cast<uint8_t>(count);
    for (uint8_t i = 0; i < Chunk; ++i) bytes[i] = i < n ? Shade(bytes[i]) : bytes[i];
    std::memcpy(p, bytes, Chunk);
}

// Shades every byte of row from xa to xb (either order). The chunks may reach up to
// 15 bytes past the span, at most byte 64,014 of the 65,536: those keep their value.
void ShadeSpan(uint8_t* row, int32_t xa, int32_t xb) {
    uint8_t* p = row + std::min(xa, xb);
    int32_t count = std::abs(xa - xb) + 1;
    for (; count > Chunk; count -= Chunk, p += Chunk) ShadeChunk(p, Chunk);
    ShadeChunk(p, count);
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

    // Each edge's x at a row is its start plus (rows down * dx) div dy, truncated
    // toward zero, and the start itself on a flat edge (dy = 0).
    const int32_t dy12 = y2 - y1, dy13 = y3 - y1, dy23 = y3 - y2;
    EdgeWalk edge12(x2 - x1, dy12), edge13(x3 - x1, dy13);
    uint8_t* row = SourceBuffer + RowBytes * y1;

    // Top part: rows y1..y2; both edges start at x1, so the top row is one pixel.
    for (int32_t r = 0; r <= dy12; ++r) {
        ShadeSpan(row, x1 + edge12.Offset(), x1 + edge13.Offset());
        row += RowBytes;
        edge12.Step();
        edge13.Step();
    }

    // Bottom part only when at least two rows high: rows y2 + 1..y3; its short edge
    // starts at x2 and stops one step short of x3, the long edge reaches x3.
    if (dy23 <= 1) return;
    EdgeWalk edge23(x3 - x2, dy23);
    for (int32_t r = 0; r < dy23; ++r) {
        ShadeSpan(row, x2 + edge23.Offset(), x1 + edge13.Offset());
        edge23.Step();
        edge13.Step();
        row += RowBytes;
    }
}
