// Graphics and text mode on the page, and the newest sampled refresh for its canvas.
#include "platform/web/presentation.h"

#include <emscripten.h>

#include <cstring>

#include "platform/display_platform.h"
#include "platform/web/page_bridge.h"
#include "video/display.h"

namespace {

constexpr int Width = RefreshWidth, Height = RefreshLines;

Refresh Newest;
Refresh Sampling;
bool NewestTaken = true;
uint32_t Rgb[Width * Height];
uint32_t Rgba[Width * Height];

}  // namespace

// A refresh that shows what the one before showed is not presented again: the page
// then leaves its canvas as it is.
void SampleNewestRefresh(uint64_t number, uint64_t lateNs) {
    SampleRefresh(Sampling);
    const bool changed = std::memcmp(&Sampling, &Newest, sizeof Newest) != 0;
    if (changed) {
        std::memcpy(&Newest, &Sampling, sizeof Newest);
        NewestTaken = false;
    }
    WebRefreshSampled(static_cast<double>(number), static_cast<double>(lateNs) / 1e6, changed ? 1 : 0);
}

// 0x00RRGGBB to the canvas's bytes R, G, B, 255 (a little-endian 0xFFBBGGRR).
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebTakeNewestPicture() {
    if (NewestTaken) return nullptr;
    NewestTaken = true;
    RefreshToRgb(Newest, Rgb);
    for (int i = 0; i < Width * Height; ++i) {
        const uint32_t p = Rgb[i];
        Rgba[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
    return reinterpret_cast<const uint8_t*>(Rgba);
}

void PlatformGraphicsMode() { WebGraphicsMode(1); }

void PlatformTextMode() { WebGraphicsMode(0); }
