// The show's steady clock: nanoseconds since the platform started.
// Real back end: CLOCK_MONOTONIC. Headless back end: virtual time that only
// advances in waits, so every run gives the same results.
#pragma once
#include <cstdint>

uint64_t PlatformClockNs();

// Called by the music player at the start of every position query, before it takes
// its lock, with the clock time at which its previous answer may first change (0
// when it cannot tell). A query that would give the same answer a third time in a
// row with no display wait in between (a cue wait going on) first sleeps until then
// (about 1 ms when not told), so waits on the music do not spin; the one after a
// cue wait, whose answer a scene is about to use, does not. Like every sleep it may
// end the show (a quit request), so it never returns then.
void PlatformPlayerPolled(uint64_t answerChangesNs);

// Work the music player does on the show's thread once per refresh (the silent
// device renders the music of the coming refresh), run at the first retrace poll or
// music query after each refresh begins. Null for none.
void PlatformSetRefreshWork(void (*work)());
