// The ten closing slogans, one drawn at random at the normal end.
#pragma once
#include <cstdint>

// Code page 437 text; `second` is null for the one-line slogans.
struct ExitSlogan {
    const char* first;
    const char* second;
};
extern const ExitSlogan ExitSlogans[10];

// The slogan drawn, with equal probability, by a run seeded with `seed`.
uint16_t SloganIndexForSeed(uint32_t seed);

// Writes slogan `index` (0..9) to the console, each line ended.
void WriteSlogan(uint16_t index);
