// The stand-in render: claim under the lock, render outside it, record under it.
#include "platform/common/stand_in_render.h"

void RenderStandIn(HeardClock& clock, std::mutex& lock, uint64_t nowNs, SoundRenderFn render, uint64_t frameBase) {
    uint64_t due = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        due = clock.ClaimStandInFrames(nowNs);
    }
    int16_t discarded[1024 * 2];
    while (due > 0) {
        const uint32_t n = due < 1024 ? static_cast<uint32_t>(due) : 1024u;
        const uint64_t first = render(discarded, n);
        std::lock_guard<std::mutex> guard(lock);
        clock.Delivered(nowNs, first - frameBase, n, false);
        due -= n;
    }
}
