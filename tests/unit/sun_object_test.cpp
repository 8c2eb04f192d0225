// Rotating sun object: its tables, ring model, frame-1 turn and projection, sample
// drift, trail pass, value range, and the scene loop's palette, cue and Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

#include "assets/assets.h"
#include "effects/sun_object.h"
#include "effects/triangle.h"
#include "platform/headless/headless.h"
#include "fake_player.h"
#include "state/globals.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

// --- a scripted music player -------------------------------------------------

int Queries = 0;
// Sets position and row for query number `query` (counted from 1).
std::function<void(int query, PlayerInfoRecord& info)> Script;

// The count goes up before the script runs, so the first query is number 1. Script must be set by
// then, since calling an empty std::function throws; SetUp gives it a default. The returned 0 is
// the player's success code.
uint16_t ScriptedRead(PlayerInfoRecord* info) {
    ++Queries;
    Script(Queries, *info);
    return 0;
}

// The range is half open and must not be empty, because the result of max_element is dereferenced.
uint8_t LargestByte(int from, int to) {
    return *std::max_element(SourceBuffer + from, SourceBuffer + to);
}

// Tests share the global buffers, the sine tables and the scripted player. The work buffers are
// obtained once for the suite, while the platform, query count, script and tables are renewed per
// test. Replacing Script also matters because some tests install lambdas that refer to their own
// locals.
class SunObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ObtainWorkBuffers(); }

    void SetUp() override {
        HeadlessReset();
        Queries = 0;
        // Position 65,535 and row 63 meet the cues used here, so a scene run under this default
        // ends at its first query.
        Script = [](int, PlayerInfoRecord& info) { info.position = 0xFFFF; info.row = 63; };
        // SinTable and CosTable are shared with other effects that fill them differently, so the
        // tests that call single steps need the sun's own values first.
        BuildSunTables();
    }

    void TearDown() override { HeadlessReset(); }

    FakePlayer player_{ScriptedRead};

    // The scene's frames stepped by hand from a black buffer (no palette, no wait).
    static void StepFrames(SunObjectState& state, int frames) {
        std::memset(SourceBuffer, 0, 65536);
        BuildSunTables();
        StartSunObject(state);
        for (int f = 0; f < frames; ++f) {
            // The order matters. Turning produces the points that drawing uses, and drifting sets
            // the offset that the trail pass takes. The copy comes before the trail pass, so the
            // screen shows the triangles at full value while the buffer keeps the faded picture
            // for the next frame.
            TurnSunObject(state);
            DrawSunTriangles(state);
            DriftSunSample(state);
            CopySunFrameToScreen();
            FeedSunTrails(state.sampleOffset);
        }
    }
};

// --- tables and model --------------------------------------------------------

TEST_F(SunObjectTest, TablesAreTruncated128SineAndCosine) {
    // 256 steps make a full turn, and fractions are cut toward zero: 128 * sin at step 1 is 3.14
    // and gives 3, and at step 255 it is -3.14 and gives -3, not -4.
    const struct {
        int i;
        int16_t sine, cosine;
    } entries[] = {{0, 0, 128}, {1, 3, 127}, {32, 90, 90}, {64, 127, 0},
                   {128, 0, -127}, {192, -127, 0}, {255, -3, 127}};
    for (const auto& e : entries) {
        EXPECT_EQ(SinTable[e.i], e.sine) << "SinTable[" << e.i << "]";
        EXPECT_EQ(CosTable[e.i], e.cosine) << "CosTable[" << e.i << "]";
    }
    // Values -127..128, and CosTable[0] is the only magnitude 128.
    for (int i = 0; i < 256; ++i) {
        EXPECT_LE(std::abs(SinTable[i]), 127) << i;
        if (i != 0) {
            EXPECT_LE(std::abs(CosTable[i]), 127) << i;
        }
    }
}

// Points are numbered from 1 but stored from 0, hence n - 1. Eight numbers are a quarter turn:
// points 1, 9 and 17 lie at (0, 79), (77, 0) and (0, -77). A ring therefore has 32 points, and 225
// = 7 * 32 + 1 opens the eighth, which starts on the opposite side at y = -48.
TEST_F(SunObjectTest, RingModelPoints) {
    SunObjectState state{};
    StartSunObject(state);
    const struct {
        int n;
        int16_t x, y, z;
    } points[] = {{1, 0, 79, 6},   {9, 77, 0, 6},    {17, 0, -77, 6},
                  {133, 2, 2, 27}, {225, 0, -48, 14}, {233, -47, 0, 14}};
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << "point " << p.n);
        EXPECT_EQ(state.modelX[p.n - 1], p.x);
        EXPECT_EQ(state.modelY[p.n - 1], p.y);
        EXPECT_EQ(state.modelZ[p.n - 1], p.z);
    }
    EXPECT_EQ(state.alpha, 32);
    EXPECT_EQ(state.beta, 0);
    EXPECT_EQ(state.gamma, 0);
    EXPECT_EQ(state.zoom, 20);
    EXPECT_EQ(state.driftPhase, 0);
}

TEST_F(SunObjectTest, CopyBlock512MovesExactly512Bytes) {
    // The last 8 bytes of each array are guards. The destination's must keep 0xEE, which shows
    // that the copy stops at 512.
    uint8_t source[520], destination[520];
    for (int i = 0; i < 520; ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
    std::memset(destination, 0xEE, sizeof destination);
    CopyBlock512(source, destination);
    EXPECT_EQ(std::memcmp(source, destination, 512), 0);
    for (int i = 512; i < 520; ++i) EXPECT_EQ(destination[i], 0xEE) << i;
}

// --- turn and projection -----------------------------------------------------

TEST_F(SunObjectTest, FirstFrameTurnsAndProjectsBothObjects) {
    SunObjectState state{};
    StartSunObject(state);
    TurnSunObject(state);
    EXPECT_EQ(state.alpha, 31);
    EXPECT_EQ(state.beta, 2);
    EXPECT_EQ(state.gamma, 1);
    EXPECT_EQ(state.zoom, 21);

    // The expected values follow x * zoom / (128 + z) for the first object and -x * zoom / (128 -
    // z) for the second, cut toward zero, with y treated alike. Point 1 has y = 51 and z = 57: 51
    // * 21 = 1071, 1071 / 185 gives 5 and row 105, and -1071 / 71 gives -15 and row 85.
    const struct {
        int n;
        int16_t x, y, z;          // turned
        int16_t sx1, sy1, sx2, sy2;  // on screen, centre (160, 100) added
    } points[] = {{1, -3, 51, 57, 160, 105, 160, 85},
                  {9, 75, -2, 7, 171, 100, 147, 100},
                  // Even depths: divisors 98 and 90 are made odd, 99 and 91 (1176 / 98 would be 12).
                  {13, 56, -41, -30, 171, 92, 153, 105},
                  {38, 56, 19, 38, 167, 102, 148, 96}};
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << "point " << p.n);
        const int i = p.n - 1;
        EXPECT_EQ(state.turnedX[i], p.x);
        EXPECT_EQ(state.turnedY[i], p.y);
        EXPECT_EQ(state.turnedZ[i], p.z);
        // Projected coordinates are stored relative to the screen centre, so the centre is added
        // before comparing.
        EXPECT_EQ(state.screenX1[i] + 160, p.sx1);
        EXPECT_EQ(state.screenY1[i] + 100, p.sy1);
        EXPECT_EQ(state.screenX2[i] + 160, p.sx2);
        EXPECT_EQ(state.screenY2[i] + 100, p.sy2);
    }
    // The model itself is never turned.
    EXPECT_EQ(state.modelY[0], 79);
}

TEST_F(SunObjectTest, AnglesAndZoomOfFrameF) {
    // After frame f the angles are 32 - f, 2f and f modulo 256, and the zoom is 20 + f up to 160.
    // For frame 139, 32 - 139 = -107 wraps to 149 and 278 wraps to 22. Frames 140 and 141 show the
    // zoom reaching its limit and staying there.
    const struct {
        int frame;
        uint8_t alpha, beta, gamma;
        int16_t zoom;
    } frames[] = {{1, 31, 2, 1, 21},     {139, 149, 22, 139, 159}, {140, 148, 24, 140, 160},
                  {141, 147, 26, 141, 160}, {300, 244, 88, 44, 160}};
    SunObjectState state{};
    StartSunObject(state);
    // The count carries over from one entry to the next, so the frames in the table must be in
    // ascending order.
    int done = 0;
    for (const auto& f : frames) {
        for (; done < f.frame; ++done) TurnSunObject(state);
        SCOPED_TRACE(::testing::Message() << "frame " << f.frame);
        EXPECT_EQ(state.alpha, f.alpha);
        EXPECT_EQ(state.beta, f.beta);
        EXPECT_EQ(state.gamma, f.gamma);
        EXPECT_EQ(state.zoom, f.zoom);
    }
}

TEST_F(SunObjectTest, TurnDoesNotAccumulateOverFrames) {
    // Frames 256 and 512 have the same angles (32, 0, 0) and zoom 160.
    SunObjectState state{};
    StartSunObject(state);
    for (int f = 0; f < 256; ++f) TurnSunObject(state);
    // A copy by value, taken before the next 256 turns. Each turn has to start from the unturned
    // model: turning the previous integer result again would pile up truncation errors, and the
    // two states would differ although their angles agree.
    SunObjectState at256 = state;
    for (int f = 0; f < 256; ++f) TurnSunObject(state);
    EXPECT_EQ(std::memcmp(at256.turnedX, state.turnedX, sizeof state.turnedX), 0);
    EXPECT_EQ(std::memcmp(at256.turnedY, state.turnedY, sizeof state.turnedY), 0);
    EXPECT_EQ(std::memcmp(at256.screenX2, state.screenX2, sizeof state.screenX2), 0);
    EXPECT_EQ(std::memcmp(at256.screenY1, state.screenY1, sizeof state.screenY1), 0);
}

// --- drift and trails --------------------------------------------------------

TEST_F(SunObjectTest, SampleOffsetOfDriftPhase) {
    // Read an offset as rows of 320 bytes plus a few bytes sideways: 1604 is 5 * 320 + 4, and 12
    // is a purely sideways shift. Phases half a turn apart, such as 13 and 141, give opposite
    // offsets.
    const struct {
        uint8_t phase;
        int16_t offset;
    } phases[] = {{3, 1600}, {6, 1601}, {13, 1604}, {63, 12}, {129, -1600}, {141, -1604}, {192, -12}};
    for (const auto& p : phases) EXPECT_EQ(SunSampleOffset(p.phase), p.offset) << "phase " << int(p.phase);

    int smallest = 0, largest = 0;
    for (int phase = 0; phase < 256; ++phase) {
        smallest = std::min<int>(smallest, SunSampleOffset(static_cast<uint8_t>(phase)));
        largest = std::max<int>(largest, SunSampleOffset(static_cast<uint8_t>(phase)));
    }
    // The trail tests depend on these limits: the last pair, at 63,998, can sample as far as
    // 65,602, which wraps to byte 66.
    EXPECT_EQ(smallest, -1604);
    EXPECT_EQ(largest, 1604);
}

TEST_F(SunObjectTest, DriftAdvancesThreeStepsAndWraps) {
    SunObjectState state{};
    StartSunObject(state);
    DriftSunSample(state);
    EXPECT_EQ(state.driftPhase, 3);
    EXPECT_EQ(state.sampleOffset, 1600);
    // The phase is a byte that wraps at 256. As 3 and 256 share no factor, it takes 256 frames to
    // come back to its starting value.
    for (int f = 1; f < 86; ++f) DriftSunSample(state);
    EXPECT_EQ(state.driftPhase, 2);   // 86 * 3 = 258
    EXPECT_EQ(state.sampleOffset, SunSampleOffset(2));
}

TEST_F(SunObjectTest, TrailPassLosesAndAveragesPerPair) {
    // The pair at 62,400 samples byte 64,004, which the pass reads but never writes.
    const struct {
        // The even byte loses 4 and the odd byte 2, not going below 0; then each is averaged with
        // the one shared sample. For 9, 9 with 1 that is (5 + 1) / 2 = 3 and (7 + 1) / 2 = 4. The
        // sum is kept in 8 bits: 251 + 255 = 506 becomes 250, which halves to 125.
        uint8_t even, odd, sample, evenAfter, oddAfter;
    } pairs[] = {{0, 0, 10, 5, 5},       {3, 1, 0, 0, 0},     {4, 2, 0, 0, 0},  {5, 3, 0, 0, 0},
                 {6, 4, 0, 1, 1},        {32, 32, 32, 30, 31}, {9, 9, 1, 3, 4}, {255, 255, 255, 125, 126}};
    for (const auto& p : pairs) {
        std::memset(SourceBuffer, 0, 65536);
        SourceBuffer[62400] = p.even;
        SourceBuffer[62401] = p.odd;
        SourceBuffer[64004] = p.sample;
        FeedSunTrails(1604);
        SCOPED_TRACE(::testing::Message() << int(p.even) << "," << int(p.odd) << " with " << int(p.sample));
        EXPECT_EQ(SourceBuffer[62400], p.evenAfter);
        EXPECT_EQ(SourceBuffer[62401], p.oddAfter);
        EXPECT_EQ(SourceBuffer[64004], p.sample);
    }
}

TEST_F(SunObjectTest, TrailSampleWrapsBelowZero) {
    // Offset -1,600: the pair at 0 samples byte 63,936 (before its own pair is
    // reached); each later pair 1,600 on samples the new value of the one before.
    std::memset(SourceBuffer, 0, 65536);
    SourceBuffer[63936] = 20;
    FeedSunTrails(-1600);
    // The whole 64 KB is compared, so a stray write shows up too. The trail halves from pair to
    // pair, 20, 10, 5, 2, 1, and vanishes at 6,400, where (0 + 1) >> 1 is 0.
    std::vector<uint8_t> expected(65536, 0);
    expected[0] = expected[1] = 10;
    expected[1600] = expected[1601] = 5;
    expected[3200] = expected[3201] = 2;
    expected[4800] = expected[4801] = 1;
    expected[63936] = 8;   // (20 - 4 + 0) >> 1
    for (int offset = 0; offset < 65536; ++offset)
        ASSERT_EQ(SourceBuffer[offset], expected[offset]) << "byte " << offset;
}

TEST_F(SunObjectTest, TrailSampleWrapsAboveTheTop) {
    // Offset 1,604: the last pair (63,998) samples byte 66, already faded this pass.
    std::memset(SourceBuffer, 0, 65536);
    SourceBuffer[66] = 30;
    FeedSunTrails(1604);
    // The 6 depends on working in place: byte 66 is already down to 13 when the last pair reads
    // it. A pass that sampled an untouched copy would give 30 >> 1 = 15 there.
    std::vector<uint8_t> expected(65536, 0);
    expected[66] = 13;                  // (30 - 4 + 0) >> 1
    expected[63998] = expected[63999] = 6;   // (0 + 13) >> 1
    for (int offset = 0; offset < 65536; ++offset)
        ASSERT_EQ(SourceBuffer[offset], expected[offset]) << "byte " << offset;
}

TEST_F(SunObjectTest, TrailPassReadsEachSampleWhenItsPairIsReached) {
    // Pair by pair, the sample read after the earlier pairs were written: offsets
    // near 0 either way, odd ones, 8 to 16 bytes behind, the show's own (-12 and
    // +-1,604), and ones whose samples cross the top of the buffer or wrap past it,
    // on patterned bytes.
    const auto pairByPair = [](std::vector<uint8_t>& b, int16_t offset) {
        // Only the 64,000 visible bytes are written. The 1,536 bytes above them can be sampled but
        // keep their values.
        for (uint32_t t = 0; t < 64000; t += 2) {
            // The 16-bit cast wraps the address within the buffer. The sample is read once, before
            // either write: with offset 0 it is the pair's own even byte, and the odd byte must
            // still be averaged with that byte's old value.
            const uint8_t s = b[static_cast<uint16_t>(t + static_cast<uint16_t>(offset))];
            b[t] = static_cast<uint8_t>(static_cast<uint8_t>((b[t] < 4 ? 0 : b[t] - 4) + s) >> 1);
            b[t + 1] = static_cast<uint8_t>(static_cast<uint8_t>((b[t + 1] < 2 ? 0 : b[t + 1] - 2) + s) >> 1);
        }
    };
    // 1,537 is the largest positive offset that does not wrap, as 63,998 + 1,537 = 65,535; from
    // 1,599 on, the last pairs sample the start of the buffer. Offsets just below zero sample
    // bytes written moments earlier, which a pass handling several pairs at once could read too
    // soon.
    for (const int16_t offset : {0,  1,  -1, -2,   -6,   -7,   -8,   -9,    -10,   -12,   -13, -14, -16,
                                 -17, -18, -62, -63, -64, -65, 12, 63, 64, 1535, 1536, 1537, 1599,
                                 1604, -1604, -1603, 32767, -32768}) {
        SCOPED_TRACE(::testing::Message() << "offset " << offset);
        std::vector<uint8_t> expected(65536);
        // The generator restarts from the same seed for each offset, so a failure can be repeated.
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        uint32_t pattern = 12345;
        for (uint8_t& byte : expected) {
            pattern = pattern * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(pattern >> 24);
        }
        std::memcpy(SourceBuffer, expected.data(), 65536);
        pairByPair(expected, offset);
        FeedSunTrails(offset);
        int mismatches = 0;
        // Reporting stops after five differences per offset, as one wrong sample can spread
        // through the rest of the pass.
        for (int at = 0; at < 65536 && mismatches < 5; ++at) {
            if (SourceBuffer[at] != expected[at]) {
                ADD_FAILURE() << "byte " << at << ": got " << int(SourceBuffer[at]) << ", expected " << int(expected[at]);
                ++mismatches;
            }
        }
    }
}

// --- triangles and value range -------------------------------------------------

TEST_F(SunObjectTest, FirstFrameShowsCoverCounts) {
    SunObjectState state{};
    std::memset(SourceBuffer, 0, 65536);
    StartSunObject(state);
    TurnSunObject(state);
    DrawSunTriangles(state);
    // Covered 0..5 times: 0, 16, 24, 28, 30, 31.
    std::set<uint8_t> values(SourceBuffer, SourceBuffer + 64000);
    // The values fit each cover averaging the byte with 32: 0, 16, 24, 28, 30, 31. A sixth cover
    // gives (31 + 32) >> 1 = 31 again, so the value settles there.
    for (uint8_t v : values) EXPECT_TRUE(v == 0 || v == 16 || v == 24 || v == 28 || v == 30 || v == 31) << int(v);
    EXPECT_TRUE(values.count(16));
    EXPECT_TRUE(values.count(24));
    EXPECT_EQ(LargestByte(64000, 65536), 0);
}

// Moves every projected point of both objects off the screen except the given ones.
void KeepOnlyPoints(SunObjectState& state, std::initializer_list<int> indices, bool reflection) {
    // One corner off the screen is enough to reject a triangle, so moving x alone to 160 + 200 =
    // 360 leaves just the triangles whose three corners are all put back below.
    for (int i = 0; i < SunPointCount; ++i) {
        state.screenX1[i] = 200;   // 360 on the screen: rejected
        state.screenX2[i] = 200;
    }
    int16_t* xs = reflection ? state.screenX2 : state.screenX1;
    int16_t* ys = reflection ? state.screenY2 : state.screenY1;
    const int16_t corners[3][2] = {{10, 10}, {20, 10}, {15, 20}};
    int corner = 0;
    // The order of the indices decides which corner each point gets, and there are three corners,
    // so at most three indices may be passed.
    for (int i : indices) {
        xs[i] = static_cast<int16_t>(corners[corner][0] - 160);
        ys[i] = static_cast<int16_t>(corners[corner][1] - 100);
        ++corner;
    }
}

TEST_F(SunObjectTest, MeshJoinsPointNWithNPlus31AndNPlus32) {
    // Points 1, 32, 33 form the first triangle, 224, 255, 256 the last; each of
    // these triples appears in no other triangle, and the vertex order decides
    // which corner of the flat top is drawn.
    const struct {
        int n;
        bool reflection;
    } triangles[] = {{1, false}, {1, true}, {224, false}, {224, true}};
    for (const auto& t : triangles) {
        SCOPED_TRACE(::testing::Message() << "n " << t.n << (t.reflection ? " reflection" : ""));
        SunObjectState state{};
        StartSunObject(state);
        TurnSunObject(state);
        // This has to follow TurnSunObject, which writes the projected points and would undo the
        // change. With storage from 0, points n, n + 31 and n + 32 are at n - 1, n + 30 and n +
        // 31.
        KeepOnlyPoints(state, {t.n - 1, t.n + 30, t.n + 31}, t.reflection);
        std::memset(SourceBuffer, 0, 65536);
        DrawSunTriangles(state);
        const std::vector<uint8_t> drawn(SourceBuffer, SourceBuffer + 65536);

        std::memset(SourceBuffer, 0, 65536);
        // The reference is the same triangle drawn directly, with its corners in the order
        // KeepOnlyPoints hands them out.
        ShadeTriangle(10, 10, 20, 10, 15, 20);
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), SourceBuffer));
    }
}

// The bound holds from step to step: a byte of 32 with a sample of 32 fades to (28 + 32) / 2 = 30
// or (30 + 32) / 2 = 31, and averaging with 32 cannot pass 32. It matters because the scene loads
// only colours 0 to 63. The 512 frames take the drift phase through its 256 values twice.
TEST_F(SunObjectTest, NoByteExceeds32OverTwoDriftCycles) {
    SunObjectState state{};
    std::memset(SourceBuffer, 0, 65536);
    StartSunObject(state);
    for (int f = 1; f <= 512; ++f) {
        TurnSunObject(state);
        DrawSunTriangles(state);
        ASSERT_LE(LargestByte(0, 65536), 32) << "after the triangles of frame " << f;
        DriftSunSample(state);
        FeedSunTrails(state.sampleOffset);
        ASSERT_LE(LargestByte(0, 65536), 32) << "after the trails of frame " << f;
    }
    // A buffer that stayed black would pass the upper bound too, so something must have been
    // drawn.
    EXPECT_GT(LargestByte(0, 64000), 0);
}

// --- the scene loop ------------------------------------------------------------

TEST_F(SunObjectTest, RunsToItsCueWithSunColoursAndBoundedTrails) {
    // Dirty state left by earlier scenes: every byte, the DAC and the tables.
    std::memset(Screen, 0xAA, 65536);
    std::memset(SourceBuffer, 0xAA, 65536);
    // A byte beyond the visible 64,000 that the trail pass can still sample. If the scene cleared
    // only the visible part, this value would bleed into the picture and break the limit of 32.
    SourceBuffer[65535] = 0xFF;
    for (int k = 0; k < 768; ++k) DacTable[k] = static_cast<uint8_t>(k % 61);
    const std::vector<uint8_t> dacBefore(DacTable, DacTable + 768);
    // Replaces the tables SetUp built, so the scene has to build its own; the two table checks
    // after the run confirm it.
    BuildSineTables();

    constexpr int CueQuery = 300;
    int boundViolations = 0;
    Script = [&](int query, PlayerInfoRecord& info) {
        // Called at the end test, after each frame's trail pass.
        if (LargestByte(0, 65536) > 32) ++boundViolations;
        info.position = query < CueQuery ? 19 : 20;
        info.row = 0;
    };
    int refreshes = 0;
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh&) {
        // Sampled inside the frame's retrace wait: trails with the triangles on top.
        ++refreshes;
        if (LargestByte(0, 65536) > 32) ++boundViolations;
    });

    RunSunObject(20, 0);

    EXPECT_EQ(Queries, CueQuery);
    EXPECT_GE(refreshes, CueQuery - 1);
    EXPECT_EQ(boundViolations, 0);
    EXPECT_EQ(std::memcmp(WorkPalette, SunPalette, 768), 0);
    // 192 bytes are 64 colours of three components. The scene fills all of WorkPalette but sends
    // only this part to the DAC, leaving the other colours as they were.
    EXPECT_EQ(std::memcmp(DacTable, SunPalette, 192), 0) << "colours 0..63";
    EXPECT_TRUE(std::equal(DacTable + 192, DacTable + 768, dacBefore.begin() + 192)) << "colours 64..255";
    EXPECT_EQ(SinTable[64], 127);
    EXPECT_EQ(CosTable[128], -127);
    // The screen clear is 64,000 bytes; the hidden part keeps what it held.
    for (int offset = 64000; offset < 65536; ++offset) ASSERT_EQ(Screen[offset], 0xAA) << offset;

    // The loop does exactly the stepped frames, in order.
    std::vector<uint8_t> screen(Screen, Screen + 64000), source(SourceBuffer, SourceBuffer + 65536);
    SunObjectState state{};
    // StepFrames draws into the same global Screen and SourceBuffer, which is why the scene's
    // results were copied first. One query per frame makes the query count the number of frames to
    // step.
    StepFrames(state, CueQuery);
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), Screen)) << "last frame shown";
    EXPECT_TRUE(std::equal(source.begin(), source.end(), SourceBuffer)) << "trails after it";
}

TEST_F(SunObjectTest, EscapeEndsTheSceneAfterTheFrameIsShown) {
    std::memset(Screen, 0, 65536);
    HeadlessSetScanCode(1);
    EXPECT_NO_THROW(RunSunObject(20, 0));
    EXPECT_EQ(Queries, 1);

    std::vector<uint8_t> screen(Screen, Screen + 64000), source(SourceBuffer, SourceBuffer + 65536);
    EXPECT_GT(*std::max_element(screen.begin(), screen.end()), 0) << "frame 1 was shown";
    SunObjectState state{};
    StepFrames(state, 1);
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), Screen));
    EXPECT_TRUE(std::equal(source.begin(), source.end(), SourceBuffer)) << "and faded";
}

TEST_F(SunObjectTest, OnlyTheEscapePressEndsTheScene) {
    // Code 1 set during query 5 ends the scene at that same query, so the key is tested after the
    // music query within a frame. The release code 129 and the other key, 28, are ignored, and the
    // scene runs on until query 8 reports position 20.
    const struct {
        uint8_t code;
        int atQuery;
        int expectedQueries;
    } keys[] = {{1, 5, 5}, {129, 2, 8}, {28, 3, 8}};
    for (const auto& key : keys) {
        SCOPED_TRACE(::testing::Message() << "scan code " << int(key.code));
        HeadlessReset();
        Queries = 0;
        Script = [&](int query, PlayerInfoRecord& info) {
            if (query == key.atQuery) HeadlessSetScanCode(key.code);
            info.position = query < 8 ? 0 : 20;
            info.row = 0;
        };
        EXPECT_NO_THROW(RunSunObject(20, 0));
        EXPECT_EQ(Queries, key.expectedQueries);
    }
}

TEST_F(SunObjectTest, CueNeedsPositionAndRowInTheSameQuery) {
    // Position and row are each compared with "at least", not as one combined time: (25, 3) is
    // later than (24, 10) but does not end the scene, because row 3 is below 10. With an end row
    // of 0, (35, 0) does end it, so a position that was skipped over is not missed.
    const struct {
        uint16_t endPosition, endRow, position, row;
        bool ends;
    } cues[] = {{24, 10, 25, 3, false}, {24, 10, 24, 10, true}, {24, 10, 23, 63, false},
                {20, 0, 20, 0, true},   {20, 0, 19, 63, false}, {20, 0, 35, 0, true}};
    for (const auto& cue : cues) {
        SCOPED_TRACE(::testing::Message() << "cue (" << cue.endPosition << "," << cue.endRow << ") at ("
                                          << cue.position << "," << cue.row << ")");
        HeadlessReset();
        Queries = 0;
        Script = [&](int query, PlayerInfoRecord& info) {
            // From the second query on, the script reports values that meet each cue in the table,
            // so a case that must not end at once stops at query 2 instead of running forever.
            info.position = query == 1 ? cue.position : 0xFFFF;
            info.row = query == 1 ? cue.row : 63;
        };
        RunSunObject(cue.endPosition, cue.endRow);
        EXPECT_EQ(Queries, cue.ends ? 1 : 2);
    }
}

}  // namespace

// --- its colours -----------------------------------------------------------------

// HSV saturation of a palette entry: 0 for a grey or white, 1 for a pure hue.
double Saturation(const uint8_t* palette, int index) {
    const uint8_t* c = palette + 3 * index;
    const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
    return high == 0 ? 0 : static_cast<double>(high - low) / high;
}

// The overlapping triangles pile up in the top entries of the ramp (entries 29..31
// alone hold a third of the object's pixels): only the fixed top entry may be
// pale, so the object glows yellow around a small cream core instead of showing
// a flat cream disc. Counted over the frames of the longer run.
TEST_F(SunObjectTest, OnlyTheObjectsHottestCoreIsPale) {
    SunObjectState state{};
    std::memset(SourceBuffer, 0, 65536);
    BuildSunTables();
    StartSunObject(state);
    double lit = 0, pale = 0;
    for (int f = 1; f <= 690; ++f) {
        TurnSunObject(state);
        DrawSunTriangles(state);
        DriftSunSample(state);
        CopySunFrameToScreen();
        FeedSunTrails(state.sampleOffset);
        for (int i = 0; i < 64000; ++i) {
            if (Screen[i] == 0) continue;
            lit += 1;
            pale += Saturation(SunPalette, Screen[i]) < 0.4;
        }
    }
    ASSERT_GT(lit, 0);
    EXPECT_LE(pale / lit, 0.18) << 100 * pale / lit << " % of the object's pixels are pale";
}
