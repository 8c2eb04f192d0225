// The end of the show: the low-resolution animation under cycling colour ramps,
// then picture and music fading out together with the pattern row.
#include "assets/assets.h"
#include "effects/finale_frame.h"
#include "state/globals.h"
#include "state/scene_marks.h"
#include "show/timeline.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"

namespace {

// Ramp `ramp` (0..4) at colour i (0..63): one of five 64-colour palettes.
void FinaleRampColour(uint16_t ramp, uint16_t i, uint8_t rgb[3]) {
    const uint8_t up = static_cast<uint8_t>(i), down = static_cast<uint8_t>(63 - i);
    switch (ramp) {
        case 0: rgb[0] = 60; rgb[1] = up; rgb[2] = down; break;
        case 1: rgb[0] = 0; rgb[1] = static_cast<uint8_t>(i >> 1); rgb[2] = up; break;
        case 2: rgb[0] = up; rgb[1] = down; rgb[2] = 63; break;
        case 3: rgb[0] = down; rgb[1] = down; rgb[2] = down; break;
        default: rgb[0] = up; rgb[1] = up; rgb[2] = up; break;
    }
}

constexpr uint16_t FrameBytes = 4096;

}  // namespace

// Expects colours 64..255 of the DAC to hold the picture palette (the closing pages
// uploaded it). Clears Screen, shows each row on three scan lines, plays the ten
// animation frames forwards and back (21 frames a cycle, three Escape tests) under
// the ramps 2, 3, 4, 0, 1, ... until a cycle ends at exact position 36; then reads
// the DAC back into PicturePalette and leaves LoopJ the last ramp.
void FinaleScene() {
    MarkScene("FinaleScene");
    for (uint32_t k = 0; k < 64000; ++k) Screen[k] = 0;
    SetMaxScanLine(2);
    CopyAnimationBlock(SourceBuffer);
    LoopJ = 1;
    for (;;) {
        LoopJ = static_cast<uint16_t>(LoopJ + 1);
        if (static_cast<int16_t>(LoopJ) >= 5) LoopJ = 0;
        for (LoopI = 0;; ++LoopI) {
            uint8_t rgb[3];
            FinaleRampColour(LoopJ, LoopI, rgb);
            SetDacEntry(static_cast<uint8_t>(LoopI), rgb[0], rgb[1], rgb[2]);
            if (LoopI == 63) break;
        }
        CheckEscape();
        for (uint16_t frame = 0; frame <= 9; ++frame) DrawFinaleFrame(static_cast<uint16_t>(frame * FrameBytes));
        CheckEscape();
        DrawFinaleFrame(9 * FrameBytes);
        for (int frame = 9; frame >= 0; --frame) DrawFinaleFrame(static_cast<uint16_t>(frame * FrameBytes));
        CheckEscape();
        ReadPlayerInfo();
        if (CueExactPosition(36)) break;
    }
    DacSetReadIndex(0);
    for (int k = 0; k < 768; ++k) PicturePalette[k] = DacReadComponent();
}

// Expects the finale's palette in PicturePalette and LoopJ its last ramp. Dims
// picture and music together, one level per frame: 63 - the last ramp first, then
// 63 - the row of the previous query, until a query shows row 62 or later (no
// Escape test). The normal shut-down follows.
void ClosingFadeScene() {
    MarkScene("ClosingFadeScene");
    do {
        LoopJ = static_cast<uint16_t>(63 - LoopJ);
        PlayerOps->SetMusicVolume(static_cast<uint8_t>(LoopJ));
        for (LoopI = 0;; ++LoopI) {
            WorkPalette[LoopI] = static_cast<uint8_t>(static_cast<uint16_t>(PicturePalette[LoopI] * LoopJ) >> 6);
            if (LoopI == 767) break;
        }
        WaitRetrace();
        UploadWorkPalette();
        ReadPlayerInfo();
        LoopJ = PlayerInfo->row;
    } while (static_cast<int16_t>(PlayerInfo->row) < 62);
}
