// A run in a process that has run the show before starts like a fresh process:
// start-up puts every global the show keeps back to its value at program start.
#include <cstring>
#include <vector>

#include "effects/font_text.h"
#include "effects/zoom.h"
#include "headless_fixture.h"
#include "show/globals.h"
#include "show/layout.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The refreshes of a run that the zoom scene's Escape test ends (the opening
// scenes read the most leftovers: the palette, the zoom table, the buffers).
std::vector<uint64_t> OpeningRefreshes() {
    std::vector<uint64_t> hashes;
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& r) {
        hashes.push_back(Fnv(r.dac, sizeof r.dac, Fnv(r.screen, sizeof r.screen)) ^ r.maxScanLine);
    });
    const ShowRecord record = RunShow({{.atRefresh = 1050, .scanCode = EscapePressCode}});
    EXPECT_EQ(record.result.exitStatus, 0);
    EXPECT_EQ(record.scenes.back().name, "ZoomScene");
    HeadlessSetRefreshObserver(nullptr);
    return hashes;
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
    TempDirectory dir;
    HeadlessReset();
    const std::vector<uint64_t> before = OpeningRefreshes();
    SpoilRunState();
    const std::vector<uint64_t> after = OpeningRefreshes();
    ASSERT_EQ(after.size(), before.size());
    for (size_t n = 0; n < before.size(); ++n) ASSERT_EQ(after[n], before[n]) << "refresh " << n;
    HeadlessReset();
}

}  // namespace
