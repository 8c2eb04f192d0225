// The two work buffers, the frame clock and the copy and fill primitives.
#pragma once
#include <cstdint>

// Two 65,536-byte work buffers addressed by 16-bit offsets that wrap.
extern uint8_t* SourceBuffer;
extern uint8_t* BackBuffer;
// Obtains both buffers (SourceBuffer first); called once before the first scene.
void ObtainWorkBuffers();

// Returns at the end of a vertical sync pulse; entered inside a pulse, at that
// pulse's end. The frame clock of every scene.
void WaitRetrace();

// Copies ((to - from) div 4 + 1) * 4 bytes from BackBuffer to Screen at offset from.
void CopyToScreen(uint16_t from, uint16_t to);

// Stores value into ((count div 2) + 1) * 2 bytes of buffer from dest upward.
void FillBytes(uint8_t* buffer, uint16_t dest, uint16_t count, uint8_t value);
