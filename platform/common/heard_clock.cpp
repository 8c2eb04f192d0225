// The heard-frame estimate: the highest lower bound the callbacks give, held to the
// monotonic clock since the device opened.
#include "platform/common/heard_clock.h"

#include <algorithm>

void HeardClock::Open(uint64_t nowNs, uint32_t rate, uint32_t queueFrames) {
    rate_ = rate;
    queueFrames_ = queueFrames;
    openNs_ = lineNs_ = lastDeviceNs_ = nowNs;
    hasLine_ = false;
    line_ = 0;
    deliveredEnd_ = 0;
    claimed_ = 0;
    lastAnswer_ = 0;
}

int64_t HeardClock::FramesIn(uint64_t ns) const {
    return static_cast<int64_t>(static_cast<unsigned __int128>(ns) * rate_ / 1000000000u);
}

void HeardClock::Delivered(uint64_t nowNs, uint64_t first, uint32_t frames, bool byDevice) {
    deliveredEnd_ = std::max(deliveredEnd_, first + frames);
    if (!byDevice) claimed_ -= std::min<uint64_t>(claimed_, frames);
    const uint64_t since = nowNs > openNs_ ? nowNs - openNs_ : 0;
    const int64_t bound = static_cast<int64_t>(first) - queueFrames_ - FramesIn(since);
    if (!hasLine_ || (byDevice && nowNs > lastDeviceNs_ + StallNs)) {
        // The first frames handed over, or the device back after a stall: its timing
        // holds from now on, whatever it was before.
        line_ = bound;
        hasLine_ = true;
        lineNs_ = nowNs;
    } else if (byDevice) {
        const uint64_t elapsed = nowNs > lineNs_ ? nowNs - lineNs_ : 0;
        line_ = std::max(bound, line_ - FramesIn(elapsed) * LeakPerMille / 1000);
        lineNs_ = std::max(lineNs_, nowNs);
    }
    // Frames rendered on a stalled device's behalf say nothing more about its timing.
    if (byDevice) lastDeviceNs_ = std::max(lastDeviceNs_, nowNs);
}

int64_t HeardClock::EstimateAt(uint64_t nowNs) const {
    if (!hasLine_) return 0;
    const uint64_t since = nowNs > openNs_ ? nowNs - openNs_ : 0;
    // line_ above 0 means more heard than time passed since the opening: followed
    // up to one queue plus 0.1 % of that time (a device that skipped frames as it
    // started, or whose clock runs a little fast); beyond that the device races,
    // and the clock holds.
    const int64_t allowed = static_cast<int64_t>(queueFrames_) + FramesIn(since) * LeakPerMille / 1000;
    const int64_t lead = line_ <= allowed ? line_ : std::min<int64_t>(line_, 0);
    const int64_t heard = lead + FramesIn(since);
    return std::max<int64_t>(heard, 0);
}

uint64_t HeardClock::HeardAt(uint64_t nowNs) {
    lastAnswer_ = std::max(lastAnswer_, static_cast<uint64_t>(EstimateAt(nowNs)));
    return lastAnswer_;
}

uint64_t HeardClock::StandInFramesDue(uint64_t nowNs) const {
    // Before its first callback the device is given a quarter second to start.
    if (!hasLine_) return nowNs > openNs_ + StallNs && claimed_ < queueFrames_ ? queueFrames_ - claimed_ : 0;
    // Its queue has run dry by the estimate: fill it again, as the device would have.
    const uint64_t heard = std::max(lastAnswer_, static_cast<uint64_t>(EstimateAt(nowNs)));
    const uint64_t handedOver = deliveredEnd_ + claimed_;
    return heard >= handedOver ? heard + queueFrames_ - handedOver : 0;
}

uint64_t HeardClock::ClaimStandInFrames(uint64_t nowNs) {
    const uint64_t due = StandInFramesDue(nowNs);
    claimed_ += due;
    return due;
}

uint64_t HeardClock::PullDelayNs(uint64_t nowNs, uint32_t frames) const {
    const uint64_t since = nowNs > openNs_ ? nowNs - openNs_ : 0;
    const int64_t lead = static_cast<int64_t>(deliveredEnd_ + frames) - FramesIn(since);
    const int64_t allowed = static_cast<int64_t>(queueFrames_) + frames + FramesIn(StallNs);
    if (lead <= allowed) return 0;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(lead - allowed) * 1000000000u;
    return static_cast<uint64_t>((scaled + rate_ - 1) / rate_);
}

void RenderDiscarded(SoundRenderFn render, uint64_t frames, void (*delivered)(uint64_t first, uint32_t count)) {
    int16_t discarded[1024 * 2];
    while (frames > 0) {
        const uint32_t n = frames < 1024 ? static_cast<uint32_t>(frames) : 1024u;
        delivered(render(discarded, n), n);
        frames -= n;
    }
}
