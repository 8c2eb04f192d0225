// The two work buffers, the retrace wait and the copy and fill primitives.
#include "video/frame.h"

#include <cstring>

#include "video/display.h"

uint8_t* SourceBuffer = nullptr;
uint8_t* BackBuffer = nullptr;

namespace {
// Each buffer is a full 65,536 bytes so that every 16-bit offset is inside it.
uint8_t SourceStorage[65536];
uint8_t BackStorage[65536];
}  // namespace

void ObtainWorkBuffers() {
    // Their contents are undefined to the show; zero makes every run alike.
    std::memset(SourceStorage, 0, sizeof SourceStorage);
    std::memset(BackStorage, 0, sizeof BackStorage);
    SourceBuffer = SourceStorage;
    BackBuffer = BackStorage;
}

void WaitRetrace() {
    while (!InRetrace()) {
    }
    while (InRetrace()) {
    }
}

void CopyToScreen(uint16_t from, uint16_t to) {
    const uint16_t n = static_cast<uint16_t>(to - from);
    const uint32_t bytes = (n / 4u + 1u) * 4u;
    for (uint32_t k = 0; k < bytes; ++k) {
        const uint16_t offset = static_cast<uint16_t>(from + k);
        Screen[offset] = BackBuffer[offset];
    }
}

void FillBytes(uint8_t* buffer, uint16_t dest, uint16_t count, uint8_t value) {
    const uint32_t bytes = (count / 2u + 1u) * 2u;
    for (uint32_t k = 0; k < bytes; ++k) buffer[static_cast<uint16_t>(dest + k)] = value;
}
