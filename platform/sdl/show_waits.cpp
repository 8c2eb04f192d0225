// The show's thread in its waits: the retrace signal of the refresh clock, the
// pause of a cue wait, and the sleeps behind them. Every wait also samples the
// display once per refresh and takes a quit request from the window or a signal.
#include <algorithm>

#include "platform/clock.h"
#include "platform/common/refresh_clock.h"
#include "platform/display_platform.h"
#include "platform/sdl/monotonic_clock.h"
#include "platform/sdl/refresh_handover.h"
#include "platform/sdl/thread_link.h"
#include "show/startup.h"
#include "video/display.h"

namespace {

constexpr uint64_t QuitSliceNs = 5000000;  // a quit request is taken within 5 ms
constexpr uint64_t CuePauseNs = 1000000;   // a cue wait's poll sleeps 1 ms

uint64_t LastPollInterval = ~uint64_t{0};  // the pulse (2k) or gap (2k+1) the last poll reported
bool DisplayWaited = false;                // a retrace poll since the last player query
uint64_t RefreshesSampled = 0;             // pulse starts seen when the display was last sampled
bool QuitTaken = false;

// The display samples Screen, the DAC and the scan-line value once per refresh,
// at the first platform call after the refresh's pulse starts.
void SampleIfDue(uint64_t now) {
    const uint64_t started = RefreshesStartedBy(now);
    if (started == RefreshesSampled) return;
    RefreshesSampled = started;
    SampleRefresh(RefreshSlotToFill());
    PublishFilledRefresh();
}

// A closed window or a signal ends the show here, on its own thread, with the
// releases of the Escape abort. Taken once: the quit's own steps do not re-enter.
void TakeQuitRequest() {
    if (QuitTaken) return;
    const int status = PendingQuitStatus();
    if (status < 0) return;
    QuitTaken = true;
    QuitShow(status);
}

void ServiceAt(uint64_t now) {
    SampleIfDue(now);
    TakeQuitRequest();
}

// Sleeps until `deadline`, waking at every pulse start on the way to sample the
// display and at least every 5 ms to take a quit request.
void SleepUntil(uint64_t deadline) {
    for (;;) {
        const uint64_t now = PlatformClockNs();
        ServiceAt(now);
        if (now >= deadline) return;
        const uint64_t nextPulse = NsAtTicks(RefreshesStartedBy(now) * TicksPerRefresh);
        SleepUntilClockNs(std::min({deadline, nextPulse, now + QuitSliceNs}));
    }
}

}  // namespace

bool PlatformInRetrace() {
    const uint64_t now = PlatformClockNs();
    ServiceAt(now);
    uint64_t interval = RetraceIntervalAt(now);
    if (interval == LastPollInterval) {
        SleepUntil(NextRetraceEdgeNs(now));
        interval = RetraceIntervalAt(PlatformClockNs());
        // Woken late past the 64 us pulse: report the pulse (or gap) that followed
        // the one polled before, as a poll at the edge would have seen it.
        if (interval == LastPollInterval + 2) interval = LastPollInterval + 1;
    }
    LastPollInterval = interval;
    DisplayWaited = true;
    return interval % 2 == 0;
}

void PlatformPlayerPolled() {
    const uint64_t now = PlatformClockNs();
    if (DisplayWaited)
        ServiceAt(now);
    else
        SleepUntil(now + CuePauseNs);
    DisplayWaited = false;
}
