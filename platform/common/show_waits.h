// The one wait policy of every back end: how the show's polls of the retrace signal
// and of the music become sleeps. This file defines PlatformInRetrace and
// PlatformPlayerPolled for all back ends; each back end supplies only its clock
// (PlatformClockNs) and its sleep, PlatformWaitUntil.
//
//  - A retrace poll that would see the same pulse or gap as the poll before sleeps
//    until the signal changes, so the polling loops of WaitRetrace and the finale
//    never spin.
//  - A sleep that wakes after the signal has changed again (the 64 us pulse already
//    over, or a whole refresh or more gone) reports the pulse or gap that followed
//    the one polled before, as a poll at the edge would have seen it, so a late wake
//    never hides a retrace from the show.
//  - A music query with no retrace poll since the previous query (a cue wait) first
//    pauses 1 ms, so waits on the music do not spin either.
#pragma once
#include <cstdint>

// A cue wait's pause between two music queries.
constexpr uint64_t CuePauseNs = 1000000;

// Supplied by each back end, called on the show's thread: sleeps until
// PlatformClockNs() reaches `deadline` (returning at once when it already has),
// doing the back end's own work on the way: sampling each refresh whose pulse
// starts, taking a quit request. May return early; the policy looks at the clock
// again.
void PlatformWaitUntil(uint64_t deadline);

// Forgets the previous polls, as at program start (the headless platform rewinds
// between runs).
void ResetShowWaits();
