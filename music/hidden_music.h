// A seek's hidden replay tells the player that the music it renders is thrown
// away until the target: the rows and orders come from the module opened without
// its samples, and the heard module follows on a thread of its own
// (music/heard_follower.h). Called by the back ends, on the show's thread.
#pragma once

// Before the run starts again hidden (true), and at the target's pulse, before the
// music there is rendered (false): the heard module has then caught up and renders
// on. A run that never goes live drops its heard module when the module ends.
void PlayerRenderHidden(bool hidden);
