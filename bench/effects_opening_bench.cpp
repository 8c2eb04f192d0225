// One frame of each opening effect: the turning emblem, the zoom, a text page
// iteration and the reveal's mascot wave. "refresh_pct" is the time per frame as
// a percentage of the 14.268 ms refresh period.
#include <benchmark/benchmark.h>

#include "assets/assets.h"
#include "bench/refresh_share.h"
#include "effects/font_text.h"
#include "effects/rotated_texture.h"
#include "effects/zoom.h"
#include "platform/headless/headless.h"
#include "state/globals.h"
#include "state/layout.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/sine_tables.h"

namespace {

// The backdrop in BackBuffer and the emblem texture in SourceBuffer, as the emblem scene has them.
void PrepareEmblem() {
    ObtainWorkBuffers();
    BuildSineTables();
    CopyBackdropBitmap(SourceBuffer);
    ExpandBitmap(SourceBuffer, BackBuffer);
    CopySunTexture(SourceBuffer);
}

// The composition in BackBuffer (emblem piece and mascot), the rest of both buffers clear.
void PrepareComposition() {
    ObtainWorkBuffers();
    FillBytes(BackBuffer, 0, 65535, 0);
    CopySunTexture(SourceBuffer);
    CopyMascotPicture(SourceBuffer + MascotPictureOffset);
    ComposeMascot();
    FillBytes(SourceBuffer, 0, 65535, 0);
}

void BM_RotatedTexture(benchmark::State& state) {
    PrepareEmblem();
    uint16_t angle = 0;
    RunFrames(state, [&] {
        DrawRotatedTexture(angle, EmblemOffset);
        angle = static_cast<uint16_t>((angle + 10) & 511);
    });
}
BENCHMARK(BM_RotatedTexture);

void BM_ZoomFrame(benchmark::State& state) {
    PrepareComposition();
    int16_t scale = 1600;
    RunFrames(state, [&] {
        ZoomPicture(scale, BackBuffer);
        scale = static_cast<int16_t>(scale > 129 ? scale - ((scale >> 5) | 1) : 1600);
    });
}
BENCHMARK(BM_ZoomFrame);

// The two wave halves of one text page iteration, without the letters and waits.
void BM_TextPageWave(benchmark::State& state) {
    PrepareComposition();
    BuildWaveTable();
    LoopK = 0;
    RunFrames(state, [] {
        DrawWaveRows(SourceBuffer, 0, 0, 76, 6);
        DrawWaveRows(SourceBuffer, 0, 77, 153, 6);
    });
}
BENCHMARK(BM_TextPageWave);

PlayerInfoRecord BenchInfo{};
// Always at the cue of the page below.
uint16_t AtCue(PlayerInfoRecord* info) {
    info->position = 10;
    info->row = 0;
    return 0;
}
PlayerOperations BenchOps{AtCue, nullptr};

// A whole page iteration as the show runs it: query, two letters, both wave halves,
// the panel copy, the Escape test and the closing clear of the text area. The two
// retrace waits are the headless ones, which return at once in virtual time.
void BM_TextPageIteration(benchmark::State& state) {
    PrepareComposition();
    BuildWaveTable();
    CopyFontBlock(FontStrip);
    HeadlessReset();
    PlayerOps = &BenchOps;
    PlayerInfo = &BenchInfo;
    SetTextLine("SO_QUILLMOOR________INTRODUCES__________THE_INTRODUCTION____IN_NINETEEN_________NINETY_FIVE]]]____");
    RunFrames(state, [] { TypeTextPage(10, 0); });
    PlayerOps = nullptr;
    PlayerInfo = nullptr;
}
BENCHMARK(BM_TextPageIteration);

// The title reveal's wave, straight to Screen, at the settled row step.
void BM_RevealWave(benchmark::State& state) {
    PrepareComposition();
    BuildWaveTable();
    LoopK = 0;
    RunFrames(state, [] { DrawWaveRows(Screen, MascotPanelOffset, 0, 153, 6); });
}
BENCHMARK(BM_RevealWave);

}  // namespace
