// Rendering on a stalled sound device's behalf where two threads may do it at once
// (the device's callback, back after a stall, and the show's music query): the
// frames due are claimed under the owner's lock, rendered outside it, and recorded
// under it again, so each stretch of the music is rendered once.
#pragma once
#include <cstdint>
#include <mutex>

#include "platform/common/heard_clock.h"
#include "platform/sound_output.h"

// Renders and throws away what `clock` finds due at `nowNs` and nobody has claimed,
// recording each block as handed over at `nowNs`. `lock` guards `clock` and is not
// held while `render` runs. The clock counts frames from `frameBase`, the player's
// frame the device started at.
void RenderStandIn(HeardClock& clock, std::mutex& lock, uint64_t nowNs, SoundRenderFn render,
                   uint64_t frameBase = 0);
