// Where the 320x400 scan-line picture goes in a window, and the processor's own
// nearest stretch of it for windows without a GPU. No SDL here.
#pragma once
#include <cstdint>

constexpr int PictureWidth = 320;
constexpr int PictureHeight = 400;

struct PictureArea {
    int x, y, w, h;
};

// The largest 4:3 rectangle centred in an output of width x height (the bars
// around it are black).
PictureArea FitPicture(int width, int height);

// Output rows first..last-1 (empty when first == last).
struct RowSpan {
    int first, last;
};

// Draws into a width x height frame of 0x00RRGGBB pixels (rows `pitch` pixels apart)
// the picture stretched into FitPicture's rectangle, nearest pixel: output column x
// of the rectangle shows picture column x * 320 / w, output row y scan line
// y * 400 / h. With `changedLines` (400 flags) only the rows of changed scan lines
// are drawn; without, the whole frame, black bars included. Returns the rows drawn.
RowSpan DrawPictureNearest(const uint32_t* picture, const bool* changedLines, uint32_t* frame, int pitch, int width,
                           int height);
