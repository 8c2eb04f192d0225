// Translucent triangle fill: spans row by row, vertex order, rejection, pixel operation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/triangle.h"
#include "video/frame.h"

namespace {

// One covered stretch of a screen row. Both ends are inclusive, so a single pixel has first equal
// to last, and row r, column x is byte 320 * r + x.
struct Span {
    int row, first, last;
};

// One call of ShadeTriangle with the coverage it must produce. The vertices go in exactly as
// listed, because their order matters: the first two cases hold the same three points and yield
// different spans. Where two vertices share the top row, that row shows one pixel and the full
// width first appears on the row below, as in {10, 10, 10} followed by {11, 10, 20}.
struct TriangleCase {
    const char* name;
    int16_t x1, y1, x2, y2, x3, y3;
    std::vector<Span> rows;   // every covered row, top to bottom
};

// Spans worked out by hand from the edge accumulators.
const TriangleCase TriangleCases[] = {
    {"flat top, first vertex left", 10, 10, 20, 10, 15, 20,
     {{10, 10, 10}, {11, 10, 20}, {12, 11, 20}, {13, 11, 19}, {14, 12, 19}, {15, 12, 18},
      {16, 13, 18}, {17, 13, 17}, {18, 14, 17}, {19, 14, 16}, {20, 15, 16}}},
    {"flat top, first vertex right", 20, 10, 10, 10, 15, 20,
     {{10, 20, 20}, {11, 10, 20}, {12, 10, 19}, {13, 11, 19}, {14, 11, 18}, {15, 12, 18},
      {16, 12, 17}, {17, 13, 17}, {18, 13, 16}, {19, 14, 16}, {20, 14, 15}}},
    {"bottom vertex given first sorts to (20,10) (10,10) (15,20)", 15, 20, 10, 10, 20, 10,
     {{10, 20, 20}, {11, 10, 20}, {12, 10, 19}, {13, 11, 19}, {14, 11, 18}, {15, 12, 18},
      {16, 12, 17}, {17, 13, 17}, {18, 13, 16}, {19, 14, 16}, {20, 14, 15}}},
    {"third vertex ties with the first and comes first", 30, 40, 10, 44, 20, 40,
     {{40, 20, 20}, {41, 18, 30}, {42, 15, 25}, {43, 13, 20}, {44, 10, 15}}},
    {"bottom one row below the middle adds no row", 0, 0, 10, 5, 5, 6,
     {{0, 0, 0}, {1, 0, 2}, {2, 1, 4}, {3, 2, 6}, {4, 3, 8}, {5, 4, 10}}},
    {"top and bottom part", 100, 100, 90, 104, 110, 108,
     {{100, 100, 100}, {101, 98, 101}, {102, 95, 102}, {103, 93, 103}, {104, 90, 105},
      {105, 90, 106}, {106, 95, 107}, {107, 100, 108}, {108, 105, 110}}},
    {"flat bottom, third vertex sorts before the second", 10, 10, 20, 15, 5, 15,
     {{10, 10, 10}, {11, 9, 12}, {12, 8, 14}, {13, 7, 16}, {14, 6, 18}, {15, 5, 20}}},
    {"all on one row: the third vertex alone", 7, 50, 3, 50, 9, 50, {{50, 9, 9}}},
    {"one point", 5, 5, 5, 5, 5, 5, {{5, 5, 5}}},
    {"bottom right corner reaches byte 63,999", 319, 199, 317, 197, 319, 197,
     {{197, 319, 319}, {198, 317, 319}, {199, 318, 319}}},
    {"spans of 32, 22 and 12 pixels", 0, 0, 31, 0, 0, 3, {{0, 0, 0}, {1, 0, 31}, {2, 0, 21}, {3, 0, 11}}},
    {"spans the whole screen wide", 0, 0, 319, 0, 0, 2, {{0, 0, 0}, {1, 0, 319}, {2, 0, 160}}},
};

// The exact compare also catches a pixel shaded twice in one call, since a second pass would turn
// 20 into (20 + 32) >> 1 = 26.
constexpr uint8_t Background = 8;     // covered once it becomes (8 + 32) >> 1 = 20
constexpr uint8_t CoveredOnce = 20;

class TriangleTest : public ::testing::Test {
protected:
    // The buffers are obtained once for the whole suite, while SetUp repaints SourceBuffer before
    // every test so that no shading carries over from one to the next.
    static void SetUpTestSuite() { ObtainWorkBuffers(); }
    void SetUp() override { std::memset(SourceBuffer, Background, 65536); }
};

TEST_F(TriangleTest, CoversExactlyTheExpectedSpans) {
    for (const TriangleCase& c : TriangleCases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per case, so each case has to wipe the previous
        // triangle itself.
        std::memset(SourceBuffer, Background, 65536);
        std::vector<uint8_t> expected(65536, Background);
        for (const Span& span : c.rows)
            for (int x = span.first; x <= span.last; ++x) expected[320 * span.row + x] = CoveredOnce;

        ShadeTriangle(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);

        int mismatches = 0;
        // The scan covers all 65536 bytes, so writes past the 64000 visible ones are caught too.
        // It stops after five mismatches to keep a badly wrong triangle from flooding the log.
        for (int offset = 0; offset < 65536 && mismatches < 5; ++offset) {
            if (SourceBuffer[offset] != expected[offset]) {
                ADD_FAILURE() << "row " << offset / 320 << " column " << offset % 320 << ": got "
                              << int(SourceBuffer[offset]) << ", expected " << int(expected[offset]);
                ++mismatches;
            }
        }
    }
}

TEST_F(TriangleTest, VertexOffScreenDrawsNothing) {
    // An on-screen triangle with one coordinate pushed just off the screen, in each slot.
    const int16_t base[6] = {10, 10, 20, 10, 15, 20};
    // Even slots are x and odd slots are y. The values 320, 200 and -1 are the nearest ones
    // outside the ranges 0..319 and 0..199, so a bound that is off by one in either direction
    // shows up.
    const struct {
        int slot;
        int16_t value;
    } offScreen[] = {{0, 320}, {0, -1}, {1, 200}, {1, -1}, {2, 320}, {2, -1},
                     {3, 200}, {3, -1}, {4, 320}, {4, -1}, {5, 200}, {5, -1}};
    for (const auto& change : offScreen) {
        int16_t v[6];
        std::memcpy(v, base, sizeof v);
        v[change.slot] = change.value;
        SCOPED_TRACE(::testing::Message() << "slot " << change.slot << " = " << change.value);
        ShadeTriangle(v[0], v[1], v[2], v[3], v[4], v[5]);
        // The buffer is not repainted between changes. That works because FAIL returns from the
        // test at the first altered byte, so each later call still starts from plain background.
        for (int offset = 0; offset < 65536; ++offset)
            if (SourceBuffer[offset] != Background) FAIL() << "byte " << offset << " changed";
    }
}

TEST_F(TriangleTest, EdgeOfScreenIsStillDrawn) {
    ShadeTriangle(0, 0, 319, 0, 0, 199);
    EXPECT_EQ(SourceBuffer[0], CoveredOnce);
    EXPECT_EQ(SourceBuffer[320 * 199], CoveredOnce);
    EXPECT_EQ(SourceBuffer[320 + 319], CoveredOnce);   // row 1 spans 0..319
}

// Equal vertices cover exactly one pixel, which isolates the byte arithmetic (v + 32) >> 1. The
// sum is kept to 8 bits before the shift: 224 + 32 wraps to 0 and gives 0, and 255 + 32 wraps to
// 31 and gives 15.
TEST_F(TriangleTest, PixelOperationOnOneCoveredByte) {
    const struct {
        uint8_t before, after;
    } cases[] = {{0, 16}, {16, 24}, {31, 31}, {32, 32}, {200, 116}, {224, 0}, {255, 15}};
    for (const auto& c : cases) {
        SourceBuffer[320 * 5 + 5] = c.before;
        ShadeTriangle(5, 5, 5, 5, 5, 5);
        EXPECT_EQ(SourceBuffer[320 * 5 + 5], c.after) << "from " << int(c.before);
    }
}

TEST_F(TriangleTest, RepeatedCoveringOfBlackSettlesAt31) {
    SourceBuffer[320 * 5 + 5] = 0;
    // Each pass halves the distance to 32, but the shift rounds down: 30 becomes 62 >> 1 = 31, and
    // 31 becomes 63 >> 1 = 31 again, so 32 is never reached from below.
    const uint8_t sequence[] = {16, 24, 28, 30, 31, 31, 31};
    for (uint8_t expected : sequence) {
        ShadeTriangle(5, 5, 5, 5, 5, 5);
        EXPECT_EQ(SourceBuffer[320 * 5 + 5], expected);
    }
}

}  // namespace
