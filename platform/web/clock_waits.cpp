// The show's clock and its sleeps on the page. Real time: the page's own clock
// (performance.now()) from the show's start, and sleeps that give the page back to
// the browser (Asyncify unwinds the show's stack and rewinds it on the wake),
// sampling the display on the way (the shared sleep of
// platform/common/sampling_wait.h), waking for a pulse only when the show has drawn
// a picture that differs from the one sampled last, as the window does. Test mode:
// the virtual clock. The retrace polls and the cue pauses over these are the shared
// wait policy.
#include "platform/clock.h"
#include "state/refresh_clock.h"
#include "platform/common/refresh_latch.h"
#include "platform/common/sampling_wait.h"
#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "platform/web/page_bridge.h"
#include "platform/web/presentation.h"
#include "platform/web/web_mode.h"

namespace {

double StartMs = -1;          // the page's clock at the show's first look at its own
RefreshLatch DisplaySampled;  // the display is sampled once per refresh
uint64_t WaitEnteredNs = 0;   // the show's clock when the show last gave the page its thread
uint64_t WakeWantedNs = 0;    // ... at which the sleep that ended last was to end

// The display samples Screen, the DAC and the scan-line value once per refresh, at
// the first look at the clock after the refresh's pulse starts. The page sleeps
// through pulses while the display still shows the refresh sampled last: the
// refreshes of those pulses are that picture again, and are told to the page as
// sampled, unchanged, so its records count every refresh. A pulse that started
// while the show still ran, after the sleep was to end (the page woke late: the
// show may have missed its retrace), or while the show had drawn a new picture, is
// a refresh missed, as before.
bool SampleIfDue(uint64_t now) {
    uint64_t pulse = 0, passed = 0;
    if (!DisplaySampled.Due(now, &pulse, &passed)) return false;
    if (passed > 1 && NewestRefreshShowsDisplay()) {
        for (uint64_t slept = pulse - passed + 1; slept < pulse; ++slept) {
            const uint64_t startNs = NsAtTicks(slept * TicksPerRefresh);
            if (slept == 0 || startNs < WaitEnteredNs || startNs > WakeWantedNs) continue;
            WebRefreshSampled(static_cast<double>(RefreshOfPulse(slept)), static_cast<double>(now - startNs) / 1e6, 0,
                              static_cast<double>(RetraceStartsSeen()));
        }
    }
    SampleNewestRefresh(pulse, now - NsAtTicks(pulse * TicksPerRefresh));
    return true;
}

// The sleep gives the page back to the browser until the show's clock reaches `until`.
void SleepFromTo(uint64_t now, uint64_t until) {
    WakeWantedNs = until;
    WebSleepMs(static_cast<double>(until - now) / 1e6);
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
    static constexpr SamplingSleep PageSleep{SampleIfDue, NewestRefreshShowsDisplay, SleepFromTo, nullptr, false};
    WaitEnteredNs = WakeWantedNs = PlatformClockNs();
    SleepSampling(deadline, PageSleep);
}
