// FNV-1a, 64-bit: simple, and the same bytes give the same number everywhere.
#include "platform/common/refresh_hash.h"

#include <cstdio>

namespace {

// Chains one hash through the screen, the DAC table and the scan-line value, each Mix call
// continuing from the previous result, so their order is part of the number.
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

std::string RefreshHashText(uint64_t hash) {
    // Sixteen digits and the terminating zero; small hashes get leading zeros.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
