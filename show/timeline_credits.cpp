// The middle of the show: ten credit pages beside the waving mascot, two runs of
// the rotating sun object, the interlude and the fade to black.
#include <cstring>

#include "effects/font_text.h"
#include "effects/sun_object.h"
#include "state/globals.h"
#include "state/scene_marks.h"
#include "show/timeline.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

struct CreditPage {
    uint16_t endPosition;
    uint16_t endRow;
    const char* text;  // exactly 100 characters: five lines of 20
};

// "_" and space leave a cell empty; "[", "\" and "]" show a colon, a comma and a full stop.
constexpr CreditPage CreditPages[10] = {
    {10, 0, "__SO QUILLMOOR________INTRODUCES__________THE INTRODUCTION____IN NINETEEN_________NINETY FIVE]]]____"},
    {11, 32, "]]]JA KOHTA____________SINUSSAKIN ASUU_____PIENI LEHMA]______________________________________NO_PINK"},
    {13, 0, "STARRING[___________VORTEL]]]]]]]]]]GLIMMERTON]]]]]]]]]]CODEFENNIK_OF_Z]]]]MUSICAND_THE_SUPERMEMBER\\"},
    {14, 32, "BRAMBLE]]]]]]]]]GFX\\U_________PICTURES\\_P_______ANIMATION\\__E______DESIGNING\\___R____COLORS_ETC]____"},
    {16, 0, "AND_THE_NONMEMBER[____VELM_OF_KALIMAR\\____THIS_FONT___________BIG_THANKS____________________________"},
    {18, 0, "FEATURING_____________A_SIMPLE_KUUSTAKIN__AURINKO_OBJECT__________________________TO_TURN_YOUR_HEAD_"},
    {21, 16, "_ORANGES AND_________LEMONS___________________]_]_]__________________APPLES AND__________QUILLMOOR__"},
    {25, 32, "AND_FINALLY_________GUEST_STARRING_______PERLA________________MAXIMILLO____________GRUNDEBACK_______"},
    {27, 0, "SO_COMING_UP_NEXT___AND_LAST________________________________PSYKEDELIC_DESIGN___COLORS_ACTION_GROOVE"},
    {28, 0, "SSS_U_U_RR__EEE_____S_ _U_U_R_R_E_E_____SSS_U_U_RR__EEE_______S_U_U_R_R_E_______SSS_UUU_R_R_EEE]_]_]"},
};

constexpr const char* PageNames[10] = {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5",
                                       "Page 6", "Page 7", "Page 8", "Page 9", "Page 10"};

// Page n (1..10): TextLine := its text, then typed until its cue.
void RunCreditPage(int n) {
    const CreditPage& page = CreditPages[n - 1];
    SetTextLine(page.text);
    MarkScene(PageNames[n - 1]);
    TypeTextPage(page.endPosition, page.endRow);
}

}  // namespace

// Expects what the title reveal leaves: the composition in BackBuffer, the title
// words and line on Screen, the wave table in SinTable, LoopI the wave phase.
// Clears the text area, moves the phase on by 8 and types pages 1 to 6, each until
// its cue, with an Escape test every frame.
void CreditPagesScene() {
    MarkScene("CreditPagesScene");
    ClearTextArea();
    LoopI = static_cast<uint16_t>(LoopI + 8);
    for (int n = 1; n <= 6; ++n) RunCreditPage(n);
}

// Expects nothing of the screen or the tables: loads its own palette into colours
// 0..63, clears Screen and SourceBuffer and builds its own tables. Runs until
// position endPosition (20, then 24); Escape ends the run early without aborting
// (the next page's test aborts). Leaves its last frame on Screen; BackBuffer and
// the shared counters untouched.
void SunObjectScene(uint16_t endPosition) {
    MarkScene("SunObjectScene");
    RunSunObject(endPosition, 0);
}

// Expects the composition still in BackBuffer and PicturePalette intact. Clears
// Screen, restores the picture palette after a retrace, rebuilds the wave table
// (LoopI 255, the phase page 7 starts from), shows the composition again and types
// page 7 until position 21, row 16.
void InterludeScene() {
    MarkScene("InterludeScene");
    FillBytes(Screen, 0, 64000, 0);
    std::memcpy(WorkPalette, PicturePalette, sizeof WorkPalette);
    WaitRetrace();
    UploadWorkPalette();
    SetTextLine(CreditPages[6].text);
    BuildWaveTable();
    CopyToScreen(0, 64000);
    MarkScene(PageNames[6]);
    TypeTextPage(CreditPages[6].endPosition, CreditPages[6].endRow);
}

// Expects the sun object's last frame on Screen. Fades PicturePalette from full
// brightness to black in 33 retraces (no music query, no Escape test), so the
// frame first shows in the picture palette's colours; leaves the DAC black.
void FadeOutScene() {
    MarkScene("FadeOutScene");
    for (LoopI = 32;; --LoopI) {
        for (LoopJ = 0;; ++LoopJ) {
            WorkPalette[LoopJ] = static_cast<uint8_t>(static_cast<uint16_t>(PicturePalette[LoopJ] * LoopI) >> 5);
            if (LoopJ == 767) break;
        }
        WaitRetrace();
        UploadWorkPalette();
        if (LoopI == 0) break;
    }
}

// Expects a black DAC and the composition in BackBuffer. Clears Screen, rebuilds
// the wave table, uploads PicturePalette at once (LoopI left 767, the phase page 8
// starts from), shows the composition and types pages 8 to 10, the last until
// position 28.
void ClosingPagesScene() {
    MarkScene("ClosingPagesScene");
    FillBytes(Screen, 0, 64000, 0);
    BuildWaveTable();
    for (LoopI = 0;; ++LoopI) {
        WorkPalette[LoopI] = PicturePalette[LoopI];
        if (LoopI == 767) break;
    }
    UploadWorkPalette();
    CopyToScreen(0, 64000);
    for (int n = 8; n <= 10; ++n) RunCreditPage(n);
}
