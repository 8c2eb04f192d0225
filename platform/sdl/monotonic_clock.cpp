// PlatformClockNs over CLOCK_MONOTONIC, counted from the moment the platform started.
#include "platform/sdl/monotonic_clock.h"

#include <ctime>

#include "platform/clock.h"

namespace {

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
