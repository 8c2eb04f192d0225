// The capture's clock arithmetic, exact on the refresh clock's dot ticks: which
// refresh each output frame shows, how many frames a stretch holds, and which
// music samples belong to it. An instant is a count of dot ticks (1/25,175,000 s)
// since refresh 0 started; refresh n starts at n * 359,200.
#pragma once
#include <cstdint>

#include "state/refresh_clock.h"

// Frames per second as an exact fraction num / den.
struct FrameRate {
    uint64_t num = 0, den = 1;
};

// One output frame per refresh: 25,175,000 / 359,200 = 70.0863 frames a second.
constexpr FrameRate NativeRate{DotClockHz, TicksPerRefresh};

// The music as the show plays it: 44,100 stereo frames a second.
constexpr uint64_t MusicSampleRate = 44100;

constexpr uint64_t RefreshStartTicks(uint64_t refresh) { return refresh * TicksPerRefresh; }

// The refresh shown at an instant: the last one whose pulse started at or before it.
constexpr uint64_t RefreshAtTicks(uint64_t ticks) { return ticks / TicksPerRefresh; }

// Output frame k of a capture that starts at `startTicks` stands for the instant
// start + k / rate and shows the refresh shown then (never a blend of two).
uint64_t RefreshOfFrame(uint64_t startTicks, FrameRate rate, uint64_t frame);

// The number of output frames whose instants fall in [startTicks, endTicks).
uint64_t FramesBetween(uint64_t startTicks, uint64_t endTicks, FrameRate rate);

// The first music sample (frame of the 44,100 Hz stream, sample 0 playing at
// instant 0) that starts at or after `ticks`.
uint64_t SampleAtOrAfter(uint64_t ticks);
