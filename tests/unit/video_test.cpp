// The video layer: copy and fill byte counts, the DAC protocol, the retrace wait
// on the refresh clock, the palette fades and the angle tables.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "state/refresh_clock.h"
#include "platform/headless/headless.h"
#include "state/globals.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

// Checks the video layer's copies, DAC, retrace wait, fades, tables and scaling against exact byte
// counts, times and values on the headless platform. Buffers, palettes, angle tables and loop
// counters are globals shared by the tests, so each test first fills or builds what it reads.
// Tests that touch the work buffers or headless time use this fixture, whose set-up resets the
// platform before obtaining the buffers. The clock, sine and presentation tests do without it,
// working from pure functions, freshly built tables or a local refresh record.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        ObtainWorkBuffers();
    }
};

// Number of Screen bytes that differ from `before`, and the first and last.
struct Touched {
    int count = 0, first = -1, last = -1;
};
// Scans the full 64 KB, so a write outside the expected range shows up too. Identical buffers give
// count 0 with first and last still -1.
Touched Compare(const uint8_t* before, const uint8_t* after) {
    Touched t;
    for (int i = 0; i < 65536; ++i)
        if (before[i] != after[i]) {
            if (t.first < 0) t.first = i;
            t.last = i;
            ++t.count;
        }
    return t;
}

// The unit at the end offset is copied as well: (to - from) / 4 + 1 units of four bytes. From 0 to
// 64000 that is 16001 units, 64004 bytes, the last at 64003; from 10 to 13 the quotient is 0, so
// one unit covers 10..13.
TEST_F(VideoTest, CopyToScreenCopiesWholeFourByteUnits) {
    struct Case { uint16_t from, to; int first, last; } cases[] = {
        {0, 64000, 0, 64003}, {11520, 52480, 11520, 52483}, {100, 100, 100, 103},
        {0, 3, 0, 3}, {0, 4, 0, 7}, {10, 13, 10, 13},
    };
    for (const Case& c : cases) {
        // Screen starts at 0 and the source holds 7, so each copied byte differs from the snapshot
        // and is counted.
        std::memset(Screen, 0, sizeof Screen);
        std::memset(BackBuffer, 7, 65536);
        uint8_t before[65536];
        std::memcpy(before, Screen, sizeof before);
        CopyToScreen(c.from, c.to);
        const Touched t = Compare(before, Screen);
        EXPECT_EQ(t.first, c.first) << c.from << ".." << c.to;
        EXPECT_EQ(t.last, c.last) << c.from << ".." << c.to;
        // Equal to the span only if the changed bytes have no gap between first and last.
        EXPECT_EQ(t.count, c.last - c.first + 1);
    }
}

// The fill writes count / 2 + 1 pairs, so even count 0 writes two bytes and an odd count loses its
// half pair. For 65535 that is 32768 pairs, exactly the whole buffer.
TEST_F(VideoTest, FillBytesWritesWholePairs) {
    struct Case { uint16_t dest, count; int bytes; } cases[] = {
        {0, 0, 2}, {0, 1, 2}, {5, 2, 4}, {0, 64000, 64002}, {0, 65535, 65536},
    };
    for (const Case& c : cases) {
        std::memset(SourceBuffer, 0, 65536);
        FillBytes(SourceBuffer, c.dest, c.count, 9);
        int count = 0, first = -1;
        for (int i = 0; i < 65536; ++i)
            if (SourceBuffer[i] == 9) {
                if (first < 0) first = i;
                ++count;
            }
        EXPECT_EQ(count, c.bytes) << "count " << c.count;
        EXPECT_EQ(first, c.dest);
    }
}

TEST_F(VideoTest, DacCursorsAdvanceThroughComponentsAndWrap) {
    // Entry 255 starts at byte 3 * 255 = 765, so three components fill the table's end and the
    // fourth must go to byte 0.
    DacSetWriteIndex(255);
    for (uint8_t v : {1, 2, 3, 4, 5, 6}) DacWriteComponent(v);
    EXPECT_EQ(DacTable[765], 1);
    EXPECT_EQ(DacTable[767], 3);
    EXPECT_EQ(DacTable[0], 4);  // entry 255 wraps to entry 0
    EXPECT_EQ(DacTable[2], 6);
    DacSetReadIndex(255);
    uint8_t read[6];
    for (uint8_t& r : read) r = DacReadComponent();
    EXPECT_EQ(std::vector<uint8_t>(read, read + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(VideoTest, SetDacEntryChangesOneEntryAndUploadWritesAll) {
    // 5 is none of the three components written below, so an entry counts as changed if even one
    // of its bytes was touched.
    std::memset(DacTable, 5, sizeof DacTable);
    SetDacEntry(10, 1, 2, 3);
    for (int i = 0; i < 256; ++i) {
        const bool changed = DacTable[3 * i] != 5 || DacTable[3 * i + 1] != 5 || DacTable[3 * i + 2] != 5;
        EXPECT_EQ(changed, i == 10) << i;
    }
    DacSetWriteIndex(77);  // the upload starts at entry 0 whatever the cursor was
    for (int k = 0; k < 768; ++k) WorkPalette[k] = static_cast<uint8_t>(k % 64);
    UploadWorkPalette();
    EXPECT_EQ(0, std::memcmp(DacTable, WorkPalette, 768));
}

TEST_F(VideoTest, WaitRetraceReturnsAtTheEndOfAPulse) {
    const uint64_t pulseEnd0 = NsAtTicks(TicksPerPulse);
    const uint64_t pulseEnd1 = NsAtTicks(TicksPerRefresh + TicksPerPulse);
    // Entered inside pulse 0 (time 0): returns at its end.
    WaitRetrace();
    EXPECT_EQ(HeadlessTimeNs(), pulseEnd0);
    // Entered outside a pulse: returns at the end of the next one.
    HeadlessAdvance(5000000);
    // 5 ms past the end of pulse 0 is still well short of pulse 1, which starts at about 14.27 ms.
    WaitRetrace();
    EXPECT_EQ(HeadlessTimeNs(), pulseEnd1);
    // Two in a row take one refresh period.
    WaitRetrace();
    EXPECT_EQ(HeadlessTimeNs(), NsAtTicks(2 * TicksPerRefresh + TicksPerPulse));
}

TEST(RefreshClock, SeventyHertzWithoutDrift) {
    // 359,200 dots at 25.175 MHz: 14,268,123.14 ns, counted exactly over any number of refreshes.
    EXPECT_EQ(NsAtTicks(TicksPerRefresh), 14268124u);
    // Adding up the rounded single period would give 142,681,240,000 ns, 8,619 ns late; the tick
    // count is converted once, so the rounding stays below 1 ns.
    const uint64_t tenThousand = NsAtTicks(10000 * TicksPerRefresh);
    EXPECT_EQ(tenThousand, 142681231381u);  // 142,681,231,380.3 ns, rounded up
    // Intervals number the pulse and the gap after it in turn: 2n during pulse n, 2n + 1 until the
    // next pulse starts.
    EXPECT_EQ(RetraceIntervalAt(tenThousand), 2u * 10000);           // inside pulse 10,000
    EXPECT_EQ(RetraceIntervalAt(tenThousand + 64000), 2u * 10000 + 1);  // the pulse lasts 63.56 us
    EXPECT_EQ(NextRetraceEdgeNs(tenThousand), NsAtTicks(10000 * TicksPerRefresh + TicksPerPulse));
}

TEST(RefreshClock, PhaseShiftPutsTheNextPulseTheLeadAhead) {
    const uint64_t refresh = NsAtTicks(TicksPerRefresh);
    const uint64_t pulse7 = NsAtTicks(7 * TicksPerRefresh);
    struct Case {
        uint64_t ns, lead;
    };
    const Case cases[] = {
        {0, 6000000},                    // inside pulse 0
        {pulse7 - 6000000, 6000000},     // the next pulse already lies the lead ahead
        {pulse7 - 5999000, 6000000},     // 1 us too close: wait almost a whole refresh more
        {pulse7 + 100000, 6000000},      // just after a pulse
        {142681231381u + 3, 13000000},   // ten thousand refreshes on, a long lead
        {pulse7 - 1, 1000},              // a lead shorter than the pulse
    };
    for (const Case& c : cases) {
        // The shift is a delay added to the clock. From time 0 with a 6 ms lead it is 14,268,124 -
        // 6,000,000 = 8,268,124 ns, which leaves pulse 1 exactly 6 ms ahead.
        const uint64_t shift = ShiftForPulseLead(c.ns, c.lead);
        EXPECT_LT(shift, refresh) << c.ns;
        const uint64_t moved = c.ns + shift;
        // Pulse 0 is included in the count, so the number of pulses started is also the index of
        // the next one.
        const uint64_t nextPulse = NsAtTicks(PulsesStartedBy(moved) * TicksPerRefresh);
        EXPECT_EQ(nextPulse - moved, c.lead) << c.ns;
    }
    // An exact fit must give zero, not a full refresh of needless delay.
    EXPECT_EQ(ShiftForPulseLead(pulse7 - 6000000, 6000000), 0u);
}

// The rows fit c + (63 - c) * level / 32 with the fraction dropped. For 11 at level 31: 52 * 31 /
// 32 = 50, giving 61. For 50 at level 2: 26 / 32 = 0, so a bright colour reaches its own value
// before level 0.
TEST_F(VideoTest, WhiteBlendMatchesTheTable) {
    const uint8_t levels[] = {32, 31, 24, 16, 8, 2, 1, 0};
    const struct { uint8_t c; uint8_t expected[8]; } rows[] = {
        {0, {63, 61, 47, 31, 15, 3, 1, 0}},
        {11, {63, 61, 50, 37, 24, 14, 12, 11}},
        {31, {63, 62, 55, 47, 39, 33, 32, 31}},
        {50, {63, 62, 59, 56, 53, 50, 50, 50}},
        {63, {63, 63, 63, 63, 63, 63, 63, 63}},
    };
    for (const auto& row : rows)
        for (int l = 0; l < 8; ++l) EXPECT_EQ(WhiteBlend(row.c, levels[l]), row.expected[l]) << int(row.c) << "@" << int(levels[l]);
}

TEST_F(VideoTest, FadeFromWhiteTakesThirtyThreeRetracesAndEndsOnThePicturePalette) {
    for (int k = 0; k < 768; ++k) PicturePalette[k] = static_cast<uint8_t>((k * 7) % 64);
    int uploadsSeen = 0;
    bool firstWhite = false;
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& r) {
        // The counter advances once per refresh, so the DAC examined is that of the second refresh
        // the observer receives.
        if (uploadsSeen == 1) firstWhite = std::all_of(r.dac, r.dac + 768, [](uint8_t c) { return c == 63; });
        ++uploadsSeen;
    });
    HeadlessAdvance(5000000);  // between two pulses
    const uint64_t start = HeadlessRefreshCount();
    FadeFromWhite();
    // One retrace for each level from 32 down to 0.
    EXPECT_EQ(HeadlessRefreshCount() - start, 33u);
    EXPECT_TRUE(firstWhite);
    EXPECT_EQ(0, std::memcmp(DacTable, PicturePalette, 768));
    EXPECT_EQ(LoopI, 0);
    EXPECT_EQ(LoopK, 767);
    // A marker value: setting a single level must leave LoopI alone, while LoopK ends on the last
    // component, 767.
    LoopI = 99;
    SetWhiteFadeLevel(32);
    EXPECT_TRUE(std::all_of(DacTable, DacTable + 768, [](uint8_t c) { return c == 63; }));
    EXPECT_EQ(LoopI, 99);
    EXPECT_EQ(LoopK, 767);
    SetWhiteFadeLevel(0);
    EXPECT_EQ(0, std::memcmp(DacTable, PicturePalette, 768));
}

// Sine entries are 64 + 64 * sin(2 * pi * i / 256), rounded to nearest, so they run 0..128 around
// 64. Index 32 gives 64 + 45.25, stored as 109.
TEST(SineTables, StartUpTablesHaveTheirValues) {
    BuildSineTables();
    EXPECT_EQ(LoopI, 255);
    const int index[] = {0, 1, 8, 16, 32, 48, 64, 96, 128, 160, 192, 224, 255};
    const int sine[] = {64, 66, 76, 88, 109, 123, 128, 109, 64, 19, 0, 19, 62};
    const int cosine[] = {128, 128, 127, 123, 109, 88, 64, 19, 0, 19, 64, 109, 128};
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(SinTable[index[k]], sine[k]) << index[k];
        EXPECT_EQ(CosTable[index[k]], cosine[k]) << index[k];
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(CosTable[i], SinTable[(i + 64) % 256]);
        // Half a turn apart the values mirror around 64. The 128 such pairs make the sum 128 * 128
        // = 16384 checked below.
        EXPECT_EQ(SinTable[i] + SinTable[(i + 128) % 256], 128);
    }
    EXPECT_EQ(std::accumulate(SinTable, SinTable + 256, 0), 16384);
    EXPECT_EQ(std::accumulate(CosTable, CosTable + 256, 0), 16384);
    // Rounding flattens the peak: five steps away the sine part is 63.52, rounded to 64, but six
    // steps away it is 63.31, rounded to 63.
    for (int i = 59; i <= 69; ++i) EXPECT_EQ(SinTable[i], 128);
    for (int i = 187; i <= 197; ++i) EXPECT_EQ(SinTable[i], 0);
}

TEST(SineTables, WaveTableRunsAndLeavesCosineAlone) {
    BuildSineTables();
    int16_t cosine[256];
    std::memcpy(cosine, CosTable, sizeof cosine);
    BuildWaveTable();
    EXPECT_EQ(LoopI, 255);
    EXPECT_EQ(0, std::memcmp(cosine, CosTable, sizeof cosine));
    // The runs cover all 256 indices without a gap, so the whole table is pinned down.
    const struct { int from, to, value; } runs[] = {
        {0, 5, 4}, {6, 15, 5}, {16, 29, 6}, {30, 68, 7}, {69, 83, 6}, {84, 96, 5},
        {97, 108, 4}, {109, 125, 3}, {126, 167, 2}, {168, 191, 3}, {192, 255, 4},
    };
    for (const auto& run : runs)
        for (int i = run.from; i <= run.to; ++i) EXPECT_EQ(SinTable[i], run.value) << i;
    EXPECT_EQ(std::accumulate(SinTable, SinTable + 256, 0), 1097);
    int16_t once[256];
    std::memcpy(once, SinTable, sizeof once);
    // A second build must not depend on what SinTable already holds.
    BuildWaveTable();
    EXPECT_EQ(0, std::memcmp(once, SinTable, sizeof once));
}

TEST(Presentation, RowsFollowTheMaximumScanLineAndSixBitComponentsScale) {
    static Refresh refresh;
    std::memset(&refresh, 0, sizeof refresh);
    // Each row is filled with its own number and the palette is a grey ramp repeating every 64
    // entries, so a shown colour identifies the row modulo 64.
    for (int y = 0; y < 200; ++y) std::memset(refresh.screen + 320 * y, y, 320);
    for (int i = 0; i < 256; ++i) refresh.dac[3 * i] = refresh.dac[3 * i + 1] = refresh.dac[3 * i + 2] = static_cast<uint8_t>(i % 64);
    std::vector<uint32_t> rgb(320 * 400);
    auto rowShownOn = [&](int line) {
        // Greys have equal components, so the low byte is enough whatever the channel order.
        const uint32_t c = rgb[static_cast<size_t>(line) * 320] & 0xFF;
        for (int i = 0; i < 64; ++i) if (DacTo8Bit(static_cast<uint8_t>(i)) == c) return i;  // rows < 64 map one to one
        return -1;
    };
    refresh.maxScanLine = 1;
    RefreshToRgb(refresh, rgb.data());
    EXPECT_EQ(rowShownOn(0), 0);
    EXPECT_EQ(rowShownOn(1), 0);
    EXPECT_EQ(rowShownOn(2), 1);
    EXPECT_EQ(rowShownOn(127), 63);
    refresh.maxScanLine = 2;  // the finale: three scan lines a row, rows 0..132 whole, 133 on one line
    RefreshToRgb(refresh, rgb.data());
    EXPECT_EQ(rowShownOn(2), 0);
    EXPECT_EQ(rowShownOn(3), 1);
    EXPECT_EQ(rowShownOn(189), 63);
    for (int y = 134; y < 200; ++y) std::memset(refresh.screen + 320 * y, 1, 320);
    std::vector<uint32_t> again(320 * 400);
    RefreshToRgb(refresh, again.data());
    EXPECT_EQ(rgb, again);  // rows 134..199 are not shown
    std::memset(refresh.screen + 320 * 132, 7, 320);
    std::memset(refresh.screen + 320 * 133, 9, 320);
    RefreshToRgb(refresh, rgb.data());
    EXPECT_EQ(rowShownOn(398), 7);
    EXPECT_EQ(rowShownOn(399), 9);  // row 133 on the last scan line only
    EXPECT_EQ(DacTo8Bit(63), 255);
    EXPECT_EQ(DacTo8Bit(0), 0);
    // Scaling is c * 255 / 63 rounded to nearest: 11 gives 44.52, so 45, where repeating the top
    // bits would give 44.
    EXPECT_EQ(DacTo8Bit(11), 45);
    EXPECT_EQ(DacTo8Bit(32), 130);
}

}  // namespace
