// The two palettes and the procedures that write the DAC and fade from white.
#pragma once
#include <cstdint>

extern uint8_t PicturePalette[768];   // initial value: the embedded picture palette
extern uint8_t WorkPalette[768];

// Sets one DAC entry at once (no retrace wait).
void SetDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
// DAC entries 0..255 := WorkPalette (no retrace wait).
void UploadWorkPalette();
// c + ((63 - c) * level) >> 5, 16-bit unsigned.
uint8_t WhiteBlend(uint8_t c, uint16_t level);
// 33 steps of one retrace each from white to PicturePalette; leaves LoopI 0, LoopK 767.
void FadeFromWhite();
// One step of the white fade at `level` (0..32): compute, WaitRetrace, upload; LoopK 767.
void SetWhiteFadeLevel(uint16_t level);
