// Waits on the music cues.
#include "show/cues.h"

// Busy-waits that query the player before each test, so a stale record never decides.
void WaitExactPosition(uint16_t p) {
    do ReadPlayerInfo();
    while (!CueExactPosition(p));
}

void WaitPosition(uint16_t p) {
    do ReadPlayerInfo();
    while (!CuePosition(p));
}

void WaitPositionEscape(uint16_t p) {
    do {
        ReadPlayerInfo();
        CheckEscape();
    } while (!CuePosition(p));
}

// With (6, 32), position 7 row 5 still waits.
void WaitPositionRow(uint16_t p, uint16_t r) {
    do ReadPlayerInfo();
    while (!CuePositionRow(p, r));
}
