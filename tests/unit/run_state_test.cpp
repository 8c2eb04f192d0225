// A run in a process that has run the show before starts like a fresh process:
// start-up puts every global the show keeps back to its value at program start.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/font_text.h"
#include "effects/zoom.h"
#include "state/globals.h"
#include "state/layout.h"
#include "tests/show/show_run.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

// A run that the zoom scene's Escape test ends (the opening scenes read the most
// leftovers: the palette, the zoom table, the buffers), every refresh hashed.
ShowRecord OpeningRun() {
    ShowSetup setup;
    setup.keys = {{"ZoomScene", 30, EscapePressCode}};
    setup.fingerprints = true;
    ShowRecord record = RunRecordedShow(setup);
    EXPECT_EQ(record.result.exitStatus, 0);
    EXPECT_EQ(record.scenes.back().name, "ZoomScene");
    return record;
}

// Every global of the show's run state, filled with values no run leaves.
void SpoilRunState() {
    LoopI = LoopJ = LoopK = LoopL = LoopM = 0xBEEF;
    SetTextLine("SPOILED");
    std::memset(Screen, 0x55, sizeof Screen);
    std::memset(DacTable, 0x2A, sizeof DacTable);
    MaxScanLineValue = 7;
    DacSetWriteIndex(17);
    DacSetReadIndex(33);
    std::memset(SourceBuffer, 0x99, 65536);
    std::memset(BackBuffer, 0x77, 65536);
    std::memset(PicturePalette, 5, sizeof PicturePalette);
    std::memset(WorkPalette, 63, sizeof WorkPalette);
    for (int i = 0; i < 256; ++i) SinTable[i] = CosTable[i] = 77;
    std::memset(FontStrip, 0xEE, sizeof FontStrip);
    for (uint16_t& entry : ZoomTable) entry = 0x1234;
}

TEST(RunState, EveryRunStartsFromTheStateOfAFreshProcess) {
    const ShowRecord before = OpeningRun();
    SpoilRunState();
    const ShowRecord after = OpeningRun();
    ASSERT_EQ(after.refreshes.size(), before.refreshes.size());
    for (size_t n = 0; n < before.refreshes.size(); ++n) {
        ASSERT_EQ(after.refreshes[n].screen, before.refreshes[n].screen) << "refresh " << n;
        ASSERT_EQ(after.refreshes[n].dac, before.refreshes[n].dac) << "refresh " << n;
        ASSERT_EQ(after.refreshes[n].maxScanLine, before.refreshes[n].maxScanLine) << "refresh " << n;
    }
}

}  // namespace
