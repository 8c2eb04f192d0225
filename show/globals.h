// The show's shared global state: the player's records, the shared counters and
// the text variable. Defined in show/globals.cpp.
#pragma once
#include <cstdint>
#include "music/player.h"

extern ModuleHandleType ModuleHandle;
extern PlayerOperations* PlayerOps;
extern PlayerInfoRecord* PlayerInfo;
extern uint16_t ErrorCode;

// Five 16-bit counters used as loop variables throughout; a few of the values
// they are left with are read by the next scene.
extern uint16_t LoopI, LoopJ, LoopK, LoopL, LoopM;

// A text of up to 100 characters, positions 1..100 (index 0 unused); the title
// line and each text page are put here before they are drawn.
struct TextVariable {
    uint8_t length;
    char cells[101];
};
extern TextVariable TextLine;
// TextLine := text (at most 100 characters).
void SetTextLine(const char* text);

// Queries the player into PlayerInfo (through PlayerOps).
void ReadPlayerInfo();
