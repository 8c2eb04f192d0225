// A seek's hidden replay tells the player that the music it renders is thrown
// away: the rows and orders then come from the module opened without its samples,
// and the heard module, when the run will go live, follows on a thread of its own
// (music/heard_follower.h). Called by the back ends on the show's thread, before
// the run starts again and at the target's pulse.
#pragma once
#include <cstdint>

enum class HiddenMusic : uint8_t {
    Heard,        // no replay, or the target's pulse: the heard module renders on
    UntilTarget,  // a replay up to a seek's target: the heard module follows
    Never,        // a run that never goes live (the scene table's): no heard module
};

// Heard at the target's pulse, before the music there is rendered: waits until the
// heard module has rendered every chunk the counted one has. A run that ends
// hidden drops its heard module when the module ends.
void PlayerSetHiddenMusic(HiddenMusic hidden);
