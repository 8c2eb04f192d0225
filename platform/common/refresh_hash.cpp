// FNV-1a, 64-bit: simple, and the same bytes give the same number everywhere.
#include "platform/common/refresh_hash.h"

#include <cstdio>

namespace {

// Refreshes and presented pictures are hashed by chaining Mix, each call going on from the last
// result, so the order of the parts matters.
constexpr uint64_t FnvOffset = 0xcbf29ce484222325u;
constexpr uint64_t FnvPrime = 0x100000001b3u;

uint64_t Mix(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * FnvPrime;
    return hash;
}

}  // namespace

uint64_t RefreshHash(const Refresh& refresh) {
    uint64_t hash = Mix(FnvOffset, refresh.screen, sizeof refresh.screen);
    hash = Mix(hash, refresh.dac, sizeof refresh.dac);
    return Mix(hash, &refresh.maxScanLine, 1);
}

uint64_t PictureHash(const uint32_t* rgb) {
    uint64_t hash = FnvOffset;
    for (int i = 0; i < RefreshPixels; ++i) {
        // Split by shifts into red, green and blue, so neither the machine's byte order nor the
        // unused top byte affects the hash.
        const uint8_t bytes[3] = {static_cast<uint8_t>(rgb[i] >> 16), static_cast<uint8_t>(rgb[i] >> 8),
                                  static_cast<uint8_t>(rgb[i])};
        hash = Mix(hash, bytes, 3);
    }
    return hash;
}

std::string RefreshHashText(uint64_t hash) {
    // Sixteen zero-padded digits and the terminator: a hash of 1 gives 0000000000000001.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
