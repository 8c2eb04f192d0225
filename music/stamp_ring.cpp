// The ring of stamps behind every music query.
#include "music/stamp_ring.h"

void StampRing::Restart(const Stamp& answer) {
    first_ = count_ = 0;
    last_ = answer;
}

void StampRing::Clear() { first_ = count_ = 0; }

void StampRing::Push(const Stamp& stamp) {
    if (count_ == Capacity) {  // far behind: forget the oldest
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    ring_[(first_ + count_) % Capacity] = stamp;
    ++count_;
    last_ = stamp;
}

Stamp StampRing::For(uint64_t heard) {
    while (count_ > 1 && ring_[first_].endFrame < heard) {
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    return count_ > 0 ? ring_[first_] : last_;
}
