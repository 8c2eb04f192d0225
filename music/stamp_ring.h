// What the listener hears now, told by stamps: the player renders the music in
// small chunks and every chunk leaves a stamp (the frame it ends before, and the
// position, row and pattern after it). A query answers with the stamp of the
// chunk that holds the frame being heard, not with the newest one rendered.
// Shared by the desktop player (libopenmpt in this process) and the page's player
// (libopenmpt in the browser's audio worklet).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/player.h"

struct Stamp {
    uint64_t endFrame;  // the stamp holds for frames before this one, back to the previous stamp
    uint16_t position, row, pattern;
};

// The stamps of music rendered but not yet heard, oldest first, in a fixed ring
// so that an audio thread never allocates (8,192 chunks: 11.9 s of music).
class StampRing {
public:
    // Forgets every stamp; `answer` is given until the first new one arrives.
    void Restart(const Stamp& answer);
    // Forgets every stamp but keeps the newest answer.
    void Clear();
    void Push(const Stamp& stamp);
    // The stamp of the chunk that holds frame `heard`: the oldest one that does not
    // end before it. Stamps of chunks already heard are dropped; the newest is
    // always kept (when rendering falls behind, it is the best answer there is).
    Stamp For(uint64_t heard);
    // After For(heard): how many frames from `heard` on the answer cannot change
    // within, as far as the stamps tell (up to the first one whose position or row
    // differs, else to the end of what is rendered when that is at least `minimum`
    // frames away); 0 when they cannot tell.
    uint64_t FramesUnchanged(uint64_t heard, uint64_t minimum) const;

private:
    static constexpr size_t Capacity = 8192;
    Stamp ring_[Capacity] = {};
    size_t first_ = 0, count_ = 0;
    Stamp last_{0, 0, 0, 0};
};

// A query's answer: position, row and pattern from the stamp, the channel records cleared.
void FillPlayerInfo(PlayerInfoRecord* info, const Stamp& stamp);

// The silent device's clock: frames at 44,100 Hz in `ns` nanoseconds, and since
// `startNs` on the show's clock.
uint64_t SilentFramesIn(uint64_t ns);
uint64_t SilentFramesSince(uint64_t startNs);
