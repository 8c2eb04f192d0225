// Clock and waits: PlatformClockNs over CLOCK_MONOTONIC, counted from the moment
// the platform started; the wall clock's time of day for the slogan draw; and the
// sleeps behind the shared wait policy (platform/common/show_waits.h), which also
// sample the display once per refresh (platform/common/sampling_wait.h) and take a
// quit request from the window or a signal. The show's thread sleeps on an eventfd that a quit request writes, so
// the request wakes it at once.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

#include "music/hidden_music.h"
#include "platform/clock.h"
#include "state/refresh_clock.h"
#include "platform/common/sampling_wait.h"
#include "platform/common/show_replay.h"
#include "platform/common/show_waits.h"
#include "platform/sdl/backend.h"
#include "platform/time_of_day.h"

namespace {

// CLOCK_MONOTONIC at start, moved back once by AlignRefreshPhase; written only
// before any other thread exists (atomic for the signal handler, which reads it).
std::atomic<uint64_t> OriginNs{0};
int WakeFd = -1;        // the eventfd the show's thread sleeps on; made once before any other thread

uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// The display's sample at the first look at the clock after a pulse starts, which
// also tells the viewer which refresh is shown. A hidden replay samples nothing.
void SampleForWindow(uint64_t, uint64_t pulse, uint64_t passed) {
    if (ReplayActive()) return;
    SampleDisplay(passed);
    NoteSampledPulse(pulse);
}

}  // namespace

void StartPlatformClock() {
    OriginNs = MonotonicNs();
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    SetRefreshSampling(SampleForWindow);
}

void AlignRefreshPhase(uint64_t leadNs) {
    OriginNs -= ShiftForPulseLead(PlatformClockNs(), leadNs);
}

void WakeShowThread() {
    if (WakeFd < 0) return;
    const uint64_t one = 1;
    const ssize_t written = write(WakeFd, &one, sizeof one);  // async-signal-safe
    (void)written;  // a full counter is as good as a written one: the thread wakes either way
}

uint64_t PlatformClockNs() { return ReplayActive() ? ReplayClockNs() : MonotonicNs() - OriginNs; }

uint64_t MonotonicClockNs() { return MonotonicNs(); }

namespace {

// The replay has reached its target's pulse: the clock carries on from its virtual
// time, the target is sampled at once, and the music goes on from there.
void GoLive() {
    PlayerSetHiddenMusic(HiddenMusic::Heard);  // the heard music catches up with the target first
    OriginNs = MonotonicNs() - ReplayLiveNs();
    ForgetRefreshLooks();
    LookForRefresh(PlatformClockNs());
    ViewerWentLive();
    SoundOutputGoLive();
}

}  // namespace

void SleepUntilClockNs(uint64_t ns) {
    const uint64_t now = PlatformClockNs();
    if (ns <= now) return;
    const uint64_t span = ns - now;
    const timespec timeout{static_cast<time_t>(span / 1000000000u), static_cast<long>(span % 1000000000u)};
    pollfd wake{WakeFd, POLLIN, 0};
    // A quit request or an interrupting signal ends the sleep early; the caller's
    // loop looks at the clock again.
    if (ppoll(&wake, WakeFd >= 0 ? 1 : 0, &timeout, nullptr) > 0) {
        uint64_t count = 0;
        const ssize_t read_ = read(WakeFd, &count, sizeof count);
        (void)read_;
    }
}

uint32_t PlatformTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint32_t>(now.tv_sec) * 100u + static_cast<uint32_t>(now.tv_nsec / 10000000);
}

namespace {

void TakeRequests() {
    TakeQuitRequest();
    TakeViewerControls();
}

void SleepFromTo(uint64_t, uint64_t until) { SleepUntilClockNs(until); }

}  // namespace

// Sleeps to the deadline, sampling the display on the way for the window (the
// shared sleep of platform/common/sampling_wait.h); a quit request or a viewer
// control wakes it at once.
void PlatformWaitUntil(uint64_t deadline) {
    static constexpr SamplingSleep WindowSleep{LookForRefresh, DisplayHandedOver, SleepFromTo, TakeRequests};
    if (ReplayActive()) {
        if (!ReplayWaitUntil(deadline)) return;  // hidden: the virtual clock moved at once
        GoLive();
    }
    SleepSampling(deadline, WindowSleep);
}
