// One frame of the low-resolution finale: a 2-bit 128x128 animation frame drawn
// smoothed into Screen as 256x128 bytes.
#pragma once
#include <cstdint>

// Waits for the end of a vertical sync pulse, then draws the frame at frameOffset
// in SourceBuffer (4,096 bytes: 128 rows of 32 bytes, leftmost pixel in bits 0-1)
// to Screen rows 0..127, columns 32..287. Called 21 times per cycle by the finale.
void DrawFinaleFrame(uint16_t frameOffset);

// The drawing alone, without the wait. Each pixel s gives the byte pair (m, c):
// c = ((16s + byte above) mod 256) >> 1, m = ((previous c + c) mod 256) >> 1, the
// previous c starting at 0 on each row. Row 0's bytes above are Screen offsets
// 65,248..65,502 (offset - 320 mod 65,536), which the show never writes.
void BlendFinaleFrame(uint16_t frameOffset);
