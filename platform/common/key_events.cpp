// Key events kept for the show's read until read once, or lost once superseded long enough.
#include "platform/common/key_events.h"

void KeyEvents::Clear() {
    first_ = count_ = 0;
    latest_ = 0;
}

void KeyEvents::Arrived(uint8_t scanCode, uint64_t nowNs) {
    if (count_ == Capacity) {  // the oldest unread event gives way
        latest_ = unread_[first_].scanCode;
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    unread_[(first_ + count_) % Capacity] = {scanCode, nowNs};
    ++count_;
}

uint8_t KeyEvents::Read(uint64_t nowNs) {
    while (count_ > 0) {
        const Event& oldest = unread_[first_];
        latest_ = oldest.scanCode;
        first_ = (first_ + 1) % Capacity;
        --count_;
        // The next event has stood for two refreshes since: this one is lost.
        const bool passedOver = count_ > 0 && unread_[first_].atNs + KeptNs <= nowNs;
        if (!passedOver) break;
    }
    return latest_;
}
