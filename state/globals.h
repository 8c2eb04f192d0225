// The show's run state: the player's records and their query, the shared counters
// and the text variable, and the abort test every frame may call. Part of the
// bottom layer, state/: it includes only the player's seam header
// (platform/player.h), and every layer of the show builds on it. Defined in
// state/globals.cpp, except CheckEscape.
#pragma once
#include <cstdint>

#include "platform/player.h"

// --- the music player's records ---------------------------------------------------

extern ModuleHandleType ModuleHandle;
extern PlayerOperations* PlayerOps;
extern PlayerInfoRecord* PlayerInfo;
extern uint16_t ErrorCode;

// Queries the player into PlayerInfo (through PlayerOps).
void ReadPlayerInfo();
// Releases what the show holds of the player, in the abort's order, each only if
// obtained: the position record with its channel records, then the module. Errors
// are not checked (an end is under way). Called by QuitShow and by a seek's replay
// when it abandons a run.
void ReleasePlayerHoldings();

// The three cue tests on the PlayerInfo of the latest query; all comparisons unsigned.
// position = p: holds only during that one position.
inline bool CueExactPosition(uint16_t p) { return PlayerInfo->position == p; }
// position >= p.
inline bool CuePosition(uint16_t p) { return PlayerInfo->position >= p; }
// position >= p and row >= r, both from the same query.
inline bool CuePositionRow(uint16_t p, uint16_t r) {
    return PlayerInfo->position >= p && PlayerInfo->row >= r;
}

// --- shared counters and text -------------------------------------------------------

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


// --- the one call upward -------------------------------------------------------------

// Returns at once unless the latest key event is the press of Escape; then stops
// the music, returns to text mode and ends the process with status 0, printing
// nothing. Called once per frame or typed letter by the scenes and by the typing
// effects: the only procedure below show/ that reaches up into it (defined with
// the other ends of the show in show/startup.cpp).
void CheckEscape();
