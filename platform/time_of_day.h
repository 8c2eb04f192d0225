// The time of day the show seeds its slogan draw from (real: the wall clock;
// headless: a value the test or tool sets, 0 by default).
#pragma once
#include <cstdint>

uint32_t PlatformTimeOfDay();
