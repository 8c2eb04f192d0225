// One frame of the low-resolution finale: retrace wait, then the frame blended
// horizontally with its left neighbour and vertically with the row above.
#include "effects/finale_frame.h"

#include "state/layout.h"
#include "video/display.h"
#include "video/frame.h"

namespace {

constexpr int FrameRows = 128;
constexpr int BytesPerFrameRow = 32;
constexpr uint16_t FirstColumn = 32;

// (a + b) mod 256, halved.
uint8_t Blend(uint8_t a, uint8_t b) { return static_cast<uint8_t>(static_cast<uint8_t>(a + b) >> 1); }

}  // namespace

void BlendFinaleFrame(uint16_t frameOffset) {
    uint16_t source = frameOffset;
    for (int r = 0; r < FrameRows; ++r) {
        uint16_t o = static_cast<uint16_t>(FirstColumn + RowBytes * r);
        uint8_t prev = 0;
        for (int b = 0; b < BytesPerFrameRow; ++b) {
            const uint8_t pixels = SourceBuffer[source];
            source = static_cast<uint16_t>(source + 1);
            for (int shift = 0; shift < 8; shift += 2) {
                const uint8_t v = static_cast<uint8_t>(16 * ((pixels >> shift) & 3));
                // First byte of the pair above; above row 0 it is the hidden, never-written memory.
                const uint8_t above = Screen[static_cast<uint16_t>(o - RowBytes)];
                const uint8_t c = Blend(v, above);
                const uint8_t m = Blend(prev, c);
                Screen[o] = m;
                Screen[static_cast<uint16_t>(o + 1)] = c;
                prev = c;
                o = static_cast<uint16_t>(o + 2);
            }
        }
    }
}

void DrawFinaleFrame(uint16_t frameOffset) {
    // The retrace wait, done here as its own two loops: on to the end of a sync pulse.
    while (!InRetrace()) {
    }
    while (InRetrace()) {
    }
    BlendFinaleFrame(frameOffset);
}
