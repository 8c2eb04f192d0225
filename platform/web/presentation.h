// The picture the page presents: the newest refresh the display sampled, turned
// into RGBA pixels only when the page's own frame comes (requestAnimationFrame).
#pragma once
#include <cstdint>

// Real time, at the first look at the clock (reading `nowNs`) after pulse `pulse`
// starts (platform/common/show_waits.h's latch, once per refresh): samples the
// display model and tells the page which refresh it is and how late it was sampled
// (nothing during a seek's hidden replay).
void SampleNewestRefresh(uint64_t nowNs, uint64_t pulse, uint64_t passed);
// The display model still shows the newest refresh sampled.
bool NewestRefreshShowsDisplay();
// The page's sleep (clock_waits.cpp): the show's clock read `ns` inside the page's
// last sleep, before the moment it was to end.
bool PageSleptThrough(uint64_t ns);
