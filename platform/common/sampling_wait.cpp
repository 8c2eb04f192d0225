// The real-time back ends' sleep that samples the display on the way (see
// sampling_wait.h).
#include "platform/common/sampling_wait.h"

#include <algorithm>

#include "platform/clock.h"
#include "state/refresh_clock.h"

void SleepSampling(uint64_t deadline, const SamplingSleep& how) {
    bool drawnSinceSample = true;  // the show ran before it called
    for (;;) {
        const uint64_t now = PlatformClockNs();
        if (how.sampleIfDue(now)) drawnSinceSample = false;
        if (how.onWake) how.onWake();
        if (now >= deadline) return;
        uint64_t until = deadline;
        if (drawnSinceSample) {
            const uint64_t pulseEnd = NsAtTicks(PulsesStartedBy(now) * TicksPerRefresh + TicksPerPulse);
            // The show drew nothing that changed the picture handed over: no wake only to sample it.
            if (pulseEnd < deadline && how.displayHandedOver()) drawnSinceSample = false;
            else until = std::min(deadline, pulseEnd);
        }
        how.sleep(now, until);
    }
}
