// The picture's 4:3 rectangle and the nearest stretch into it: each output row is
// either built from its scan line, every pixel repeated as many times as output
// columns show it, or copied from the row above when both show the same scan line.
#include "platform/sdl/picture_geometry.h"

#include <algorithm>
#include <cstring>

namespace {

// Output columns per picture column c: the x in 0..w-1 with x * 320 / w = c.
void CountRepeats(int w, uint16_t* repeatOf) {
    std::fill(repeatOf, repeatOf + PictureWidth, uint16_t{0});
    for (int x = 0; x < w; ++x) ++repeatOf[x * PictureWidth / w];
}

// Scan line shown on row y (0..h-1) of a picture h rows tall: y * 400 / h.
int LineOfRow(int y, int h) { return static_cast<int>(static_cast<int64_t>(y) * PictureHeight / h); }

}  // namespace

PictureArea FitPicture(int width, int height) {
    PictureArea area{};
    if (static_cast<int64_t>(width) * 3 > static_cast<int64_t>(height) * 4) {
        area.h = height;
        area.w = static_cast<int>(static_cast<int64_t>(height) * 4 / 3);
    } else {
        area.w = width;
        area.h = static_cast<int>(static_cast<int64_t>(width) * 3 / 4);
    }
    area.x = (width - area.w) / 2;
    area.y = (height - area.h) / 2;
    return area;
}

RowSpan DrawPictureNearest(const uint32_t* picture, const bool* changedLines, uint32_t* frame, int pitch, int width,
                           int height) {
    const PictureArea area = FitPicture(width, height);
    uint16_t repeatOf[PictureWidth];
    CountRepeats(area.w, repeatOf);
    RowSpan drawn{height, 0};
    for (int y = 0; y < height; ++y) {
        uint32_t* row = frame + static_cast<int64_t>(y) * pitch;
        const bool inArea = y >= area.y && y < area.y + area.h;
        const int line = inArea ? LineOfRow(y - area.y, area.h) : -1;
        if (changedLines && (!inArea || !changedLines[line])) continue;
        drawn.first = std::min(drawn.first, y);
        drawn.last = y + 1;
        if (!inArea) {
            std::memset(row, 0, static_cast<size_t>(width) * 4);
            continue;
        }
        std::memset(row, 0, static_cast<size_t>(area.x) * 4);
        std::memset(row + area.x + area.w, 0, static_cast<size_t>(width - area.x - area.w) * 4);
        uint32_t* out = row + area.x;
        if (y > area.y && LineOfRow(y - 1 - area.y, area.h) == line) {
            std::memcpy(out, out - pitch, static_cast<size_t>(area.w) * 4);
            continue;
        }
        const uint32_t* source = picture + line * PictureWidth;
        for (int c = 0; c < PictureWidth; ++c) {
            const uint32_t pixel = source[c];
            for (int r = repeatOf[c]; r > 0; --r) *out++ = pixel;
        }
    }
    if (drawn.first > drawn.last) drawn.first = drawn.last = 0;
    return drawn;
}
