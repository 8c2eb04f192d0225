// The delivery procedures of the embedded blocks: byte-for-byte copies to where
// the scenes need them, and the expansion of the 1-bit backdrop.
#include <cstring>

#include "assets/assets.h"
#include "video/display.h"

void CopyAnimationBlock(uint8_t* dest) { std::memcpy(dest, AnimationBlock, sizeof AnimationBlock); }

void CopySunTexture(uint8_t* destBuffer) { std::memcpy(destBuffer, SunTexture, sizeof SunTexture); }

void CopyFontBlock(uint8_t* dest) { std::memcpy(dest, FontBlock, sizeof FontBlock); }

void CopyMascotPicture(uint8_t* dest) { std::memcpy(dest, MascotPicture, sizeof MascotPicture); }

void CopySunPalette(uint8_t* dest) { std::memcpy(dest, SunPalette, sizeof SunPalette); }

void ShowTitlePicture() { std::memcpy(Screen, TitlePicture, sizeof TitlePicture); }

void CopyBackdropBitmap(uint8_t* dest) { std::memcpy(dest, BackdropBitmap, sizeof BackdropBitmap); }

void ExpandBitmap(const uint8_t* source, uint8_t* dest) {
    // The first pixel of each byte is bit 0, the other seven follow from bit 7 down.
    static const uint8_t kBitOfPixel[8] = {0, 7, 6, 5, 4, 3, 2, 1};
    for (uint16_t j = 0; j < 8000; ++j) {
        const uint8_t b = source[j];
        for (uint16_t k = 0; k < 8; ++k)
            dest[8 * j + k] = ((b >> kBitOfPixel[k]) & 1u) ? 0 : 147;
    }
}
