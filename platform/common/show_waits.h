// The one wait policy of every back end: how the show's polls of the retrace signal
// and of the music become sleeps. This file defines PlatformInRetrace,
// PlatformPlayerPolled and PlatformSetRefreshWork for all back ends; each back end
// supplies only its clock (PlatformClockNs) and its sleep, PlatformWaitUntil.
//
//  - A retrace poll that would see the same pulse or gap as the poll before sleeps
//    until the signal changes, so the polling loops of WaitRetrace and the finale
//    never spin. A poll in a gap sleeps through the next pulse to its end and
//    reports that pulse, as a poll at its start would have seen it: the loop that
//    waits for the pulse to end then sees the gap at once, so a retrace wait wakes
//    its thread once per refresh, not twice (nothing runs on the show's thread in
//    the 64 us between, so the show cannot tell).
//  - A sleep that wakes after the signal has changed again (woken late, or a whole
//    refresh or more gone) reports the pulse or gap that followed the one polled
//    before, as a poll at the edge would have seen it, so a late wake never hides a
//    retrace from the show.
//  - A music query returns at once after a retrace poll, when the previous answer
//    may have changed, and the first time it would give the previous answer again
//    with no retrace poll between: a scene whose first query follows the cue wait
//    that started it uses that answer at once. Only a query asking once more (a
//    cue wait going on) sleeps until the answer can change, as the player told;
//    when it cannot tell, it pauses 1 ms. Waits on the music do not spin either,
//    and wake as often as before: a cue wait asks twice for each answer.
#pragma once
#include <cstdint>

#include "platform/common/refresh_latch.h"

// A cue wait's pause between two music queries when the player cannot tell when its
// answer changes.
constexpr uint64_t CuePauseNs = 1000000;

// Supplied by each back end, called on the show's thread: sleeps until
// PlatformClockNs() reaches `deadline` (returning at once when it already has),
// doing the back end's own work on the way: sampling each refresh whose pulse
// starts, taking a quit request. May return early; the policy looks at the clock
// again.
void PlatformWaitUntil(uint64_t deadline);

// What the policy remembers of the show's polls, to be put back when the show
// resumes at a scene's start (the refresh work and sampling set stay).
struct ShowWaitsState {
    uint64_t lastPollInterval, startsSeen, lost;
    bool waitedOnMusic;
    uint8_t lastQuery;
    RefreshLatch refreshLooks;
};
ShowWaitsState ShowWaitsNow();
void RestoreShowWaits(const ShowWaitsState& state);

// Forgets the previous polls, as at program start (the headless platform rewinds
// between runs).
void ResetShowWaits();

// Once per refresh, one latch for every back end: at the first look at the clock
// after a pulse starts (the newest, after several), the back end's sample of the
// display and then the player's refresh work. The show's waits look after every
// retrace poll and music query; a real-time back end's sleep looks at each wake.
//
// Set by a real-time back end before the show starts: its sample of the display at
// such a look, reading `nowNs`, at pulse `pulse`, `passed` pulses after the look
// before (null: nothing sampled; the headless platform samples on its virtual clock).
void SetRefreshSampling(void (*sample)(uint64_t nowNs, uint64_t pulse, uint64_t passed));
// A look at the clock reading `nowNs`; true when it was a pulse's first, whose work it did.
bool LookForRefresh(uint64_t nowNs);
// The next look is a first one, as at program start (the clock has gone live after
// a replay: its target is sampled at once).
void ForgetRefreshLooks();

// The retrace starts the show has seen: polls that reported a pulse after a poll
// that reported a gap (or none). A retrace-paced scene advances one frame for each;
// a retrace missed while the show was busy (its frame took longer than a refresh,
// or its thread was held back) is not counted, as it is lost to the show.
uint64_t RetraceStartsSeen();

// The refreshes the show lost to being held back, which a slow PC loses too: the
// retrace starts that passed unseen between two retrace polls with no wait on the
// music between them (each one frame drawn a refresh later), and the whole
// refreshes a cue wait's sleep overslept its moment by (the cue met that late).
// Always 0 on the virtual clock, where nothing but a wait takes time. Any thread
// may read it (the window's key events do).
uint64_t RefreshesLost();
