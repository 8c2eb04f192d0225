// The display model as plain data, and the DAC protocol over it. The platform
// back end only shows what is here, sampled once per refresh.
#include "video/display.h"

#include <cstring>

#include "platform/display_platform.h"

uint8_t Screen[65536];
uint8_t DacTable[768];
uint8_t MaxScanLineValue = 1;

namespace {

// A DAC cursor: entry and component (0 red, 1 green, 2 blue), as one offset
// 0..767 into DacTable that wraps from entry 255's blue to entry 0's red.
uint16_t WriteCursor = 0;
uint16_t ReadCursor = 0;

uint16_t Advance(uint16_t cursor) { return static_cast<uint16_t>((cursor + 1) % 768); }

}  // namespace

void SetGraphicsMode() {
    std::memset(Screen, 0, sizeof Screen);
    // Entry 0 black; the others are never shown before the show loads its palette,
    // and a fresh mode starts them black too, so every run shows the same refreshes.
    std::memset(DacTable, 0, sizeof DacTable);
    MaxScanLineValue = 1;
    PlatformGraphicsMode();
}

void SetTextMode() { PlatformTextMode(); }

void DacSetWriteIndex(uint8_t index) { WriteCursor = static_cast<uint16_t>(index * 3u); }

void DacWriteComponent(uint8_t value) {
    DacTable[WriteCursor] = value;
    WriteCursor = Advance(WriteCursor);
}

DacCursors DacCursorsNow() { return {WriteCursor, ReadCursor}; }

void DacRestoreCursors(const DacCursors& cursors) {
    WriteCursor = cursors.write % 768u;
    ReadCursor = cursors.read % 768u;
}

void DacSetReadIndex(uint8_t index) { ReadCursor = static_cast<uint16_t>(index * 3u); }

uint8_t DacReadComponent() {
    const uint8_t value = DacTable[ReadCursor];
    ReadCursor = Advance(ReadCursor);
    return value;
}

bool InRetrace() { return PlatformInRetrace(); }

void SetMaxScanLine(uint8_t value) { MaxScanLineValue = value & 0x1F; }

void SampleRefresh(Refresh& out) {
    std::memcpy(out.screen, Screen, sizeof out.screen);
    std::memcpy(out.dac, DacTable, sizeof out.dac);
    out.maxScanLine = MaxScanLineValue;
}

bool RefreshShowsDisplay(const Refresh& refresh) {
    return refresh.maxScanLine == MaxScanLineValue && std::memcmp(refresh.dac, DacTable, sizeof refresh.dac) == 0 &&
           std::memcmp(refresh.screen, Screen, sizeof refresh.screen) == 0;
}

void RefreshColours(const Refresh& refresh, uint32_t* colours256) {
    for (int i = 0; i < 256; ++i) {
        // The show writes only 0..63; a larger value is shown as its low 6 bits, as the DAC keeps.
        const uint32_t r = DacTo8Bit(refresh.dac[3 * i] & 63);
        const uint32_t g = DacTo8Bit(refresh.dac[3 * i + 1] & 63);
        const uint32_t b = DacTo8Bit(refresh.dac[3 * i + 2] & 63);
        colours256[i] = (r << 16) | (g << 8) | b;
    }
}

void RefreshToRgb(const Refresh& refresh, uint32_t* rgb320x400) {
    uint32_t colours[256];
    RefreshColours(refresh, colours);
    RefreshToRgb(refresh, colours, rgb320x400);
}

void RefreshToRgb(const Refresh& refresh, const uint32_t* colours256, uint32_t* rgb320x400) {
    const unsigned linesPerRow = refresh.maxScanLine + 1u;
    for (unsigned line = 0; line < RefreshLines; ++line) {
        uint32_t* out = rgb320x400 + line * RefreshWidth;
        const unsigned row = line / linesPerRow;
        if (row >= 200) {
            std::memset(out, 0, RefreshWidth * sizeof(uint32_t));
            continue;
        }
        if (line > 0 && (line - 1) / linesPerRow == row) {
            std::memcpy(out, out - RefreshWidth, RefreshWidth * sizeof(uint32_t));
            continue;
        }
        const uint8_t* pixels = refresh.screen + row * 320;
        for (unsigned x = 0; x < 320; ++x) out[x] = colours256[pixels[x]];
    }
}
