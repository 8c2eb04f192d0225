// The picture and work palettes, DAC uploads and the fade from white.
#include "video/palette.h"

#include "state/globals.h"
#include "video/display.h"
#include "video/frame.h"

uint8_t PicturePalette[768];
uint8_t WorkPalette[768];

void SetDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    // One index set serves all three writes, since each write advances the cursor.
    DacSetWriteIndex(index);
    DacWriteComponent(r);
    DacWriteComponent(g);
    DacWriteComponent(b);
}

void UploadWorkPalette() {
    DacSetWriteIndex(0);
    for (int k = 0; k < 768; ++k) DacWriteComponent(WorkPalette[k]);
}

uint8_t WhiteBlend(uint8_t c, uint16_t level) {
    // With c at most 63, level 32 gives 63 and level 0 gives c; c 10 at level 16 gives 10 + (848
    // >> 5) = 36.
    return static_cast<uint8_t>(c + static_cast<uint16_t>(static_cast<uint16_t>((63u - c) * level) >> 5));
}

// WorkPalette := PicturePalette blended towards white at `level`, LoopK as index.
static void ComputeWhiteLevel(uint16_t level) {
    for (LoopK = 0;; ++LoopK) {
        WorkPalette[LoopK] = WhiteBlend(PicturePalette[LoopK], level);
        if (LoopK == 767) break;
    }
}

void FadeFromWhite() {
    for (LoopI = 32;; --LoopI) {
        ComputeWhiteLevel(LoopI);
        // The blend is finished before the wait, so the upload starts right at the pulse's end.
        WaitRetrace();
        UploadWorkPalette();
        // Tested before the decrement, so level 0, the unblended picture palette, is uploaded too.
        if (LoopI == 0) break;
    }
}

void SetWhiteFadeLevel(uint16_t level) {
    ComputeWhiteLevel(level);
    WaitRetrace();
    UploadWorkPalette();
}
