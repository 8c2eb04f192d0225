// The picture the page presents: the newest refresh the display sampled, turned
// into RGBA pixels only when the page's own frame comes (requestAnimationFrame).
#pragma once
#include <cstdint>

// Samples the display model at pulse `pulse` (real time: once per refresh),
// `lateNs` after that pulse started, and tells the page which refresh it is.
void SampleNewestRefresh(uint64_t pulse, uint64_t lateNs);
// The display model still shows the newest refresh sampled.
bool NewestRefreshShowsDisplay();
