// Graphics and text mode on the page, and the newest sampled refresh for its canvas.
#include "platform/web/presentation.h"

#include <emscripten.h>

#include "platform/common/refresh_hand_over.h"
#include "platform/display_platform.h"
#include "platform/web/page_bridge.h"
#include "state/refresh_clock.h"
#include "video/display.h"

namespace {

constexpr int Width = RefreshWidth, Height = RefreshLines;

RefreshHandOver HandOver;  // one thread here: the compare in place and the newest slot
uint32_t Rgb[Width * Height];
uint32_t Rgba[Width * Height];

}  // namespace

// A refresh that shows what the one before showed is not presented again: the page
// then leaves its canvas as it is. Pulse 0 samples only the blank display before
// refresh 0, which the page hears of as refresh -1.
void SampleNewestRefresh(uint64_t pulse, uint64_t lateNs) {
    const bool changed = HandOver.HandOverDisplay();
    const double number = pulse == 0 ? -1.0 : static_cast<double>(RefreshOfPulse(pulse));
    WebRefreshSampled(number, static_cast<double>(lateNs) / 1e6, changed ? 1 : 0);
}

bool NewestRefreshShowsDisplay() { return HandOver.DisplayHandedOver(); }

// 0x00RRGGBB to the canvas's bytes R, G, B, 255 (a little-endian 0xFFBBGGRR).
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebTakeNewestPicture() {
    const Refresh* newest = HandOver.TakeNewest();
    if (!newest) return nullptr;
    RefreshToRgb(*newest, Rgb);
    for (int i = 0; i < Width * Height; ++i) {
        const uint32_t p = Rgb[i];
        Rgba[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
    return reinterpret_cast<const uint8_t*>(Rgba);
}

void PlatformGraphicsMode() { WebGraphicsMode(1); }

void PlatformTextMode() { WebGraphicsMode(0); }
