// The viewer's controls on the page (platform/common/viewer_controls.h). The page
// takes the keys, the seek bar, the pause button and touch; the rules say where a
// control takes the viewer. A seek starts the program afresh (the page restores its
// memory as for Watch again) with "--seek REFRESH [--paused]": the show runs hidden
// on the virtual clock up to that refresh (platform/common/show_replay.h), so the
// picture there is exactly the uninterrupted show's, and goes on live from there,
// or stays on that picture when paused.
#pragma once
#include <cstdint>

// The run's seek, from its arguments; before the show starts.
void WebBeginSeek(uint64_t target, bool paused);
// The replay of a seek has reached its target's pulse: the page's clock carries on
// from the virtual time (platform/web/clock_waits.cpp calls this). A paused seek
// then holds the show on the target's picture for good.
bool WebSeekHoldsPaused();
