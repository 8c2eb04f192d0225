// The virtual refresh clock: a time in nanoseconds and the next pulse to hand over.
#include "platform/common/virtual_clock.h"

#include "state/refresh_clock.h"

namespace {

uint64_t NowNs = 0;
uint64_t NextPulse = 1;  // the next pulse start to hand over (pulse k starts at k periods)

}  // namespace

void VirtualClockReset() {
    NowNs = 0;
    NextPulse = 1;
}

uint64_t VirtualClockNs() { return NowNs; }

uint64_t VirtualRefreshesStarted() { return NextPulse - 1; }

void VirtualClockAdvanceTo(uint64_t ns, void (*onPulse)(uint64_t number)) {
    for (;;) {
        const uint64_t pulseNs = NsAtTicks(NextPulse * TicksPerRefresh);
        if (pulseNs > ns) break;
        NowNs = pulseNs;
        onPulse(NextPulse - 1);
        ++NextPulse;
    }
    if (ns > NowNs) NowNs = ns;
}
