// The ring of stamps behind every music query.
#include "music/stamp_ring.h"

#include <cstring>

#include "platform/clock.h"

// A queue of stamps in a fixed ring: Push adds at the back as chunks are rendered, and For drops
// from the front those the listener has passed. FramesUnchanged reads on from that front, so it
// follows For with the same frame. An empty ring answers with `last_`.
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
    // A stamp holds through its end frame: with ends 64 and 128, frame 64 still gets the first, 65
    // the second. The last stamp stays even when passed.
    while (count_ > 1 && ring_[first_].endFrame < heard) {
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    return count_ > 0 ? ring_[first_] : last_;
}

uint64_t StampRing::FramesUnchanged(uint64_t heard, uint64_t minimum) const {
    if (count_ == 0 || ring_[first_].endFrame < heard) return 0;  // rendering is behind
    const Stamp& now = ring_[first_];
    uint64_t end = now.endFrame;
    for (size_t i = 1; i < count_; ++i) {
        const Stamp& next = ring_[(first_ + i) % Capacity];
        // Heard 100, end 128, then a new row: 29 frames, as 129 is the first to differ.
        if (next.position != now.position || next.row != now.row) return end + 1 - heard;
        end = next.endFrame;
    }
    return end + 1 - heard >= minimum ? end + 1 - heard : 0;
}

void FillPlayerInfo(PlayerInfoRecord* info, const Stamp& stamp) {
    info->position = stamp.position;
    info->row = stamp.row;
    info->pattern = stamp.pattern;
    if (info->channelRecords) std::memset(info->channelRecords, 0, info->channelCount * 11u);
}

uint64_t SilentFramesIn(uint64_t ns) {
    // In 64 bits the product would overflow after about 4.8 days.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * 44100u / 1000000000u);
}

uint64_t SilentFramesSince(uint64_t startNs) { return SilentFramesIn(PlatformClockNs() - startNs); }
