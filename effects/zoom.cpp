// The zoom-in picture: the composition of emblem piece and mascot in BackBuffer,
// and one frame of the zoom that widens from its top-left corner to the whole.
#include "effects/zoom.h"

#include <cstring>

#include "state/layout.h"
#include "video/display.h"
#include "video/frame.h"

uint16_t ZoomTable[321];

namespace {

constexpr uint16_t PictureRows = 200;
constexpr uint16_t PictureBytes = 64000;
constexpr int32_t UnitScale = 128;

constexpr uint16_t EmblemPieceSource = 13076;   // texture row 102, column 20
constexpr uint16_t TextureRowBytes = 128;
constexpr uint16_t EmblemPieceRows = 77;
constexpr uint16_t EmblemPieceWidth = 86;

constexpr uint16_t MascotDest = Offset(240, 50);  // 16,240
constexpr uint16_t MascotRows = 145;            // the 146th row is blank and stays out
constexpr uint16_t MascotWidth = 75;

}  // namespace

void ComposeMascot() {
    for (uint16_t r = 0; r < EmblemPieceRows; ++r)
        std::memcpy(BackBuffer + RowBytes * r, SourceBuffer + (EmblemPieceSource - TextureRowBytes * r), EmblemPieceWidth);
    for (uint16_t r = 0; r < MascotRows; ++r)
        std::memcpy(BackBuffer + MascotDest + RowBytes * r, SourceBuffer + MascotPictureOffset + MascotWidth * r, MascotWidth);
}

void ZoomPicture(int16_t scale, const uint8_t* source) {
    // (c * 128) div scale: a 32-bit dividend, the remainder dropped.
    for (int32_t c = 320; c >= 1; --c) ZoomTable[c] = static_cast<uint16_t>(c * UnitScale / scale);

    uint8_t* frame = SourceBuffer;
    for (uint16_t i = 1; i < PictureRows; ++i) {
        const uint16_t sourceRow = static_cast<uint16_t>(RowBytes * ZoomTable[i]);
        uint8_t* out = frame + RowBytes * i;
        for (uint16_t x = 0; x < RowBytes; ++x) out[x] = source[static_cast<uint16_t>(sourceRow + ZoomTable[x])];
    }
    std::memcpy(Screen, frame, PictureBytes);
}
