// The one rule from the DAC's 6-bit components to 8-bit colour, for everything that
// turns the show's palettes into pictures: the presented refreshes, the palettes
// the generators write and the converter reads back.
#pragma once
#include <cstdint>

// 6-bit DAC component to 8-bit colour: (c * 255 + 31) / 63, so 63 is full white.
constexpr uint8_t DacTo8Bit(uint8_t c) { return static_cast<uint8_t>((c * 255u + 31u) / 63u); }
