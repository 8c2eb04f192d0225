// The player's state at a timeline step's start, to resume the show there. The
// module's own state cannot be copied out of libopenmpt, nor jumped to exactly, so
// the checkpoint keeps every render call the module had from its first frame; a
// resume opens the module again and renders it in exactly those calls (the heard
// music's mixing depends on where its chunks end).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "music/stamp_ring.h"

struct PlayerCheckpoint {
    uint64_t renderedFrames = 0, silentStartNs = 0, answerChangesNs = 0;
    uint8_t volume = 64;
    std::vector<uint32_t> renders;  // the module's render calls, in frames, from its start
    std::unique_ptr<StampRing> stamps;
};

// From the next module started on: every render call of the playing module is
// logged, so that a checkpoint can be taken (off: nothing is logged).
void PlayerLogRenders(bool on);
// Show's thread, between scenes, the module playing and its render calls logged.
void TakePlayerCheckpoint(PlayerCheckpoint* checkpoint);
// Has a module made ready in the background at `slot` for the checkpoint (of
// this run's module, to be heard when a sound output is open): rendered from the
// start in its logged calls.
void PlayerParkModule(size_t slot, const PlayerCheckpoint& checkpoint);
// Show's thread, after start-up started the module: the player as at the
// checkpoint, its module the one parked at `slot` (when given and parked) or
// else rendered again from the start in the logged calls. In a hidden replay with
// a sound output the rows come from a counted module at the checkpoint and the
// heard one follows on its own thread, as in a replay from the start.
void RestorePlayerCheckpoint(const PlayerCheckpoint& checkpoint, std::optional<size_t> slot = std::nullopt);
