// The once-per-refresh latch (see refresh_latch.h).
#include "platform/common/refresh_latch.h"

#include "state/refresh_clock.h"

// The counts are differences of pulses started: going from 3 to 5 gives `passed` 2 and `pulse` 4,
// numbering from 0.
bool RefreshLatch::Due(uint64_t nowNs, uint64_t* pulse, uint64_t* passed) {
    const uint64_t started = PulsesStartedBy(nowNs);
    if (started == pulsesSeen_) return false;
    if (passed) *passed = started - pulsesSeen_;
    pulsesSeen_ = started;
    if (pulse) *pulse = started - 1;
    return true;
}
