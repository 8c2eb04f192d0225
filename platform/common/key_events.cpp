// Key events kept for the show's read until read once, or lost once superseded long enough.
#include "platform/common/key_events.h"

void KeyEvents::Clear() {
    first_ = count_ = 0;
    latest_ = 0;
}

void KeyEvents::Arrived(uint8_t scanCode, uint64_t nowNs, uint64_t lostRefreshes) {
    if (count_ == Capacity) {  // the oldest unread event gives way
        latest_ = unread_[first_].scanCode;
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    unread_[(first_ + count_) % Capacity] = {scanCode, nowNs, lostRefreshes};
    ++count_;
}

namespace {

// How long an event arrived at `atNs` has stood by `nowNs`, less the refreshes the
// show lost in between.
uint64_t StoodNs(uint64_t atNs, uint64_t lostBefore, uint64_t nowNs, uint64_t lostNow) {
    const uint64_t elapsed = nowNs > atNs ? nowNs - atNs : 0;
    const uint64_t lostNs = lostNow > lostBefore ? (lostNow - lostBefore) * NsAtTicks(TicksPerRefresh) : 0;
    return elapsed > lostNs ? elapsed - lostNs : 0;
}

}  // namespace

uint8_t KeyEvents::Read(uint64_t nowNs, uint64_t lostRefreshes) {
    while (count_ > 0) {
        const Event& oldest = unread_[first_];
        latest_ = oldest.scanCode;
        first_ = (first_ + 1) % Capacity;
        --count_;
        // The next event has stood for two refreshes of the show's since: this one is lost.
        const bool passedOver =
            count_ > 0 && StoodNs(unread_[first_].atNs, unread_[first_].lostBefore, nowNs, lostRefreshes) >= KeptNs;
        if (!passedOver) break;
    }
    return latest_;
}
