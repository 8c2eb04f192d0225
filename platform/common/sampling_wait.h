// The sleep of a real-time back end (the window, the page), shared behind their
// PlatformWaitUntil: it sleeps to the deadline and samples the display once per
// refresh on the way, at the first look at the clock after each pulse starts.
// A sample matters only for a changed picture, so it wakes once more on the way, at
// the end of the next pulse (where a retrace wait's own deadline lies, so that wait
// wakes once), and only when the show ran since the last sample and the display
// differs from the picture last handed over: a cue wait before an unchanging
// picture sleeps straight to its deadline.
#pragma once
#include <cstdint>

struct SamplingSleep {
    // Samples the display when a pulse started since the last sample (the show's
    // waits' latch, LookForRefresh); true when it sampled.
    bool (*sampleIfDue)(uint64_t nowNs);
    // The display model still shows the picture last handed over.
    bool (*displayHandedOver)();
    // Sleeps from `nowNs` until the clock reaches `untilNs`; may return early.
    void (*sleep)(uint64_t nowNs, uint64_t untilNs);
    // The back end's own work at every look at the clock (a quit request), or null.
    void (*onWake)();
};

// Sleeps until PlatformClockNs() reaches `deadline` as `how` says.
void SleepSampling(uint64_t deadline, const SamplingSleep& how);
