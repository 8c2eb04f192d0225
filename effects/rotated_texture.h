// The turning sun emblem: a 128x128 texture sampled along a turned grid.
#pragma once
#include <cstdint>

// Draws one frame of the emblem into BackBuffer: 128 rows of 128 pixels at
// destOffset + 320r + n, each the texel of the 128x128 texture at SourceBuffer
// offset 0 that the turned grid of `angle` reaches; texels of colour 0 are left
// out so the picture behind shows through. angle counts 512ths of a turn, even,
// 0..510, and reads SinTable/CosTable (the start-up tables) at angle / 2 and 64
// and 128 entries further on. Changes no shared counter.
// Called once per frame by the emblem scenes, with EmblemOffset (x 96, y 36).
void DrawRotatedTexture(uint16_t angle, uint16_t destOffset);
