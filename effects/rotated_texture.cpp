// The turning sun emblem: a 128x128 texture sampled along a turned grid, walked
// with 16-bit fixed-point accumulators (7 fractional bits) whose carries decide
// which texel each pixel shows.
#include "effects/rotated_texture.h"

#include "state/layout.h"
#include "video/frame.h"
#include "video/sine_tables.h"

namespace {

constexpr int Side = 128;               // output and texture side
constexpr uint16_t TexelMask = 16383;   // texture index modulo 16,384
constexpr uint16_t QuarterTurn = 64;    // table entries
constexpr uint16_t HalfTurn = 128;

// Integer part of a 7-fraction-bit value: x >> 7, x taken as signed 16-bit.
int16_t WholePart(uint16_t x) { return static_cast<int16_t>(static_cast<int16_t>(x) >> 7); }

// The half bit of a 7-fraction-bit value: bit 6 of x.
uint16_t HalfBit(uint16_t x) { return (x >> 6) & 1; }

// Column steps across the output from the table pair (from, to): acc starts at 0
// with the borrow of to - from (to < from, unsigned) as the carry; step n:
// acc := acc + (to - from) + carry mod 65,536, steps[n] := acc >> 7, carry := bit 6 of acc.
// Returns the carry left by the last step.
uint16_t BuildColumnSteps(int16_t from, int16_t to, int16_t steps[Side]) {
    const uint16_t from16 = static_cast<uint16_t>(from);
    const uint16_t to16 = static_cast<uint16_t>(to);
    const uint16_t difference = static_cast<uint16_t>(to16 - from16);
    uint16_t carry = to16 < from16 ? 1 : 0;
    uint16_t acc = 0;
    for (int n = 0; n < Side; ++n) {
        acc = static_cast<uint16_t>(acc + difference + carry);
        steps[n] = WholePart(acc);
        carry = HalfBit(acc);
    }
    return carry;
}

}  // namespace

void DrawRotatedTexture(uint16_t angle, uint16_t destOffset) {
    // Callers keep angle within 0..510; the mask only keeps any other angle inside the table.
    const uint16_t e = static_cast<uint16_t>((angle / 2) & 255);
    const int16_t s0 = SinTable[e];
    const int16_t s1 = SinTable[(e + QuarterTurn) & 255];
    const int16_t s2 = SinTable[(e + HalfTurn) & 255];
    const int16_t c0 = CosTable[e];
    const int16_t c1 = CosTable[(e + QuarterTurn) & 255];
    const int16_t c2 = CosTable[(e + HalfTurn) & 255];

    int16_t stepV[Side];
    int16_t stepU[Side];
    BuildColumnSteps(c0, c1, stepV);                           // its last carry goes nowhere
    uint16_t carryIn = BuildColumnSteps(s0, s1, stepU);        // carries into the first row step

    const uint16_t rowStepU = static_cast<uint16_t>(s2 - s1);
    const uint16_t rowStepV = static_cast<uint16_t>(c2 - c1);
    uint16_t accU = 1;
    uint16_t accV = 1;
    const uint8_t* texture = SourceBuffer;
    uint8_t* picture = BackBuffer;

    for (int r = 0; r < Side; ++r) {
        // accU steps first; its carry out feeds the accV step.
        const uint32_t sumU = uint32_t{accU} + rowStepU + carryIn;
        accU = static_cast<uint16_t>(sumU);
        const uint16_t carryOut = static_cast<uint16_t>(sumU >> 16);
        accV = static_cast<uint16_t>(accV + rowStepV + carryOut);
        carryIn = 1;

        // Only the row's column start is rounded by its half bit.
        const int rowU = WholePart(accU) + s0 + HalfBit(accU);
        const int rowV = WholePart(accV) + c0;

        const uint16_t rowDest = static_cast<uint16_t>(destOffset + RowBytes * r);
        for (int n = 0; n < Side; ++n) {
            const uint16_t index = static_cast<uint16_t>((stepU[n] + rowU + Side * (stepV[n] + rowV)) & TexelMask);
            const uint8_t texel = texture[index];
            if (texel != 0) picture[static_cast<uint16_t>(rowDest + n)] = texel;
        }
    }
}
