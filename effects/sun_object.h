// The rotating sun object: eight rings of points and their reflection, drawn as
// translucent triangles with glowing trails, in a scene loop of its own.
#pragma once
#include <cstdint>

// Runs the whole scene: sun palette into colours 0..63, Screen and SourceBuffer
// black, the object's own sine tables, then one frame per retrace until the latest
// key event is the press of Escape or the music has reached row >= endRow and
// position >= endPosition in the same query. Returns in both cases; it never ends
// the show. Called twice by the credit-page timeline, with (20, 0) and (24, 0).
void RunSunObject(uint16_t endPosition, uint16_t endRow);

// Copies exactly 512 bytes from source to destination (the areas never overlap).
// Refreshes the working copy of one coordinate array (256 values) every frame.
void CopyBlock512(const void* source, void* destination);

// --- the scene's steps, callable one by one (tests, benchmarks) -------------

constexpr int SunPointCount = 256;   // point n = 32*ring + position (1..256) at index n - 1

// Everything one run of the scene keeps. Every value is signed 16-bit except the
// three angles and the drift phase, which are 8-bit and wrap.
struct SunObjectState {
    int16_t modelX[SunPointCount], modelY[SunPointCount], modelZ[SunPointCount];
    // Working copy: refreshed from the model each frame, then turned in place
    // to (x3, y3, z2) of that frame.
    int16_t turnedX[SunPointCount], turnedY[SunPointCount], turnedZ[SunPointCount];
    // Screen positions relative to the centre (160, 100): object 1 and its reflection.
    int16_t screenX1[SunPointCount], screenY1[SunPointCount];
    int16_t screenX2[SunPointCount], screenY2[SunPointCount];
    uint8_t alpha, beta, gamma;   // turns about the x, y and z axes
    int16_t zoom;
    uint8_t driftPhase;
    int16_t sampleOffset;
};

// The ring model from the current (sun) tables; angles 32, 0, 0, zoom 20, drift phase 0.
void StartSunObject(SunObjectState& state);
// One frame's motion: zoom + 1 while below 160, working copy := model, α - 1, β + 2,
// γ + 1, then each point turned about x, y, z and projected for both objects.
void TurnSunObject(SunObjectState& state);
// The 448 triangles of the ring mesh, object 1 and its reflection alternating.
void DrawSunTriangles(const SunObjectState& state);
// (CosTable[phase] div 24) * 320 + (SinTable[phase] div 10).
int16_t SunSampleOffset(uint8_t phase);
// Drift phase + 3, and the sample offset of the new phase.
void DriftSunSample(SunObjectState& state);
// Copies SourceBuffer bytes 0..63,999 to Screen (no retrace wait).
void CopySunFrameToScreen();
// The trail pass in place over SourceBuffer: each pair t, t + 1 loses 4 and 2, then
// averages with the byte at (t + sampleOffset) mod 65,536, read when the pair is reached.
void FeedSunTrails(int16_t sampleOffset);
