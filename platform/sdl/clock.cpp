// Clock and waits: PlatformClockNs over CLOCK_MONOTONIC, counted from the moment
// the platform started; the wall clock's time of day for the slogan draw; and the
// sleeps behind the shared wait policy (platform/common/show_waits.h), which also
// sample the display once per refresh and take a quit request from the window or
// a signal.
#include <algorithm>
#include <ctime>

#include "platform/clock.h"
#include "platform/common/refresh_clock.h"
#include "platform/common/show_waits.h"
#include "platform/sdl/backend.h"
#include "platform/time_of_day.h"

namespace {

constexpr uint64_t QuitSliceNs = 5000000;  // a quit request is taken within 5 ms

uint64_t OriginNs = 0;  // CLOCK_MONOTONIC at start; written once before any other thread exists

uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

void StartPlatformClock() { OriginNs = MonotonicNs(); }

uint64_t PlatformClockNs() { return MonotonicNs() - OriginNs; }

void SleepUntilClockNs(uint64_t ns) {
    const uint64_t target = OriginNs + ns;
    timespec until{};
    until.tv_sec = static_cast<time_t>(target / 1000000000u);
    until.tv_nsec = static_cast<long>(target % 1000000000u);
    // An interrupting signal just ends the sleep early; the caller's loop looks at the clock again.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

uint32_t PlatformTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint32_t>(now.tv_sec) * 100u + static_cast<uint32_t>(now.tv_nsec / 10000000);
}

// Wakes at every pulse start on the way to sample the display and at least every
// 5 ms to take a quit request.
void PlatformWaitUntil(uint64_t deadline) {
    for (;;) {
        const uint64_t now = PlatformClockNs();
        SampleDisplayIfDue(now);
        TakeQuitRequest();
        if (now >= deadline) return;
        const uint64_t nextPulse = NsAtTicks(RefreshesStartedBy(now) * TicksPerRefresh);
        SleepUntilClockNs(std::min({deadline, nextPulse, now + QuitSliceNs}));
    }
}
