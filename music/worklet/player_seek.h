// The page's player across a seek's replay (platform/web/web_viewer.h): while the
// show runs hidden on the virtual clock the module renders on demand, as without
// sound, so every query answers as the headless program's; the audio worklet is
// given the module at once and renders ahead, out of hearing, to the frame the
// replay goes live at, and plays on from there when the page presents the target.
#pragma once
#include <cstdint>

// Before the show starts again: the replay goes live at `liveNs` on its clock.
void WorkletPlayerReplayTo(uint64_t liveNs);
// The replay went live: with sound, the queries follow the worklet from here.
void WorkletPlayerGoLive();
