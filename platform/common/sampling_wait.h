// The sleep of a real-time back end (the window, the page), shared behind their
// PlatformWaitUntil: it sleeps to the deadline and samples the display once per
// refresh on the way, at the first look at the clock after each pulse starts.
// Where it wakes on the way depends on what the back end does with a sample:
//
//  - Only a changed picture (the window, the page): it wakes once more, at the end
//    of the next pulse (where a retrace wait's own deadline lies, so that wait wakes
//    once), and only when the show ran since the last sample and the display
//    differs from the picture last handed over: a cue wait before an unchanging
//    picture sleeps straight to its deadline.
//  - Every refresh: it wakes at every pulse start on the way.
#pragma once
#include <cstdint>

struct SamplingSleep {
    // Samples the display when a pulse started since the last sample (a
    // RefreshLatch); true when it sampled.
    bool (*sampleIfDue)(uint64_t nowNs);
    // The display model still shows the picture last handed over.
    bool (*displayHandedOver)();
    // Sleeps from `nowNs` until the clock reaches `untilNs`; may return early.
    void (*sleep)(uint64_t nowNs, uint64_t untilNs);
    // The back end's own work at every look at the clock (a quit request), or null.
    void (*onWake)();
    bool everyPulse;  // wake at every pulse start, not only for a changed picture
};

// Sleeps until PlatformClockNs() reaches `deadline` as `how` says.
void SleepSampling(uint64_t deadline, const SamplingSleep& how);
