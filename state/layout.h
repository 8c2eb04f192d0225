// The show's vocabulary of places and keys: the row width of Screen and of the
// work buffers, the offsets that several scenes and effects share, and the PC scan
// codes the show tests. Part of the bottom layer, state/: it includes nothing, so
// every layer of the show may use it.
#pragma once
#include <cstdint>

// --- the picture's rows --------------------------------------------------------

// One row of Screen, and of a work buffer while it holds a picture.
constexpr uint16_t RowBytes = 320;

// Offset of pixel (x, y) in Screen or in a work buffer laid out like it: 320y + x.
constexpr uint16_t Offset(uint16_t x, uint16_t y) { return static_cast<uint16_t>(RowBytes * y + x); }

// --- places on the screen --------------------------------------------------------

// Top-left pixel of the turning emblem's 128x128 square over the backdrop (11,616).
constexpr uint16_t EmblemOffset = Offset(96, 36);

// The text area, rows 90..189 from column 0: the title words and the credit pages
// are typed there, one line every 20 rows.
constexpr uint16_t TextAreaTop = 90;
constexpr uint16_t TextLineStep = 20;
// Offset of text line n (0..4): 28,800, 35,200, 41,600, ...
constexpr uint16_t TextLineOffset(uint16_t line) { return Offset(0, static_cast<uint16_t>(TextAreaTop + TextLineStep * line)); }

// Top-left pixel of the mascot wave's panel, x 239..319, y 42..195 (13,679).
constexpr uint16_t MascotPanelOffset = Offset(239, 42);

// --- places in SourceBuffer --------------------------------------------------------

// Where the title picture scene keeps the 75x146 mascot picture for the composition.
constexpr uint16_t MascotPictureOffset = 18000;

// --- keys -------------------------------------------------------------------------

// The latest raw key event as the keyboard controller reports it: press = code,
// release = code + 128.
constexpr uint8_t EscapePressCode = 1;
constexpr uint8_t EscapeReleaseCode = 129;
