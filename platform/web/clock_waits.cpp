// The show's clock and its sleeps on the page. Real time: the page's own clock
// (performance.now()) from the show's start, and sleeps that give the page back to
// the browser (Asyncify unwinds the show's stack and rewinds it on the wake), waking
// at every pulse start on the way to sample the display. Test mode: the virtual
// clock. The retrace polls and the cue pauses over these are the shared wait policy.
#include <algorithm>

#include "platform/clock.h"
#include "state/refresh_clock.h"
#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "platform/web/page_bridge.h"
#include "platform/web/presentation.h"
#include "platform/web/web_mode.h"

namespace {

double StartMs = -1;            // the page's clock at the show's first look at its own
uint64_t RefreshesSampled = 0;  // pulse starts seen when the display was last sampled

// The display samples Screen, the DAC and the scan-line value once per refresh, at
// the first look at the clock after the refresh's pulse starts.
void SampleIfDue(uint64_t now) {
    const uint64_t started = PulsesStartedBy(now);
    if (started == RefreshesSampled) return;
    RefreshesSampled = started;
    SampleNewestRefresh(started - 1, now - NsAtTicks((started - 1) * TicksPerRefresh));
}

}  // namespace

uint64_t PlatformClockNs() {
    if (WebTestMode()) return VirtualClockNs();
    const double now = WebNowMs();
    if (StartMs < 0) StartMs = now;
    const double ms = now - StartMs;
    return ms > 0 ? static_cast<uint64_t>(ms * 1e6) : 0;
}

void PlatformWaitUntil(uint64_t deadline) {
    if (WebTestMode()) {
        WebTestAdvanceTo(deadline);
        return;
    }
    for (;;) {
        const uint64_t now = PlatformClockNs();
        SampleIfDue(now);
        if (now >= deadline) return;
        const uint64_t nextPulse = NsAtTicks(PulsesStartedBy(now) * TicksPerRefresh);
        WebSleepMs(static_cast<double>(std::min(deadline, nextPulse) - now) / 1e6);
    }
}
