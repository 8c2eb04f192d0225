// The show's thread in its waits: the sleeps behind the shared wait policy. Every
// sleep also samples the display once per refresh and takes a quit request from
// the window or a signal.
#include <algorithm>

#include "platform/clock.h"
#include "platform/common/refresh_clock.h"
#include "platform/common/show_waits.h"
#include "platform/sdl/monotonic_clock.h"
#include "platform/sdl/refresh_handover.h"
#include "platform/sdl/thread_link.h"
#include "show/startup.h"
#include "video/display.h"

namespace {

constexpr uint64_t QuitSliceNs = 5000000;  // a quit request is taken within 5 ms

uint64_t RefreshesSampled = 0;  // pulse starts seen when the display was last sampled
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

}  // namespace

// Wakes at every pulse start on the way to sample the display and at least every
// 5 ms to take a quit request.
void PlatformWaitUntil(uint64_t deadline) {
    for (;;) {
        const uint64_t now = PlatformClockNs();
        SampleIfDue(now);
        TakeQuitRequest();
        if (now >= deadline) return;
        const uint64_t nextPulse = NsAtTicks(RefreshesStartedBy(now) * TicksPerRefresh);
        SleepUntilClockNs(std::min({deadline, nextPulse, now + QuitSliceNs}));
    }
}
