// The trail pass of the rotating sun object, in place over SourceBuffer: pair by
// pair in effect, in blocks of many bytes where that gives the same bytes.
#include <algorithm>
#include <bit>
#include <cstring>

#include "effects/sun_object.h"
#include "video/frame.h"

namespace {

// One pair of the trail pass: t and t + 1 lose 4 and 2 (not below 0), then each
// averages with the sample byte s, (a + s) mod 256 halved.
void FeedTrailPair(uint8_t* buffer, uint32_t t, uint8_t s) {
    const uint8_t even = buffer[t], odd = buffer[t + 1];
    const uint8_t p = even < 4 ? 0 : static_cast<uint8_t>(even - 4);
    const uint8_t q = odd < 2 ? 0 : static_cast<uint8_t>(odd - 2);
    buffer[t] = static_cast<uint8_t>(static_cast<uint8_t>(p + s) >> 1);
    buffer[t + 1] = static_cast<uint8_t>(static_cast<uint8_t>(q + s) >> 1);
}

// The pairs from t to t + Bytes - 1 at once, their samples from base, base + 2, ...
// read first. The same as pair by pair when every sample lies either at or after t
// (not yet written by this pass) or before t (already written), none past 65,535.
// The byte after the last sample is read with them (not used), so it must exist too.
// Plain loops over local copies, so that the compiler can vectorise them.
template <uint32_t Bytes>
bool FeedTrailBlock(uint8_t* buffer, uint32_t t, uint32_t base) {
    static_assert(std::endian::native == std::endian::little, "a sample is the low byte of its pair");
    constexpr uint32_t Pairs = Bytes / 2;
    const uint32_t lastSample = base + Bytes - 2;
    if (base + Bytes > 65536 || (base < t && lastSample >= t)) return false;

    // Each pair's sample is the first byte of a pair of bytes from base: copied to both.
    uint16_t samplePairs[Pairs];
    std::memcpy(samplePairs, buffer + base, Bytes);
    uint16_t doubled[Pairs];
    for (uint32_t j = 0; j < Pairs; ++j) doubled[j] = static_cast<uint16_t>((samplePairs[j] & 0x00FFu) * 0x0101u);
    uint8_t sample[Bytes];
    std::memcpy(sample, doubled, Bytes);

    uint8_t pixels[Bytes];
    std::memcpy(pixels, buffer + t, Bytes);
    for (uint32_t i = 0; i < Bytes; ++i) {
        const uint8_t loss = (i & 1u) ? 2 : 4;
        const uint8_t faded = static_cast<uint8_t>(pixels[i] - std::min(pixels[i], loss));
        pixels[i] = static_cast<uint8_t>(static_cast<uint8_t>(faded + sample[i]) >> 1);
    }
    std::memcpy(buffer + t, pixels, Bytes);
    return true;
}

// Pairs close behind their samples: an even distance of 8 to 16 bytes back, so that
// each pair's sample was written by the pass a row of `distance` bytes earlier. The
// rows are worked 16 bytes at a time in two 64-bit words (eight bytes side by side),
// the previous row's new bytes carried in the words rather than read back, and each
// row's old bytes read before the row before it is stored. The bytes of a row past
// `distance` are stored back unchanged (they are the next row's, not yet reached).
struct Row {
    uint64_t low, high;
};

Row LoadRow(const uint8_t* p) {
    Row row;
    std::memcpy(&row.low, p, 8);
    std::memcpy(&row.high, p + 8, 8);
    return row;
}

void StoreRow(uint8_t* p, const Row& row) {
    std::memcpy(p, &row.low, 8);
    std::memcpy(p + 8, &row.high, 8);
}

// Eight bytes of the pass side by side: the pixels lose 4 (even bytes) and 2 (odd
// bytes), not below 0, and average with the even byte of the same pair of samples.
uint64_t FeedEightBytes(uint64_t pixels, uint64_t samples) {
    constexpr uint64_t High = 0x8080808080808080u, Low7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr uint64_t EvenBytes = 0x00FF00FF00FF00FFu, Loss = 0x0204020402040204u;
    const uint64_t even = samples & EvenBytes;
    const uint64_t s = even | (even << 8);
    // Each byte with its top bit set less its loss: no byte borrows from the next.
    const uint64_t lessLoss = (pixels | High) - Loss;
    const uint64_t atLeastLoss = ((pixels | lessLoss) & High) >> 7;   // 1 where pixel >= loss
    const uint64_t faded = (lessLoss ^ (High & ~pixels)) & (atLeastLoss * 0xFF);
    // Bytewise (faded + s) mod 256, then each byte halved.
    const uint64_t sum = ((faded & Low7) + (s & Low7)) ^ ((faded ^ s) & High);
    return (sum >> 1) & Low7;
}

void FeedTrailsCloseBehind(uint8_t* buffer, uint32_t distance) {
    // The first row samples the top of the buffer, not yet reached: pair by pair.
    for (uint32_t t = 0; t < distance; t += 2) FeedTrailPair(buffer, t, buffer[(65536 - distance + t) & 0xFFFFu]);
    const uint64_t keepHigh = distance == 16 ? ~uint64_t{0} : (uint64_t{1} << (8 * (distance - 8))) - 1;
    Row previous = LoadRow(buffer);
    Row pixels = LoadRow(buffer + distance);
    uint32_t t = distance;
    for (; t + distance <= 64000; t += distance) {
        const Row next = LoadRow(buffer + t + distance);
        const Row fed{FeedEightBytes(pixels.low, previous.low),
                      (FeedEightBytes(pixels.high, previous.high) & keepHigh) | (pixels.high & ~keepHigh)};
        StoreRow(buffer + t, fed);
        previous = fed;
        pixels = next;
    }
    for (; t < 64000; t += 2) FeedTrailPair(buffer, t, buffer[t - distance]);
}

}  // namespace

void FeedSunTrails(int16_t sampleOffset) {
    // Each pair reads its sample when it is reached, after earlier pairs of this pass
    // have been written; blocks of pairs keep that order where it makes no difference.
    uint8_t* const buffer = SourceBuffer;
    if (sampleOffset <= -8 && sampleOffset >= -16 && sampleOffset % 2 == 0) {
        FeedTrailsCloseBehind(buffer, static_cast<uint32_t>(-sampleOffset));
        return;
    }
    const uint16_t shift = static_cast<uint16_t>(sampleOffset);
    constexpr uint32_t Wide = 64;
    for (uint32_t block = 0; block < 64000; block += Wide) {
        if (FeedTrailBlock<Wide>(buffer, block, static_cast<uint16_t>(block + shift))) continue;
        for (uint32_t t = block; t < block + Wide; t += 2)
            FeedTrailPair(buffer, t, buffer[static_cast<uint16_t>(t + shift)]);
    }
}
