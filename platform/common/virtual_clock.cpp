// The virtual refresh clock: a time in nanoseconds and the next pulse to hand over.
#include "platform/common/virtual_clock.h"

#include "state/refresh_clock.h"

namespace {

uint64_t NowNs = 0;
uint64_t NextPulse = PulseOfRefresh(0);  // the next pulse start to hand over

}  // namespace

void VirtualClockReset() {
    NowNs = 0;
    NextPulse = PulseOfRefresh(0);
}

uint64_t VirtualClockNs() { return NowNs; }

uint64_t VirtualRefreshesStarted() { return RefreshOfPulse(NextPulse); }

void VirtualClockAdvanceTo(uint64_t ns, void (*onPulse)(uint64_t number)) {
    for (;;) {
        const uint64_t pulseNs = NsAtTicks(NextPulse * TicksPerRefresh);
        if (pulseNs > ns) break;
        NowNs = pulseNs;
        onPulse(RefreshOfPulse(NextPulse));
        ++NextPulse;
    }
    if (ns > NowNs) NowNs = ns;
}

VirtualClockState VirtualClockNow() { return {NowNs, NextPulse}; }

void VirtualClockRestore(const VirtualClockState& state) {
    NowNs = state.nowNs;
    NextPulse = state.nextPulse;
}
