// The waits on the music cues of state/globals.h: query the player until the cue
// holds, with or without an Escape test after every query. They draw nothing and
// do not wait for the retrace.
#pragma once
#include <cstdint>

#include "state/globals.h"

void WaitExactPosition(uint16_t p);
void WaitPosition(uint16_t p);
void WaitPositionEscape(uint16_t p);
void WaitPositionRow(uint16_t p, uint16_t r);
