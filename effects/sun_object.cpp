// The rotating sun object scene: ring model, turn and perspective, triangle mesh,
// drifting trail feedback, and the scene loop that ends on its cue or Escape.
#include "effects/sun_object.h"

#include <cstring>

#include "assets/assets.h"
#include "effects/triangle.h"
#include "platform/keyboard.h"
#include "state/globals.h"
#include "state/layout.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

constexpr int16_t NearestZoom = 160;
constexpr int RingCount = 8;
constexpr int PointsPerRing = 32;
constexpr int MeshTriangles = 224;           // rings 0..6 each joined to the next ring

// (a * b + c * d) div 128 for a turn: products and sum formed wide, truncated toward
// zero, back to 16 bits (the object keeps every such sum inside 16 bits).
int16_t Turn(int32_t a, int32_t b, int32_t c, int32_t d) {
    return static_cast<int16_t>((a * b + c * d) / 128);
}

// (coordinate * zoom) div divisor, truncated toward zero.
int16_t Project(int32_t coordinate, int32_t zoom, int32_t divisor) {
    return static_cast<int16_t>(coordinate * zoom / divisor);
}

// (depth + 128) OR 1: an odd perspective divisor that is never 0.
int16_t PerspectiveDivisor(int16_t depth) { return static_cast<int16_t>((depth + 128) | 1); }

}  // namespace

void CopyBlock512(const void* source, void* destination) { std::memcpy(destination, source, 512); }

void StartSunObject(SunObjectState& state) {
    for (int r = 0; r < RingCount; ++r) {
        // A negative radius factor puts the ring half a turn out of step.
        const int32_t radius = CosTable[(18 * r) % 256] + 30;
        const int16_t height = static_cast<int16_t>(SinTable[16 * r] / 6 + 6);
        for (int k = 1; k <= PointsPerRing; ++k) {
            const int index = PointsPerRing * r + k - 1;
            const int angle = 8 * (k - 1);
            state.modelX[index] = static_cast<int16_t>((SinTable[angle] / 2) * radius / 128);
            state.modelY[index] = static_cast<int16_t>((CosTable[angle] / 2) * radius / 128);
            state.modelZ[index] = height;
        }
    }
    state.alpha = 32;
    state.beta = 0;
    state.gamma = 0;
    state.zoom = 20;
    state.driftPhase = 0;
    state.sampleOffset = 0;
}

void TurnSunObject(SunObjectState& state) {
    if (state.zoom < NearestZoom) ++state.zoom;
    // Each frame turns the unturned model by that frame's absolute angles.
    CopyBlock512(state.modelX, state.turnedX);
    CopyBlock512(state.modelY, state.turnedY);
    CopyBlock512(state.modelZ, state.turnedZ);
    state.alpha = static_cast<uint8_t>(state.alpha - 1);
    state.beta = static_cast<uint8_t>(state.beta + 2);
    state.gamma = static_cast<uint8_t>(state.gamma + 1);

    const int32_t sa = SinTable[state.alpha], ca = CosTable[state.alpha];
    const int32_t sb = SinTable[state.beta], cb = CosTable[state.beta];
    const int32_t sg = SinTable[state.gamma], cg = CosTable[state.gamma];
    const int32_t zoom = state.zoom;
    for (int n = 0; n < SunPointCount; ++n) {
        const int32_t x = state.turnedX[n], y = state.turnedY[n], z = state.turnedZ[n];
        const int16_t y1 = Turn(ca, y, -sa, z);     // about the x axis
        const int16_t z1 = Turn(sa, y, ca, z);
        const int16_t x2 = Turn(cb, x, -sb, z1);    // about the y axis
        const int16_t z2 = Turn(sb, x, cb, z1);
        const int16_t x3 = Turn(cg, x2, -sg, y1);   // about the z axis; depth stays z2
        const int16_t y3 = Turn(sg, x2, cg, y1);
        state.turnedX[n] = x3;
        state.turnedY[n] = y3;
        state.turnedZ[n] = z2;

        const int16_t d1 = PerspectiveDivisor(z2);
        state.screenX1[n] = Project(x3, zoom, d1);
        state.screenY1[n] = Project(y3, zoom, d1);
        // The reflection through the origin: (-x3, -y3, -z2).
        const int16_t d2 = PerspectiveDivisor(static_cast<int16_t>(-z2));
        state.screenX2[n] = Project(-x3, zoom, d2);
        state.screenY2[n] = Project(-y3, zoom, d2);
    }
}

void DrawSunTriangles(const SunObjectState& state) {
    // Point n with n + 31 and n + 32 on the next ring (for the first point of a
    // ring, n + 31 is the last point of its own ring).
    const auto vertex = [](const int16_t* coordinates, int index, int16_t centre) {
        return static_cast<int16_t>(coordinates[index] + centre);
    };
    for (int n = 0; n < MeshTriangles; ++n) {
        ShadeTriangle(vertex(state.screenX1, n, 160), vertex(state.screenY1, n, 100),
                      vertex(state.screenX1, n + 31, 160), vertex(state.screenY1, n + 31, 100),
                      vertex(state.screenX1, n + 32, 160), vertex(state.screenY1, n + 32, 100));
        ShadeTriangle(vertex(state.screenX2, n, 160), vertex(state.screenY2, n, 100),
                      vertex(state.screenX2, n + 31, 160), vertex(state.screenY2, n + 31, 100),
                      vertex(state.screenX2, n + 32, 160), vertex(state.screenY2, n + 32, 100));
    }
}

int16_t SunSampleOffset(uint8_t phase) {
    // -5..5 rows and -12..12 columns.
    return static_cast<int16_t>((CosTable[phase] / 24) * RowBytes + SinTable[phase] / 10);
}

void DriftSunSample(SunObjectState& state) {
    state.driftPhase = static_cast<uint8_t>(state.driftPhase + 3);
    state.sampleOffset = SunSampleOffset(state.driftPhase);
}

void CopySunFrameToScreen() { std::memcpy(Screen, SourceBuffer, 64000); }

void RunSunObject(uint16_t endPosition, uint16_t endRow) {
    CopySunPalette(WorkPalette);
    for (int i = 0; i < 64; ++i)
        SetDacEntry(static_cast<uint8_t>(i), WorkPalette[3 * i], WorkPalette[3 * i + 1], WorkPalette[3 * i + 2]);
    std::memset(Screen, 0, 64000);
    // The whole buffer, byte 65,535 included: the trail pass can sample it.
    FillBytes(SourceBuffer, 0, 65535, 0);
    BuildSunTables();

    SunObjectState state{};
    StartSunObject(state);
    for (;;) {
        TurnSunObject(state);
        DrawSunTriangles(state);
        DriftSunSample(state);
        // The frame shown is the previous trails with this frame's triangles on top.
        WaitRetrace();
        CopySunFrameToScreen();
        FeedSunTrails(state.sampleOffset);
        ReadPlayerInfo();
        // Escape only ends this scene; the timeline's own test aborts the show.
        if (PlatformLatestScanCode() == EscapePressCode) return;
        if (CuePositionRow(endPosition, endRow)) return;
    }
}
