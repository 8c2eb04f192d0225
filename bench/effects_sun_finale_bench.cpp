// Cost of one sun-object frame and one finale frame, as a share of the 14.27 ms
// refresh period (the counter "refresh_pct": 100 would use the whole period).
#include <benchmark/benchmark.h>

#include <cstring>

#include "assets/assets.h"
#include "bench/refresh_share.h"
#include "effects/finale_frame.h"
#include "effects/sun_object.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/sine_tables.h"

namespace {

// A sun object well into its run: full zoom, trails on screen.
void StartSunScene(SunObjectState& scene) {
    ObtainWorkBuffers();
    std::memset(SourceBuffer, 0, 65536);
    BuildSunTables();
    StartSunObject(scene);
    for (int f = 0; f < 200; ++f) {
        TurnSunObject(scene);
        DrawSunTriangles(scene);
        DriftSunSample(scene);
        FeedSunTrails(scene.sampleOffset);
    }
}

// Turn and projection, 448 triangles, the copy to Screen and the trail pass (no wait).
void SunObjectFrame(benchmark::State& state) {
    SunObjectState scene{};
    StartSunScene(scene);
    RunFrames(state, [&] {
        TurnSunObject(scene);
        DrawSunTriangles(scene);
        DriftSunSample(scene);
        CopySunFrameToScreen();
        FeedSunTrails(scene.sampleOffset);
    });
}
BENCHMARK(SunObjectFrame);

// The parts of the frame on their own.
void SunObjectTurn(benchmark::State& state) {
    SunObjectState scene{};
    StartSunScene(scene);
    RunFrames(state, [&] {
        TurnSunObject(scene);
        benchmark::DoNotOptimize(scene.screenX1[0]);
    });
}
BENCHMARK(SunObjectTurn);

void SunObjectTriangles(benchmark::State& state) {
    SunObjectState scene{};
    StartSunScene(scene);
    TurnSunObject(scene);
    RunFrames(state, [&] { DrawSunTriangles(scene); });
}
BENCHMARK(SunObjectTriangles);

// The trail pass at a sample offset: the show's far ones either way, and -12, whose
// samples lie too close behind their pairs for the wide blocks.
void SunObjectTrails(benchmark::State& state) {
    SunObjectState scene{};
    StartSunScene(scene);
    const auto offset = static_cast<int16_t>(state.range(0));
    RunFrames(state, [offset] { FeedSunTrails(offset); });
}
BENCHMARK(SunObjectTrails)->Arg(1604)->Arg(-1604)->Arg(-12);

// The drawing of one finale frame after its retrace wait, over the real animation.
void FinaleFrame(benchmark::State& state) {
    ObtainWorkBuffers();
    CopyAnimationBlock(SourceBuffer);
    uint16_t frame = 0;
    RunFrames(state, [&] {
        BlendFinaleFrame(static_cast<uint16_t>(4096 * frame));
        frame = static_cast<uint16_t>((frame + 1) % 10);
    });
}
BENCHMARK(FinaleFrame);

}  // namespace
