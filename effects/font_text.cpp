// The bitmap font and the typed texts: glyph cells, title words, text pages
// beside the mascot wave.
#include "effects/font_text.h"

#include <cstring>

#include "state/globals.h"
#include "state/layout.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/sine_tables.h"

uint8_t FontStrip[2880];

namespace {

constexpr uint16_t FirstNonGlyph = 30;       // cells 30 and 31 are never drawn

constexpr uint16_t TextAreaOffset = TextLineOffset(0);
constexpr uint16_t TextAreaRows = 100;
constexpr uint16_t TextAreaWidth = 210;

constexpr uint16_t PageColumns = 20;
constexpr uint16_t PageLetters = 100;
constexpr uint16_t CursorStop = 150;

constexpr uint16_t PanelWidth = 81;
constexpr uint16_t PanelRows = 154;
constexpr uint16_t FirstHalfLast = 76;
constexpr uint16_t SecondHalfFirst = 77;
constexpr uint16_t PanelRowStep = 6;
constexpr uint16_t WaveSampleBase = Offset(235, 42);  // 13,675 in BackBuffer: 5 left of the panel

// A text page's writing position: top row of the current line, column 0..19.
struct PageCursor {
    uint16_t y = TextAreaTop;
    uint16_t column = 0;
};

// One letter slot of a page: draws TextLine[LoopM] while LoopM is 1..100, moves
// the slot on whether or not it drew, and advances LoopM up to 150.
void TypeNextPageLetter(PageCursor& cursor) {
    if (LoopM <= PageLetters)
        DrawGlyph(GlyphIndexOf(TextLine.cells[LoopM]),
                  static_cast<uint16_t>(RowBytes * cursor.y + CellWidth * cursor.column));
    if (++cursor.column == PageColumns) {
        cursor.column = 0;
        cursor.y = static_cast<uint16_t>(cursor.y + TextLineStep);
    }
    if (LoopM < CursorStop) ++LoopM;
}

// LoopI := (LoopI + 8) mod 256: the wave phase of the next half.
void AdvanceWavePhase() { LoopI = static_cast<uint16_t>((LoopI + WavePhaseStep) & 255); }

// The finished panel from SourceBuffer rows 0..153 to its place on Screen.
void CopyPanelToScreen() {
    for (uint16_t j = 0; j < PanelRows; ++j)
        std::memcpy(Screen + MascotPanelOffset + RowBytes * j, SourceBuffer + RowBytes * j, PanelWidth);
}

}  // namespace

uint16_t GlyphIndexOf(char character) {
    return static_cast<uint16_t>(static_cast<uint8_t>(character) - 65);
}

void DrawGlyph(uint16_t glyphIndex, uint16_t offset) {
    if (glyphIndex >= FirstNonGlyph) return;
    const uint8_t* source = FontStrip + CellWidth * glyphIndex;
    for (uint16_t row = 0; row < CellHeight; ++row) {
        for (uint16_t x = 0; x < CellWidth; ++x) Screen[static_cast<uint16_t>(offset + x)] = source[x];
        source += RowBytes;
        offset = static_cast<uint16_t>(offset + RowBytes);
    }
}

void ClearTextArea() {
    for (uint16_t row = 0; row < TextAreaRows; ++row)
        std::memset(Screen + TextAreaOffset + RowBytes * row, 0, TextAreaWidth);
}

void TypeTitleWord(const char* word, uint16_t offset) {
    for (LoopK = 1;; ++LoopK) {
        DrawGlyph(GlyphIndexOf(word[LoopK - 1]), static_cast<uint16_t>(offset + CellWidth * LoopK));
        WaitRetrace();
        WaitRetrace();
        WaitRetrace();
        CheckEscape();
        if (LoopK == 20) break;
    }
}

void DrawWaveRows(uint8_t* dest, uint16_t destOffset, uint16_t firstRow, uint16_t lastRow, uint16_t rowStep) {
    for (uint16_t j = firstRow; j <= lastRow; ++j) {
        LoopK = static_cast<uint16_t>((LoopK + rowStep) & 255);
        const uint16_t phase = LoopK;
        // Row j samples BackBuffer from SinTable[K] columns right of x 235, row 42 + j.
        const uint16_t rowSource = static_cast<uint16_t>(RowBytes * j + SinTable[phase] + WaveSampleBase);
        const uint16_t rowDest = static_cast<uint16_t>(destOffset + RowBytes * j);
        const uint8_t* picture = BackBuffer;
        for (uint16_t l = 0; l < PanelWidth; ++l) {
            const uint16_t ripple = static_cast<uint16_t>(RowBytes * SinTable[(2 * l + phase) & 255]);
            dest[static_cast<uint16_t>(rowDest + l)] = picture[static_cast<uint16_t>(rowSource + ripple + l)];
        }
    }
    LoopJ = lastRow;
    LoopL = PanelWidth - 1;
}

void TypeTextPage(uint16_t endPosition, uint16_t endRow) {
    LoopM = 1;
    PageCursor cursor;
    for (;;) {
        ReadPlayerInfo();
        TypeNextPageLetter(cursor);
        AdvanceWavePhase();
        LoopK = LoopI;
        WaitRetrace();
        DrawWaveRows(SourceBuffer, 0, 0, FirstHalfLast, PanelRowStep);
        // The second half goes on from the first half's last row phase.
        AdvanceWavePhase();
        TypeNextPageLetter(cursor);
        WaitRetrace();
        DrawWaveRows(SourceBuffer, 0, SecondHalfFirst, PanelRows - 1, PanelRowStep);
        CopyPanelToScreen();
        CheckEscape();
        if (CuePositionRow(endPosition, endRow)) break;
    }
    ClearTextArea();
}
