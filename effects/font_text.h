// The bitmap font and the typed texts: glyph cells, title words, text pages
// beside the mascot wave.
#pragma once
#include <cstdint>

// The font: 9 rows of 320 bytes, cell g at columns 10g..10g+9. Cells 0..25 are
// A..Z, 26 colon, 27 comma, 28 full stop, 29..31 empty. Filled once from the
// embedded font before the first scene.
extern uint8_t FontStrip[2880];

// A glyph cell: 10 pixels wide, 9 rows tall; letter k of a line sits 10k to the right.
constexpr uint16_t CellWidth = 10;
constexpr uint16_t CellHeight = 9;

// How far the mascot wave's phase moves per half text page and per reveal frame.
constexpr uint16_t WavePhaseStep = 8;

// The glyph of a character: its code (0..255) minus 65 as a 16-bit value, so
// codes below 65 give 65,471..65,535 and draw nothing.
uint16_t GlyphIndexOf(char character);

// Copies glyph cell glyphIndex (10x9, opaque, colour 0 included) to Screen with
// its top-left pixel at offset; nothing when glyphIndex >= 30 (unsigned). No
// clipping: the offsets wrap at 65,536.
void DrawGlyph(uint16_t glyphIndex, uint16_t offset);

// Screen rows 90..189, columns 0..209 := colour 0: where words and pages are typed.
void ClearTextArea();

// Types characters 1..20 of word (word[0..19]) at offset + 10k, one every three
// retraces, with an Escape test after each letter; takes 60 retraces, leaves
// LoopK = 20. Called by the title words scene.
void TypeTitleWord(const char* word, uint16_t offset);

// Types TextLine as five rows of 20 at y 90, 110, .. 170 (two letters per
// iteration, one per retrace) while the mascot wave runs in the panel x 239..319,
// y 42..195, until the query at the start of an iteration shows
// row >= endRow and position >= endPosition; then clears the text area.
// LoopI carries the wave phase in and out (+16 per iteration, mod 256); leaves
// LoopK = the last row phase, LoopJ = 153, LoopL = 80, LoopM = min(150, 1 + 2 * iterations).
// Called once per credit page.
void TypeTextPage(uint16_t endPosition, uint16_t endRow);

// Rows firstRow..lastRow (0..153) of the mascot wave, 81 samples each: per row
// LoopK := (LoopK + rowStep) mod 256 = K, then for l = 0..80
// dest[destOffset + 320j + l] := BackBuffer[320 (SinTable[(2l + K) mod 256] + j) + SinTable[K] + l + 13675],
// all offsets mod 65,536. Leaves LoopJ = lastRow, LoopL = 80.
// Shared by the text pages (into SourceBuffer) and the title reveal (into Screen).
void DrawWaveRows(uint8_t* dest, uint16_t destOffset, uint16_t firstRow, uint16_t lastRow, uint16_t rowStep);
