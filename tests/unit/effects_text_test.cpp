// The bitmap font and the typed texts: glyph mapping and placement, the title
// word pace, the text page's letters, counters, cue and wave panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects/font_text.h"
#include "platform/headless/headless.h"
#include "fake_player.h"
#include "state/globals.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/sine_tables.h"

namespace {

// --- a scripted player ------------------------------------------------------

struct Answer {
    uint16_t position, row;
};

// Query q (from 1) answers script[q - 1]; past the end the last answer repeats.
std::vector<Answer> Script;
int Queries = 0;

uint16_t ScriptedRead(PlayerInfoRecord* info) {
    ++Queries;
    const Answer& a = Script[std::min<size_t>(Queries, Script.size()) - 1];
    info->position = a.position;
    info->row = a.row;
    return 0;
}

// n answers before the cue, then the cue (position, row) itself.
std::vector<Answer> CueAtQuery(int n, Answer cue) {
    std::vector<Answer> s(n - 1, Answer{0, 0});
    s.push_back(cue);
    return s;
}

// --- fixtures -----------------------------------------------------------------

constexpr uint8_t Background = 200;

// Every glyph pixel distinct within a cell and from its neighbours; column 9 is
// colour 0 as in the real font, cells 29..31 empty.
void FillTestFont() {
    for (int y = 0; y < 9; ++y)
        for (int g = 0; g < 32; ++g)
            for (int x = 0; x < 10; ++x)
                FontStrip[320 * y + 10 * g + x] =
                    (x == 9 || g >= 29) ? 0 : static_cast<uint8_t>(1 + (90 * g + 10 * y + x) % 199);
}

// True when the 10x9 cell at offset of `screen` shows glyph g.
bool CellShows(const uint8_t* screen, uint16_t offset, int g) {
    for (int y = 0; y < 9; ++y)
        if (std::memcmp(screen + static_cast<uint16_t>(offset + 320 * y), FontStrip + 320 * y + 10 * g, 10) != 0)
            return false;
    return true;
}

// True when every byte of the 10x9 cell at offset equals value.
bool CellIs(const uint8_t* screen, uint16_t offset, uint8_t value) {
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x)
            if (screen[offset + 320 * y + x] != value) return false;
    return true;
}

uint16_t PageCell(int p) { return static_cast<uint16_t>(320 * (90 + 20 * ((p - 1) / 20)) + 10 * ((p - 1) % 20)); }

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        ObtainWorkBuffers();
        FillTestFont();
        std::memset(Screen, Background, sizeof Screen);
        Queries = 0;
        Script = {{0, 0}};
        WaitRetrace();  // off the pulse of time 0: from here every wait is one refresh
    }
    void TearDown() override {
        HeadlessReset();
    }

    FakePlayer player_{ScriptedRead};
};

// --- glyphs -------------------------------------------------------------------

TEST_F(TextTest, CharactersMapToCellsAndOnlyCodes65To94Draw) {
    struct Case {
        char character;
        int glyph;  // -1: nothing drawn
    } cases[] = {
        {'A', 0}, {'Q', 16}, {'Z', 25}, {'[', 26}, {'\\', 27}, {']', 28},
        {'^', 29},                                  // the empty cell, drawn opaque
        {'_', -1}, {'`', -1}, {'z', -1}, {'\xff', -1},  // 30 and above
        {' ', -1}, {'@', -1}, {'0', -1}, {'\0', -1},    // below 65: huge as unsigned
    };
    const uint16_t at = 320 * 50 + 100;
    for (const Case& c : cases) {
        std::memset(Screen, Background, sizeof Screen);
        DrawGlyph(GlyphIndexOf(c.character), at);
        int changed = 0;
        for (int i = 0; i < 65536; ++i) changed += Screen[i] != Background;
        if (c.glyph < 0) {
            EXPECT_EQ(changed, 0) << "code " << int(static_cast<uint8_t>(c.character));
            continue;
        }
        EXPECT_TRUE(CellShows(Screen, at, c.glyph)) << c.character;
        EXPECT_EQ(changed, 90) << c.character;  // opaque: colour 0 of the cell is drawn too
    }
    EXPECT_EQ(GlyphIndexOf(' '), 65503);
    EXPECT_EQ(GlyphIndexOf('\xff'), 190);
}

TEST_F(TextTest, GlyphIndexIsComparedUnsignedAgainstThirty) {
    const struct {
        uint16_t index;
        bool draws;
    } cases[] = {{0, true}, {29, true}, {30, false}, {31, false}, {0x8000, false}, {0xFFFF, false}};
    for (const auto& c : cases) {
        std::memset(Screen, Background, sizeof Screen);
        DrawGlyph(c.index, 1000);
        EXPECT_EQ(!CellIs(Screen, 1000, Background), c.draws) << c.index;
    }
}

TEST_F(TextTest, GlyphOffsetsWrapAtTheEndOfScreen) {
    DrawGlyph(3, 65530);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Screen[static_cast<uint16_t>(65530 + x)], FontStrip[30 + x]) << x;
    // Row 8 lands at (65530 + 2560) mod 65536.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Screen[2554 + x], FontStrip[2560 + 30 + x]) << x;
}

TEST_F(TextTest, ClearTextAreaBlanksRows90To189Columns0To209) {
    ClearTextArea();
    int zeros = 0;
    for (int i = 0; i < 65536; ++i) zeros += Screen[i] == 0;
    EXPECT_EQ(zeros, 100 * 210);
    EXPECT_EQ(Screen[320 * 90], 0);
    EXPECT_EQ(Screen[320 * 189 + 209], 0);
    EXPECT_EQ(Screen[320 * 90 + 210], Background);
    EXPECT_EQ(Screen[320 * 89 + 209], Background);
    EXPECT_EQ(Screen[320 * 190], Background);
}

// --- title words --------------------------------------------------------------

TEST_F(TextTest, TitleWordTypesOneLetterEveryThreeRetraces) {
    const char* word = "ABCDEFGHIJKLMNOPQRST";
    const uint16_t offset = 35200;
    std::vector<int> lettersSeen;  // letters on screen at each refresh
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& r) {
        int n = 0;
        while (n < 20 && CellShows(r.screen, static_cast<uint16_t>(offset + 10 * (n + 1)), n)) ++n;
        lettersSeen.push_back(n);
    });
    const uint64_t start = HeadlessRefreshCount();
    TypeTitleWord(word, offset);
    EXPECT_EQ(HeadlessRefreshCount() - start, 60u);
    ASSERT_EQ(lettersSeen.size(), 60u);
    for (int n = 0; n < 60; ++n) EXPECT_EQ(lettersSeen[n], n / 3 + 1) << "refresh " << n;
    EXPECT_EQ(LoopK, 20);
    // The first letter stands 10 pixels right of the offset; the cell at the offset is untouched.
    EXPECT_TRUE(CellIs(Screen, offset, Background));
    EXPECT_TRUE(CellShows(Screen, offset + 10, 0));
    EXPECT_TRUE(CellShows(Screen, offset + 200, 19));
}

TEST_F(TextTest, TitleWordLeavesUnderscoreCellsAndBlanksCaretCells) {
    TypeTitleWord("_^A_________________", 41600);
    EXPECT_TRUE(CellIs(Screen, 41610, Background));
    EXPECT_TRUE(CellIs(Screen, 41620, 0));
    EXPECT_TRUE(CellShows(Screen, 41630, 0));
    for (int k = 4; k <= 20; ++k) EXPECT_TRUE(CellIs(Screen, static_cast<uint16_t>(41600 + 10 * k), Background)) << k;
}

TEST_F(TextTest, EscapeDownWhenALetterIsTypedEndsTheShowAfterThatLetter) {
    std::vector<std::string> modes;
    HeadlessSetEventObserver([&](const std::string& mode) { modes.push_back(mode); });
    HeadlessSetScanCode(1);
    int status = -1;
    try {
        TypeTitleWord("ABCDEFGHIJKLMNOPQRST", 28800);
    } catch (const HeadlessExit& exit) {
        status = exit.status;
    }
    // The Escape abort itself, not the player's error end: status 0, nothing printed,
    // the records released, text mode back.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(HeadlessConsoleOutput(), "");
    EXPECT_EQ(PlayerInfo, nullptr);
    EXPECT_EQ(modes, std::vector<std::string>{"text"});
    EXPECT_TRUE(CellShows(Screen, 28810, 0));
    EXPECT_TRUE(CellIs(Screen, 28820, Background));
}

// --- text pages ---------------------------------------------------------------

// A 100-letter page: position p shows glyph (p - 1) mod 29 ('A'..'Z', '[', '\', ']').
void SetTestPage() {
    std::string text;
    for (int p = 1; p <= 100; ++p) text += static_cast<char>('A' + (p - 1) % 29);
    SetTextLine(text.c_str());
}

TEST_F(TextTest, PageCountersAfterItsIterations) {
    BuildWaveTable();
    SetTestPage();
    const struct {
        uint16_t loopIOnEntry;
        int iterations;
        uint16_t loopI, loopK, loopM;
    } cases[] = {
        {37, 60, 229, 121, 121},   // 37 + 16*60, last row phase 221 + 6*154
        {0, 1, 16, 164, 3},
        {767, 50, 31, 179, 101},   // only the low 8 bits of the entry phase count
        {250, 80, 250, 142, 150},  // the cursor stops at 150
    };
    for (const auto& c : cases) {
        LoopI = c.loopIOnEntry;
        LoopJ = LoopL = 999;
        Queries = 0;
        Script = CueAtQuery(c.iterations, {10, 0});
        const uint64_t start = HeadlessRefreshCount();
        TypeTextPage(10, 0);
        EXPECT_EQ(Queries, c.iterations);
        EXPECT_EQ(HeadlessRefreshCount() - start, 2u * c.iterations);
        EXPECT_EQ(LoopI, c.loopI) << c.loopIOnEntry;
        EXPECT_EQ(LoopK, c.loopK) << c.loopIOnEntry;
        EXPECT_EQ(LoopJ, 153);
        EXPECT_EQ(LoopL, 80);
        EXPECT_EQ(LoopM, c.loopM) << c.loopIOnEntry;
    }
}

TEST_F(TextTest, PageCueNeedsPositionAndRowFromTheSameQuery) {
    BuildWaveTable();
    SetTestPage();
    // Cue (11, 32): position 12 row 5 is past the position but not the row; position
    // 10 row 40 has the row but not the position.
    Script = {{12, 5}, {12, 31}, {10, 40}, {10, 63}, {11, 32}};
    TypeTextPage(11, 32);
    EXPECT_EQ(Queries, 5);
    Queries = 0;
    Script = {{11, 31}, {12, 0}, {13, 16}};
    TypeTextPage(13, 16);
    EXPECT_EQ(Queries, 3);
}

TEST_F(TextTest, PageShowsTheLettersTypedUntilItsCueThenClears) {
    BuildWaveTable();
    SetTestPage();
    // Letters typed when the last refresh of the page is sampled, and the first not yet typed.
    const struct {
        int iterations, letters;
    } cases[] = {{1, 2}, {10, 20}, {37, 74}, {60, 100}};
    for (const auto& c : cases) {
        std::memset(Screen, Background, sizeof Screen);
        std::vector<uint8_t> lastRefresh;
        HeadlessSetRefreshObserver([&](uint64_t, const Refresh& r) { lastRefresh.assign(r.screen, r.screen + 64000); });
        Queries = 0;
        Script = CueAtQuery(c.iterations, {10, 0});
        TypeTextPage(10, 0);
        ASSERT_EQ(lastRefresh.size(), 64000u);
        for (int p = 1; p <= c.letters; ++p)
            EXPECT_TRUE(CellShows(lastRefresh.data(), PageCell(p), (p - 1) % 29)) << c.iterations << " p " << p;
        if (c.letters < 100) {
            EXPECT_TRUE(CellIs(lastRefresh.data(), PageCell(c.letters + 1), Background));
        }
        // Past the 100th letter nothing is drawn below the page (rows 190..199).
        for (int y = 190; y < 200; ++y)
            for (int x = 0; x < 239; ++x) EXPECT_EQ(Screen[320 * y + x], Background) << x << "," << y;
        // The text area is blank on return, the panel stays.
        for (int y = 90; y < 190; ++y)
            for (int x = 0; x < 210; ++x) ASSERT_EQ(Screen[320 * y + x], 0) << x << "," << y;
        EXPECT_EQ(Screen[320 * 90 + 210], Background);
    }
    HeadlessSetRefreshObserver(nullptr);
}

// BackBuffer: the picture rows 0..199 in noise of 1..255, the tail 64,000.. in
// noise of its own, so each sample shows which byte it read.
void FillNoisePicture() {
    std::mt19937 random(1995);
    for (int i = 0; i < 65536; ++i) BackBuffer[i] = static_cast<uint8_t>(1 + random() % 255);
}

uint8_t Picture(int x, int y) { return BackBuffer[320 * y + x]; }
uint8_t OnScreen(int x, int y) { return Screen[320 * y + x]; }

TEST_F(TextTest, WavePanelSamplesTheRipplingPicture) {
    BuildWaveTable();
    SetTestPage();
    FillNoisePicture();
    LoopI = 0;                       // phase P = 8, so panel row j uses K = 8 + 6 (j + 1)
    Script = {{10, 0}};
    TypeTextPage(10, 0);
    // Screen (239 + l, 42 + j) shows BackBuffer (235 + SinTable[K] + l, 42 + j + SinTable[2l + K]).
    const struct {
        int l, j, x, y;
    } samples[] = {
        {0, 0, 240, 47},     // K 14: wave 5, 5
        {10, 0, 250, 49},    // index 34: wave 7
        {0, 9, 242, 58},     // K 68, the last 7 of its run: a phase one off shows 6
        {80, 0, 0, 46},      // column 320 runs into the start of the next row
        {0, 76, 239, 122},   // K 214: wave 4, 4
        {80, 77, 319, 122},  // second half goes on: K 220, index 124: wave 4, 3
        {0, 153, 237, 197},  // K 164: wave 2, 2
        {48, 153, 285, 199}, // index 4: wave 4
        {49, 153, 286, 200}, // index 6: wave 5, row 200 is the tail past the picture
        {80, 153, 317, 202}, // index 68: wave 7, offset 64,957
    };
    for (const auto& s : samples)
        EXPECT_EQ(OnScreen(239 + s.l, 42 + s.j), Picture(s.x, s.y)) << "l " << s.l << " j " << s.j;
    // The panel's frame was built in SourceBuffer rows 0..153, columns 0..80.
    EXPECT_EQ(SourceBuffer[0], Picture(240, 47));
    EXPECT_EQ(SourceBuffer[320 * 153 + 80], BackBuffer[64957]);
    // Outside the panel the screen is untouched (the text area aside).
    EXPECT_EQ(OnScreen(238, 42), Background);
    EXPECT_EQ(OnScreen(239, 41), Background);
    EXPECT_EQ(OnScreen(239, 196), Background);
}

TEST_F(TextTest, ConsecutivePagesContinueTheWave) {
    BuildWaveTable();
    SetTestPage();
    FillNoisePicture();
    LoopI = 100;
    Script = CueAtQuery(3, {10, 0});
    TypeTextPage(10, 0);
    std::vector<uint8_t> onePage(Screen, Screen + 64000);
    const uint16_t phaseAfterOne = LoopI;

    std::memset(Screen, Background, sizeof Screen);
    LoopI = 100;
    for (int page = 0; page < 3; ++page) {
        Queries = 0;
        Script = {{10, 0}};
        TypeTextPage(10, 0);
    }
    EXPECT_EQ(LoopI, phaseAfterOne);
    EXPECT_EQ(0, std::memcmp(onePage.data(), Screen, 64000));
}

}  // namespace
