// The zoom-in picture: the composition of emblem piece and mascot in BackBuffer,
// and one frame of the zoom that widens from its top-left corner to the whole.
#pragma once
#include <cstdint>

// Output row and column c (1..320) to source row and column (c * 128) div scale;
// entry 0 is 0 from program start and never written, so column 0 reads column 0.
extern uint16_t ZoomTable[321];

// Builds the composed picture in BackBuffer (already cleared to colour 0) from
// SourceBuffer: rows 0..76 := texture rows 102 down to 26, columns 20..105 (the
// emblem piece upside down) at x 0..85; rows 50..194, x 240..314 := mascot rows
// 0..144 from SourceBuffer at MascotPictureOffset (18,000). Opaque copies, 17,497
// bytes in all.
// Called once by the title picture scene.
void ComposeMascot();

// One zoom frame: ZoomTable[1..320] := (c * 128) div scale, SourceBuffer rows
// 1..199 := source pixel (ZoomTable[x], ZoomTable[i]) for output (x, i), then
// SourceBuffer 0..63,999 to Screen (row 0 as SourceBuffer held it). scale is
// positive; 128 or more keeps every read inside the 320x200 picture, 128 is 1:1.
// Called once per frame by the zoom scene with source = BackBuffer.
void ZoomPicture(int16_t scale, const uint8_t* source);
