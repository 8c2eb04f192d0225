// The show's clock and its sleeps on the page. Real time: the page's own clock
// (performance.now()) from the show's start, and sleeps that give the page back to
// the browser (Asyncify unwinds the show's stack and rewinds it on the wake),
// sampling the display on the way (the shared sleep of
// platform/common/sampling_wait.h), waking for a pulse only when the show has drawn
// a picture that differs from the one sampled last, as the window does. Test mode:
// the virtual clock. A seek's replay: the virtual clock, the page given its turn now
// and then, until the target's pulse, where the page's clock carries on from the
// virtual time (platform/web/web_viewer.h). The retrace polls and the cue pauses over
// these are the shared wait policy.
#include "platform/clock.h"
#include "platform/common/sampling_wait.h"
#include "platform/common/show_replay.h"
#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "music/worklet/player_seek.h"
#include "platform/web/page_bridge.h"
#include "platform/web/presentation.h"
#include "platform/web/web_viewer.h"
#include "platform/web/web_mode.h"

namespace {

double StartMs = 0;           // the page's clock at the show's time 0 (before the page's own 0 after a seek)
bool Started = false;         // the show has looked at its clock
uint64_t WaitEnteredNs = 0;   // the show's clock when the show last gave the page its thread
uint64_t WakeWantedNs = 0;    // ... at which the sleep that ended last was to end
double ReplayTurnMs = 0;      // the page's clock when a replay last gave the page its turn
uint64_t LiveFromNs = 0;      // after a replay: the clock never reads before the virtual time it went live at
constexpr double ReplayTurnEveryMs = 50;

// The sleep gives the page back to the browser until the show's clock reaches `until`.
void SleepFromTo(uint64_t now, uint64_t until) {
    WakeWantedNs = until;
    WebSleepMs(static_cast<double>(until - now) / 1e6);
}

// The replay has reached its target's pulse: the clock carries on from the virtual
// time, the target is sampled at once, the music goes on from there. A paused seek
// keeps the target's picture: the show's thread stops here, and the page's next
// control starts the program afresh.
void GoLive() {
    LiveFromNs = ReplayLiveNs();
    StartMs = WebNowMs() - static_cast<double>(LiveFromNs) / 1e6;
    Started = true;
    WorkletPlayerGoLive();
    WaitEnteredNs = WakeWantedNs = LiveFromNs;  // the replay's pulses were never the page's to show
    ForgetRefreshLooks();
    LookForRefresh(PlatformClockNs());
    if (WebSeekHoldsPaused()) WebHoldPaused();
}

// The hidden replay moves the virtual clock at once; the page gets its turn about
// every 50 ms of its own clock, so that it answers the viewer meanwhile.
void ReplayWait(uint64_t deadline) {
    if (WebNowMs() - ReplayTurnMs >= ReplayTurnEveryMs) {
        WebSleepMs(0);
        ReplayTurnMs = WebNowMs();
    }
    if (ReplayWaitUntil(deadline)) GoLive();
}

}  // namespace

bool PageSleptThrough(uint64_t ns) { return ns >= WaitEnteredNs && ns <= WakeWantedNs; }

uint64_t PlatformClockNs() {
    if (WebTestMode()) return VirtualClockNs();
    if (ReplayActive()) return ReplayClockNs();
    const double now = WebNowMs();
    if (!Started) {
        StartMs = now;
        Started = true;
    }
    const double ms = now - StartMs;
    const uint64_t ns = ms > 0 ? static_cast<uint64_t>(ms * 1e6) : 0;
    return ns > LiveFromNs ? ns : LiveFromNs;
}

void PlatformWaitUntil(uint64_t deadline) {
    if (WebTestMode()) {
        WebTestAdvanceTo(deadline);
        return;
    }
    if (ReplayActive()) {
        ReplayWait(deadline);
        if (ReplayActive()) return;  // hidden: the virtual clock moved at once
    }
    static constexpr SamplingSleep PageSleep{LookForRefresh, NewestRefreshShowsDisplay, SleepFromTo, nullptr};
    WaitEnteredNs = WakeWantedNs = PlatformClockNs();
    SleepSampling(deadline, PageSleep);
}
