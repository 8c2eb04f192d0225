// The music cues of the timeline and the waits on them. Every test reads the
// PlayerInfo of the latest query; all comparisons are unsigned.
#pragma once
#include <cstdint>

#include "show/globals.h"

// position = p: holds only during that one position.
inline bool CueExactPosition(uint16_t p) { return PlayerInfo->position == p; }
// position >= p.
inline bool CuePosition(uint16_t p) { return PlayerInfo->position >= p; }
// position >= p and row >= r, both from the same query.
inline bool CuePositionRow(uint16_t p, uint16_t r) {
    return PlayerInfo->position >= p && PlayerInfo->row >= r;
}

// Waits: query the player until the cue holds, with or without an Escape test
// after every query. They draw nothing and do not wait for the retrace.
void WaitExactPosition(uint16_t p);
void WaitPosition(uint16_t p);
void WaitPositionEscape(uint16_t p);
void WaitPositionRow(uint16_t p, uint16_t r);
