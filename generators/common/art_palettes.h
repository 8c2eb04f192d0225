// The show's two palettes as the generators build them, and their GIMP palette
// files. Components are 6-bit DAC values (0..63).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "video/dac_colour.h"

using Palette6 = std::array<uint8_t, 768>;

// The picture palette: background, title ramps, sun gold, font green-grey,
// title purple, the mascot's colours, the backdrop tone, white elsewhere.
Palette6 BuildPicturePalette();
// The sun object's palette: dark red to pale yellow in 0..31, white elsewhere
// except the pink entry 40.
Palette6 BuildSunPalette();
// A palette of `count` greys from black to white (for looking at 2-bit frames).
std::vector<uint8_t> GreyRamp8Bit(int count);

// The palette as 8-bit RGB triples, as a PNG or a GIMP palette holds it.
std::vector<uint8_t> PaletteTo8Bit(const Palette6& palette);

bool WriteGimpPalette(const std::string& path, const std::string& name, const Palette6& palette, std::string* error);
// Reads 256 entries back to 6-bit values (the exact inverse of DacTo8Bit).
bool ReadGimpPalette(const std::string& path, Palette6* palette, std::string* error);
