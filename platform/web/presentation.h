// The picture the page presents: the newest refresh the display sampled, turned
// into RGBA pixels only when the page's own frame comes (requestAnimationFrame).
#pragma once
#include <cstdint>

// Samples the display model as refresh `number` (real time: once per refresh),
// `lateNs` after that refresh's pulse started.
void SampleNewestRefresh(uint64_t number, uint64_t lateNs);
