// The retrace poll that sleeps to the next change, the cue pause and the player's
// work once per refresh, shared by every back end over its own PlatformWaitUntil.
#include "platform/common/show_waits.h"

#include <atomic>

#include "platform/clock.h"
#include "state/refresh_clock.h"
#include "platform/common/refresh_latch.h"
#include "platform/display_platform.h"

namespace {

uint64_t LastPollInterval = ~uint64_t{0};  // the pulse (2k) or gap (2k+1) the last poll reported
uint64_t StartsSeen = 0;                   // polls that reported a pulse after a gap
// See RefreshesLost; the show's thread counts, the window's key events read it too.
std::atomic<uint64_t> Lost{0};
bool WaitedOnMusic = false;                // a cue wait slept since the last retrace poll
// The music queries since the last retrace poll (or the start).
enum class Queried : uint8_t {
    None,      // none: the next one returns at once
    Answered,  // the last one gave an answer that may be new
    Repeated,  // the last one gave its predecessor's answer again, at once
};
Queried LastQuery = Queried::None;
void (*RefreshWork)() = nullptr;
void (*RefreshSampling)(uint64_t, uint64_t, uint64_t) = nullptr;
RefreshLatch RefreshLooks;  // the first look at the clock after each pulse starts

}  // namespace

void ResetShowWaits() {
    LastPollInterval = ~uint64_t{0};
    StartsSeen = 0;
    Lost = 0;
    WaitedOnMusic = false;
    LastQuery = Queried::None;
    RefreshLooks.Reset();
}

ShowWaitsState ShowWaitsNow() {
    return {LastPollInterval, StartsSeen, Lost.load(), WaitedOnMusic, static_cast<uint8_t>(LastQuery), RefreshLooks};
}

void RestoreShowWaits(const ShowWaitsState& state) {
    LastPollInterval = state.lastPollInterval;
    StartsSeen = state.startsSeen;
    Lost = state.lost;
    WaitedOnMusic = state.waitedOnMusic;
    LastQuery = static_cast<Queried>(state.lastQuery);
    RefreshLooks = state.refreshLooks;
}

void SetRefreshSampling(void (*sample)(uint64_t, uint64_t, uint64_t)) { RefreshSampling = sample; }

bool LookForRefresh(uint64_t nowNs) {
    uint64_t pulse = 0, passed = 0;
    if (!RefreshLooks.Due(nowNs, &pulse, &passed)) return false;
    if (RefreshSampling) RefreshSampling(nowNs, pulse, passed);
    if (RefreshWork) RefreshWork();
    return true;
}

void ForgetRefreshLooks() { RefreshLooks.Reset(); }

uint64_t RetraceStartsSeen() { return StartsSeen; }

uint64_t RefreshesLost() { return Lost; }

void PlatformSetRefreshWork(void (*work)()) { RefreshWork = work; }

bool PlatformInRetrace() {
    const uint64_t now = PlatformClockNs();
    PlatformWaitUntil(now);  // the back end's own work for this moment, no sleep
    uint64_t interval = RetraceIntervalAt(now);
    if (interval == LastPollInterval) {
        // In a gap: through the coming pulse to its end. In a pulse: to its end.
        uint64_t edge = NextRetraceEdgeNs(now);
        if (interval % 2 == 1) edge = NextRetraceEdgeNs(edge);
        // A sleep may end early (a signal, a spurious wake): sleep again until the edge.
        while (PlatformClockNs() < edge) PlatformWaitUntil(edge);
        interval = RetraceIntervalAt(PlatformClockNs());
        // Woken past the change it slept for: report that change, as a poll at the edge saw it.
        if ((interval - LastPollInterval) % 2 == 0) interval = LastPollInterval + 1;
    }
    const bool edgeSeen = interval % 2 == 0 && LastPollInterval % 2 == 1;
    if (edgeSeen) ++StartsSeen;
    // The pulses that started since the last poll, less the one this poll sees (none
    // before the first poll: no interval lies past the start's all-ones mark).
    if (!WaitedOnMusic && interval > LastPollInterval)
        Lost += interval / 2 - LastPollInterval / 2 - (edgeSeen ? 1 : 0);
    WaitedOnMusic = false;
    LastPollInterval = interval;
    LastQuery = Queried::None;
    LookForRefresh(PlatformClockNs());
    return interval % 2 == 0;
}

void PlatformPlayerPolled(uint64_t answerChangesNs) {
    const uint64_t now = PlatformClockNs();
    // The previous answer still holds (or may: the player cannot tell).
    const bool holds = answerChangesNs == 0 || now < answerChangesNs;
    if (LastQuery == Queried::None || !holds) {
        PlatformWaitUntil(now);
        LastQuery = Queried::Answered;
    } else if (LastQuery == Queried::Answered) {
        // Once at once: the show may be about to use the answer, as a scene does
        // whose first query follows the cue wait that ended on the same answer.
        PlatformWaitUntil(now);
        LastQuery = Queried::Repeated;
    } else {
        // A loop asking again: sleep until the answer can change.
        const uint64_t until = answerChangesNs > 0 ? answerChangesNs : now + CuePauseNs;
        // A sleep may end early: the answer cannot have changed before `until`.
        do PlatformWaitUntil(until);
        while (PlatformClockNs() < until);
        Lost += (PlatformClockNs() - until) / NsAtTicks(TicksPerRefresh);  // whole refreshes overslept
        WaitedOnMusic = true;
        LastQuery = Queried::Answered;
    }
    LookForRefresh(PlatformClockNs());
}
