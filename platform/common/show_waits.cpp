// The retrace poll that sleeps to the next edge and the cue pause, shared by every
// back end over its own PlatformWaitUntil.
#include "platform/common/show_waits.h"

#include "platform/clock.h"
#include "platform/common/refresh_clock.h"
#include "platform/display_platform.h"

namespace {

uint64_t LastPollInterval = ~uint64_t{0};  // the pulse (2k) or gap (2k+1) the last poll reported
bool DisplayWaited = false;                // a retrace poll since the last music query

}  // namespace

void ResetShowWaits() {
    LastPollInterval = ~uint64_t{0};
    DisplayWaited = false;
}

bool PlatformInRetrace() {
    const uint64_t now = PlatformClockNs();
    PlatformWaitUntil(now);  // the back end's own work for this moment, no sleep
    uint64_t interval = RetraceIntervalAt(now);
    if (interval == LastPollInterval) {
        const uint64_t edge = NextRetraceEdgeNs(now);
        // A sleep may end early (a signal, a spurious wake): sleep again until the edge.
        while (PlatformClockNs() < edge) PlatformWaitUntil(edge);
        interval = RetraceIntervalAt(PlatformClockNs());
        // Woken past the change it slept for: report that change, as a poll at the edge saw it.
        if ((interval - LastPollInterval) % 2 == 0) interval = LastPollInterval + 1;
    }
    LastPollInterval = interval;
    DisplayWaited = true;
    return interval % 2 == 0;
}

void PlatformPlayerPolled() {
    const uint64_t now = PlatformClockNs();
    PlatformWaitUntil(DisplayWaited ? now : now + CuePauseNs);
    DisplayWaited = false;
}
