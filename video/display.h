// The VGA display model the whole show draws into: frame memory, palette DAC,
// scan-line setting, retrace signal. Plain data; a platform back end presents it.
#pragma once
#include <cstdint>

#include "video/dac_colour.h"

// Frame memory: offsets 0..63999 are the visible 320x200 picture (320*y + x),
// 64000..65535 exist but are never shown.
extern uint8_t Screen[65536];

// DAC table: entry i at 3i..3i+2 (red, green, blue), 6-bit components.
extern uint8_t DacTable[768];

// Maximum scan line value: each pixel row is shown on (value + 1) of 400 scan lines.
extern uint8_t MaxScanLineValue;

// Mode 13h on: Screen all 0, DAC entry 0 black, maximum scan line 1, window shown.
// Called once, as the first step of start-up.
void SetGraphicsMode();
// Back to the host's text console; the picture is gone. Called by every end of the show.
void SetTextMode();

// DAC protocol. The write cursor and the read cursor each hold (entry, component)
// and advance R -> G -> B -> R of the next entry, entry 255 wrapping to 0.
void DacSetWriteIndex(uint8_t index);
void DacWriteComponent(uint8_t value);
void DacSetReadIndex(uint8_t index);
uint8_t DacReadComponent();
// The DAC's write and read cursors (component offsets) as they stand, to be put
// back when the show resumes at a scene's start.
struct DacCursors {
    uint16_t write, read;
};
DacCursors DacCursorsNow();
void DacRestoreCursors(const DacCursors& cursors);

// True while the vertical sync pulse is on. Polling it never spins: a poll that
// would report the same pulse or the same gap as the previous poll sleeps until
// the signal changes (see platform/display_platform.h).
bool InRetrace();

// Sets the maximum scan line value (used once, with 2, in the finale).
void SetMaxScanLine(uint8_t value);

// One refresh as the display sampled it: what a back end presents.
struct Refresh {
    uint8_t screen[64000];
    uint8_t dac[768];
    uint8_t maxScanLine;
};

// Copies the display model into a refresh (called by the platform once per refresh).
void SampleRefresh(Refresh& out);

// True when `refresh` holds what the display model holds now: a sample taken now
// would equal it (the platform then has nothing new to hand over).
bool RefreshShowsDisplay(const Refresh& refresh);


// The picture the display shows: 320 columns by 400 scan lines.
constexpr int RefreshWidth = 320;
constexpr int RefreshLines = 400;
constexpr int RefreshPixels = RefreshWidth * RefreshLines;

// The refresh's 256 palette entries as 0x00RRGGBB (each DAC component's low 6
// bits through DacTo8Bit, as the DAC keeps only those).
void RefreshColours(const Refresh& refresh, uint32_t* colours256);

// The 400-scan-line picture of a refresh as 320x400 pixels of 0x00RRGGBB:
// scan line n shows pixel row n / (maxScanLine + 1); rows past 199 show black.
void RefreshToRgb(const Refresh& refresh, uint32_t* rgb320x400);
// The same with the refresh's colours already made by RefreshColours.
void RefreshToRgb(const Refresh& refresh, const uint32_t* colours256, uint32_t* rgb320x400);
