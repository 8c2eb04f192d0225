// Translucent triangle fill: brightens the pixels of one triangle in SourceBuffer.
#pragma once
#include <cstdint>

// Every covered byte p of SourceBuffer (offset 320*y + x) becomes ((p + 32) mod 256) >> 1.
// A triangle with any vertex outside 0..319 x 0..199 is skipped whole, not clipped.
// The top vertex row gets one pixel only, and a bottom part one row high adds no row.
// Called 448 times per frame by the rotating sun object.
void ShadeTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3);
