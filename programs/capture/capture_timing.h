// The capture's clock arithmetic, exact on the refresh clock's dot ticks: which
// refresh each output frame shows, how many frames a stretch holds, and which
// music samples belong to it. An instant is a count of dot ticks (1/25,175,000 s)
// since the show started (pulse 0, when music sample 0 plays); refresh n is shown
// from pulse n + 1 (tick 359,200 * (n + 1)) to the next pulse, as the window shows
// it against the same sound (state/refresh_clock.h).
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

// The last pulse that started at or before an instant: the display shows what it
// sampled then (pulse 0: the blank display before refresh 0).
constexpr uint64_t PulseAtTicks(uint64_t ticks) { return ticks / TicksPerRefresh; }

// Output frame k of a capture that starts at `startTicks` stands for the instant
// start + k / rate and shows what the pulse that started last at or before it
// sampled (never a blend of two): refresh RefreshOfPulse(pulse), or the blank
// display for pulse 0.
uint64_t PulseOfFrame(uint64_t startTicks, FrameRate rate, uint64_t frame);

// The number of output frames whose instants fall in [startTicks, endTicks).
uint64_t FramesBetween(uint64_t startTicks, uint64_t endTicks, FrameRate rate);

// The first music sample (frame of the 44,100 Hz stream, sample 0 playing at
// instant 0) that starts at or after `ticks`.
uint64_t SampleAtOrAfter(uint64_t ticks);
