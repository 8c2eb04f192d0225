// The real back end's steady clock and its precise absolute sleep.
#pragma once
#include <cstdint>

// Sets the clock's zero to now. Called once by main before the show's thread starts.
void StartPlatformClock();

// Sleeps until the clock reads `ns` (or a signal arrives). Absolute, so a late wake
// never pushes the next deadline later.
void SleepUntilClockNs(uint64_t ns);
