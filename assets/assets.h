// The show's embedded content and its delivery procedures. The blocks are made
// at build time from the source assets in assets/ (tools/asset_convert.cpp).
#pragma once
#include <cstdint>

extern const uint8_t TitlePicture[64000];     // 320x200, indices 0,1..14,16..30,33..47,51..62,85..95
extern const uint8_t BackdropBitmap[8000];    // 320x200, 1 bit per pixel, bit order 0,7,6,..,1
extern const uint8_t SunTexture[16384];       // 128x128, 0 transparent, 64..74
extern const uint8_t MascotPicture[10950];    // 75x146, 0 and 96..145, last row 0
extern const uint8_t FontBlock[2880];         // 9 rows x 320, 32 cells of 10x9
extern const uint8_t AnimationBlock[40960];   // 10 frames of 128x128, 2 bits per pixel
extern const uint8_t SunPalette[768];
extern const uint8_t PicturePaletteInitial[768];
extern const uint8_t ModuleBlock[54575];      // the Scream Tracker 3 module

// Delivery procedures: each copies its whole block byte for byte.
void CopyAnimationBlock(uint8_t* dest);     // 40,960 bytes
void CopySunTexture(uint8_t* destBuffer);   // 16,384 bytes to offset 0
void CopyFontBlock(uint8_t* dest);          // 2,880 bytes
void CopyMascotPicture(uint8_t* dest);      // 10,950 bytes
void CopySunPalette(uint8_t* dest);         // 768 bytes
void ShowTitlePicture();                    // 64,000 bytes to Screen offset 0
void CopyBackdropBitmap(uint8_t* dest);     // 8,000 bytes
// Expands the 1-bit picture at source offset 0 into 64,000 pixels at dest offset
// 0, bits of each byte in the order 0, 7, 6, 5, 4, 3, 2, 1; set bit 0, clear 147.
void ExpandBitmap(const uint8_t* source, uint8_t* dest);
// Writes the 54,575 bytes of ModuleBlock to the temporary module file.
void WriteModuleFile();
