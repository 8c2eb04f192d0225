// The show's pictures as the generators draw them. Each returns the palette
// indices of its picture, row-major, in the sizes and colour sets of the blocks.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> DrawTitlePicture();     // 320x200: paint tube writing "Quillmoor"
std::vector<uint8_t> DrawBackdrop();         // 320x200 of 0 and 147: meandering bands
std::vector<uint8_t> DrawSunTexture();       // 128x128: sun emblem, 0 outside the rays
std::vector<uint8_t> DrawMascot();           // 75x146: the creature with a cable and plug
std::vector<uint8_t> DrawFontStrip();        // 320x9: 32 glyph cells of 10x9
std::vector<uint8_t> DrawAnimationFrame(int frame);  // 128x128 of 0..3: the face, frame 0..9
