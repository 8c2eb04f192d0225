// Refresh clock arithmetic shared by the real and the headless back ends.
#include "state/refresh_clock.h"

// Converts between nanoseconds and dot ticks and places times among the sync pulses. Products are
// 128 bits wide, as ns * DotClockHz would overflow 64 bits after about 733 seconds. TicksAtNs
// rounds down and NsAtTicks up, so a tick turned into ns and back is unchanged and edges land
// exactly.
uint64_t TicksAtNs(uint64_t ns) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * DotClockHz / 1000000000u);
}

uint64_t NsAtTicks(uint64_t ticks) {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(ticks) * 1000000000u;
    return static_cast<uint64_t>((scaled + DotClockHz - 1) / DotClockHz);
}

uint64_t PulsesStartedBy(uint64_t ns) { return TicksAtNs(ns) / TicksPerRefresh + 1; }

uint64_t ShiftForPulseLead(uint64_t ns, uint64_t leadNs) {
    const uint64_t target = ns + leadNs;
    const uint64_t started = PulsesStartedBy(target);
    uint64_t pulse = NsAtTicks((started - 1) * TicksPerRefresh);  // the last pulse start at or before target
    // With ns 0 and lead 1,000,000, pulse 0 is past, so pulse 1 at 14,268,124 gives a shift of
    // 13,268,124.
    if (pulse < target) pulse = NsAtTicks(started * TicksPerRefresh);
    return pulse - target;
}


uint64_t RetraceIntervalAt(uint64_t ns) {
    const uint64_t ticks = TicksAtNs(ns);
    return 2 * (ticks / TicksPerRefresh) + (ticks % TicksPerRefresh < TicksPerPulse ? 0 : 1);
}

uint64_t NextRetraceEdgeNs(uint64_t ns) {
    const uint64_t ticks = TicksAtNs(ns);
    const uint64_t start = ticks / TicksPerRefresh * TicksPerRefresh;
    const uint64_t edge = ticks - start < TicksPerPulse ? start + TicksPerPulse : start + TicksPerRefresh;
    return NsAtTicks(edge);
}
