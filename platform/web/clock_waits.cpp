// The show's clock and its sleeps on the page. Real time: the page's own clock
// (performance.now()) from the show's start, and sleeps that give the page back to
// the browser (Asyncify unwinds the show's stack and rewinds it on the wake), waking
// at every pulse start on the way to sample the display (the shared sleep of
// platform/common/sampling_wait.h). Test mode: the virtual clock. The retrace polls
// and the cue pauses over these are the shared wait policy.
#include "platform/clock.h"
#include "platform/common/sampling_wait.h"
#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "platform/web/page_bridge.h"
#include "platform/web/presentation.h"
#include "platform/web/web_mode.h"

namespace {

double StartMs = -1;  // the page's clock at the show's first look at its own

// The sleep gives the page back to the browser until the show's clock reaches `until`.
void SleepFromTo(uint64_t now, uint64_t until) { WebSleepMs(static_cast<double>(until - now) / 1e6); }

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
    static constexpr SamplingSleep PageSleep{LookForRefresh, NewestRefreshShowsDisplay, SleepFromTo, nullptr, true};
    SleepSampling(deadline, PageSleep);
}
