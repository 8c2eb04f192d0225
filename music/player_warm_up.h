// Readying the module player ahead of the show, on a thread of its own.
#pragma once
#include <cstddef>
#include <cstdint>

// The first module that libopenmpt opens in a process pays for tables it builds
// once (the resampler's, some 9 ms); the next costs under 1 ms. Opening and
// closing the module `bytes` here, while the window is being made, takes that out
// of the show's own load. Writes nothing anywhere: libopenmpt's log goes nowhere
// and a module that does not open is simply dropped.
void WarmUpModulePlayer(const uint8_t* bytes, size_t size);
