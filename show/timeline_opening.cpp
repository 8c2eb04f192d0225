// The opening of the show: backdrop, turning emblem, white-out, title picture,
// zoom into the composition and the three title words.
#include <cstring>

#include "assets/assets.h"
#include "effects/font_text.h"
#include "effects/rotated_texture.h"
#include "effects/zoom.h"
#include "show/cues.h"
#include "state/globals.h"
#include "state/layout.h"
#include "state/scene_marks.h"
#include "show/timeline.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

// The emblem's square sits at x 96, y 36 of the backdrop (EmblemOffset); rows
// 36..163 are the band that each frame copies to the screen and then restores.
constexpr uint16_t BandStart = Offset(0, 36);   // 11,520
constexpr uint16_t BandEnd = Offset(0, 164);    // 52,480
constexpr uint16_t BandBytes = BandEnd - BandStart;
constexpr uint16_t CleanBandOffset = 17000;  // where SourceBuffer keeps the clean band

void RestoreEmblemBand() { std::memcpy(BackBuffer + BandStart, SourceBuffer + CleanBandOffset, BandBytes); }

}  // namespace

// Expects start-up done (music playing, PlayerInfo obtained). Readies the font
// strip, both work buffers (cleared) and the start-up angle tables; leaves LoopI 255.
void PrepareTimeline() {
    CopyFontBlock(FontStrip);
    ObtainWorkBuffers();
    BuildSineTables();
}

// Expects PrepareTimeline done, Screen black and PicturePalette at its start-up
// value. Expands the backdrop into BackBuffer, keeps its clean emblem band in
// SourceBuffer at 17,000, shows it with the picture palette, puts the emblem
// texture at SourceBuffer 0, then waits for exact position 1 (no Escape test).
void BackdropScene() {
    MarkScene("BackdropScene");
    CopyBackdropBitmap(SourceBuffer);
    ExpandBitmap(SourceBuffer, BackBuffer);
    std::memcpy(SourceBuffer + CleanBandOffset, BackBuffer + BandStart, BandBytes);
    WaitRetrace();
    DacSetWriteIndex(0);
    for (int k = 0; k < 768; ++k) DacWriteComponent(PicturePalette[k]);
    CopyToScreen(0, 64000);
    CopySunTexture(SourceBuffer);
    WaitExactPosition(1);
}

// Expects the backdrop on Screen and in BackBuffer, its clean band at SourceBuffer
// 17,000, the emblem texture at SourceBuffer 0 and the start-up tables. Turns the
// emblem 10/512 of a turn per frame over the band until position 2, row 56, with an
// Escape test every frame; leaves LoopI = the last angle.
void EmblemSpinScene() {
    MarkScene("EmblemSpinScene");
    LoopI = 0;
    do {
        ReadPlayerInfo();
        LoopI = static_cast<uint16_t>((LoopI + 10) & 511);
        DrawRotatedTexture(LoopI, EmblemOffset);
        WaitRetrace();
        CopyToScreen(BandStart, BandEnd);
        RestoreEmblemBand();
        CheckEscape();
    } while (!CuePositionRow(2, 56));
}

// Expects what the emblem scene leaves, LoopI its last angle. Goes on turning the
// emblem for 17 frames while the palette rises to white (LoopI sixteenths of the
// way), an Escape test every frame, no music query; the last frame is all white.
void WhiteOutScene() {
    MarkScene("WhiteOutScene");
    LoopJ = static_cast<uint16_t>(LoopI + 10);
    for (LoopI = 0;; ++LoopI) {
        DrawRotatedTexture(static_cast<uint16_t>((LoopI * 10 + LoopJ) & 511), EmblemOffset);
        for (LoopK = 0;; ++LoopK) {
            // P + ((63 - P) * LoopI) >> 4, in 16-bit unsigned arithmetic.
            const uint16_t p = PicturePalette[LoopK];
            const uint16_t lift = static_cast<uint16_t>(static_cast<uint16_t>((63u - p) * LoopI) >> 4);
            WorkPalette[LoopK] = static_cast<uint8_t>(p + lift);
            if (LoopK == 767) break;
        }
        WaitRetrace();
        UploadWorkPalette();
        CopyToScreen(BandStart, BandEnd);
        RestoreEmblemBand();
        CheckEscape();
        if (LoopI == 16) break;
    }
}

// Expects a white DAC. Puts the title picture on Screen, fades it in from white
// (33 retraces, no Escape test), composes emblem piece and mascot in a cleared
// BackBuffer (the composition stays there to the end of the credit pages), clears
// SourceBuffer, sets LoopI 1600 and waits for position 4 with an Escape test after
// every query.
void TitlePictureScene() {
    MarkScene("TitlePictureScene");
    ShowTitlePicture();
    FadeFromWhite();
    FillBytes(BackBuffer, 0, 65535, 0);
    CopyMascotPicture(SourceBuffer + MascotPictureOffset);
    ComposeMascot();
    LoopI = 1600;
    FillBytes(SourceBuffer, 0, 65535, 0);
    WaitPositionEscape(4);
}

// Expects the composition in BackBuffer, SourceBuffer clear and LoopI 1600 (the
// first scale). Zooms into the composition for 80 frames (scale 1600 down to 129,
// an Escape test each), shows it at true size and waits for position 6 (no Escape
// test); leaves LoopI 124.
void ZoomScene() {
    MarkScene("ZoomScene");
    while (static_cast<int16_t>(LoopI) > 128) {
        WaitRetrace();
        ZoomPicture(static_cast<int16_t>(LoopI), BackBuffer);
        LoopI = static_cast<uint16_t>(LoopI - ((LoopI >> 5) | 1));
        CheckEscape();
    }
    CopyToScreen(0, 64000);
    WaitPosition(6);
}

// Expects the composition on Screen and the font strip ready. Types the three
// title words on text lines 0, 1 and 2 (an Escape test after each letter, none in
// the waits between them), builds the wave table into SinTable and waits for
// position 7, row 32.
void TitleWordsScene() {
    MarkScene("TitleWordsScene");
    TypeTitleWord("_______DESIGN_______", TextLineOffset(0));
    WaitPositionRow(6, 32);
    TypeTitleWord("______ORIGINAL______", TextLineOffset(1));
    WaitPosition(7);
    TypeTitleWord("_______WEIRD________", TextLineOffset(2));
    BuildWaveTable();
    WaitPositionRow(7, 32);
}
