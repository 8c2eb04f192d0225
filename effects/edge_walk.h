// An edge of a triangle stepped row by row without dividing on each row.
#pragma once
#include <cstdint>

// Gives (k * delta) div rows, truncated toward zero, for k = 0, 1, 2, ... in turn,
// and 0 throughout when rows is 0. The division is a multiply by ceil(2^32 / rows)
// and a shift, exact while k * |delta| < 65,536 and rows < 65,536 (an on-screen edge
// has at most 199 * 319), and it leaves no data-dependent branch in the row loop.
struct EdgeWalk {
    uint32_t numerator = 0;   // k * |delta|
    uint32_t magnitude;
    uint64_t reciprocal;
    uint32_t sign;            // 0 or all ones: negates the quotient when delta < 0

    EdgeWalk(int32_t delta, int32_t rows)
        : magnitude(static_cast<uint32_t>(delta < 0 ? -delta : delta)),
          reciprocal(rows == 0 ? 0 : ((uint64_t{1} << 32) + static_cast<uint64_t>(rows) - 1) / static_cast<uint64_t>(rows)),
          sign(delta < 0 ? ~0u : 0u) {}
    // The current k's (k * delta) div rows.
    int32_t Offset() const {
        const auto quotient = static_cast<uint32_t>((numerator * reciprocal) >> 32);
        return static_cast<int32_t>((quotient ^ sign) - sign);
    }
    // On to k + 1.
    void Step() { numerator += magnitude; }
};
