// Exact rational arithmetic on dot ticks, in 128 bits so no product can overflow.
#include "programs/capture/capture_timing.h"

namespace {

using Wide = unsigned __int128;

Wide CeilDiv(Wide a, Wide b) { return (a + b - 1) / b; }

}  // namespace

uint64_t PulseOfFrame(uint64_t startTicks, FrameRate rate, uint64_t frame) {
    // instant = start + frame * den * DotClockHz / num ticks; pulse = floor(instant / TicksPerRefresh).
    const Wide numerator = Wide{startTicks} * rate.num + Wide{frame} * rate.den * DotClockHz;
    return static_cast<uint64_t>(numerator / (Wide{rate.num} * TicksPerRefresh));
}

uint64_t FramesBetween(uint64_t startTicks, uint64_t endTicks, FrameRate rate) {
    if (endTicks <= startTicks) return 0;
    // Frames k with k * den * DotClockHz / num < end - start.
    return static_cast<uint64_t>(CeilDiv(Wide{endTicks - startTicks} * rate.num, Wide{rate.den} * DotClockHz));
}

uint64_t SampleAtOrAfter(uint64_t ticks) {
    return static_cast<uint64_t>(CeilDiv(Wide{ticks} * MusicSampleRate, DotClockHz));
}
