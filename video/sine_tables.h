// The two 256-entry angle tables and their builders.
#pragma once
#include <cstdint>

extern int16_t SinTable[256];
extern int16_t CosTable[256];

// Start-up tables: nearest(64 sin) + 64 and nearest(64 cos) + 64; LoopI left 255.
void BuildSineTables();
// SinTable := the small wave (values 2..7); CosTable unchanged; LoopI left 255.
void BuildWaveTable();
