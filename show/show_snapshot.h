// The show's whole state between two scenes, kept at a timeline step's start and
// put back to resume the show there: every global the scenes read or write (the
// display, the palettes, the work buffers, the tables, the shared counters, the
// text variable, start-up's progress) and the contents of the position record.
// Start-up of the resumed run has made its own module and record; their handles
// stay, only what they hold is put back (the music itself is the player's).
#pragma once
#include <cstdint>
#include <vector>

#include "show/startup.h"
#include "state/globals.h"
#include "video/display.h"

struct ShowSnapshot {
    uint8_t screen[65536];
    uint8_t dacTable[768];
    uint8_t maxScanLine;
    DacCursors dacCursors;
    bool workBuffers;  // obtained (the preparation has run)
    std::vector<uint8_t> sourceBuffer, backBuffer;
    uint8_t picturePalette[768], workPalette[768];
    int16_t sinTable[256], cosTable[256];
    uint8_t fontStrip[2880];
    uint16_t zoomTable[321];
    uint16_t errorCode;
    uint16_t loopI, loopJ, loopK, loopL, loopM;
    TextVariable textLine;
    StartupProgress startup;
    bool positionRecord;  // the record exists
    uint16_t channelCount, position, row, pattern;
    std::vector<uint8_t> channelRecords;
};

void TakeShowSnapshot(ShowSnapshot* snapshot);
// Into a run whose start-up has made its record with the same channel count.
void RestoreShowSnapshot(const ShowSnapshot& snapshot);
