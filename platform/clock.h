// The show's steady clock: nanoseconds since the platform started.
// Real back end: CLOCK_MONOTONIC. Headless back end: virtual time that only
// advances in waits, so every run gives the same results.
#pragma once
#include <cstdint>

uint64_t PlatformClockNs();

// Called by the music player on every position query, before it takes its lock.
// A query that follows the previous one with no display wait in between (a cue
// wait) sleeps about 1 ms first, so waits on the music do not spin; like every
// sleep it may end the show (a quit request), so it never returns then.
void PlatformPlayerPolled();
