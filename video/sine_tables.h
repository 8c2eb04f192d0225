// The two 256-entry angle tables and their three builders. The effects read
// whatever the last builder left: the start-up tables until the title words, then
// the wave in SinTable, and the sun object's own tables during its runs.
#pragma once
#include <cstdint>

extern int16_t SinTable[256];
extern int16_t CosTable[256];

// Start-up tables: nearest(64 sin) + 64 and nearest(64 cos) + 64; LoopI left 255.
void BuildSineTables();
// SinTable := the small wave (values 2..7); CosTable unchanged; LoopI left 255.
void BuildWaveTable();
// The sun object's tables: SinTable[i] := trunc(128 sin(i * 0.024543692)),
// CosTable[i] := trunc(128 cos(...)). Uses no shared counter. Called at the start
// of each sun object run.
void BuildSunTables();
