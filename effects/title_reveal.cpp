// The title reveal: the palette turns white, the title line completes the third
// word's row, and the picture fades back in while the mascot waves.
#include "effects/title_reveal.h"

#include <cstdint>

#include "effects/font_text.h"
#include "state/globals.h"
#include "state/layout.h"
#include "state/scene_marks.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"

namespace {

constexpr uint16_t TitleLineOffset = TextLineOffset(2);  // row 130, the third word's row
constexpr uint16_t TitleLetters = 20;
constexpr uint16_t WaveLastRow = 153;
constexpr int16_t FadeFrames = 32;            // levels 32 - LoopM: 32 down to 1
constexpr int16_t SettledFrame = 40;          // from here the row step stays 6
constexpr uint16_t WidestRowStep = 46;        // row step 46 - LoopM: 45 in frame 1
constexpr uint16_t EndPosition = 8;

}  // namespace

// Expects the composition on Screen and in BackBuffer with the three title words,
// the wave table in SinTable and the picture palette in the DAC. Everything else
// is in effects/title_reveal.h: all white, the title line, then at least 33 frames
// of fade and wave until position 8; no Escape test.
void TitleRevealScene() {
    MarkScene("TitleRevealScene");
    for (LoopI = 0;; ++LoopI) {
        SetDacEntry(static_cast<uint8_t>(LoopI), 63, 63, 63);
        if (LoopI == 255) break;
    }
    SetTextLine("ALWAYS_CURIOUS_AS_US");
    // Letters replace their cells; underscores leave what the third word put there.
    for (LoopI = 1;; ++LoopI) {
        DrawGlyph(GlyphIndexOf(TextLine.cells[LoopI]), static_cast<uint16_t>(TitleLineOffset + CellWidth * LoopI));
        if (LoopI == TitleLetters) break;
    }
    LoopI = 0;
    LoopM = 0;
    for (;;) {
        if (static_cast<int16_t>(LoopM) < FadeFrames) SetWhiteFadeLevel(static_cast<uint16_t>(FadeFrames - LoopM));
        if (static_cast<int16_t>(LoopM) < SettledFrame) ++LoopM;
        LoopI = static_cast<uint16_t>(LoopI + WavePhaseStep);
        LoopK = LoopI;
        LoopI &= 255;
        WaitRetrace();
        DrawWaveRows(Screen, MascotPanelOffset, 0, WaveLastRow, static_cast<uint16_t>(WidestRowStep - LoopM));
        ReadPlayerInfo();
        if (PlayerInfo->position >= EndPosition && static_cast<int16_t>(LoopM) > FadeFrames) break;
    }
}
