// Graphics and text mode on the page, and the newest sampled refresh for its canvas.
#include "platform/web/presentation.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/common/gentle_picture.h"
#include "platform/common/show_waits.h"
#include "platform/display_platform.h"
#include "platform/web/page_bridge.h"
#include "state/refresh_clock.h"
#include "video/display.h"

namespace {

constexpr int Width = RefreshWidth, Height = RefreshLines;

Refresh Newest;
Refresh Sampling;
bool NewestTaken = true;
uint32_t Rgb[Width * Height];
uint32_t Rgba[Width * Height];
std::unique_ptr<GentlePicture> Gentle;  // the title card's switch on: presented gently
uint64_t GentleNext = 0;                // the refresh number the gentle presentation takes next

// Every refresh from the one after the last tempered up to the one sampled at pulse
// `number` (counted as pulses: only the differences matter) is tempered in
// turn toward the display as sampled now (the page samples once per refresh, so
// more than one only after the browser held the page back), as the headless program
// tempers each refresh; once the presentation shows it exactly the rest change nothing.
// True when the presented picture changed.
bool TemperUpTo(uint64_t number) {
    RefreshToRgb(Sampling, Gentle->target);
    const uint64_t refreshes = number >= GentleNext ? std::min(number - GentleNext + 1, GentleCatchUpRefreshes) : 1;
    bool changed = false;
    for (uint64_t i = 0; i < refreshes; ++i) {
        if (i > 0 && GentleSettled(*Gentle)) break;
        changed = TemperPicture(*Gentle, Gentle->target) || changed;
    }
    GentleNext = number + 1;
    return changed;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void WebSetGentle(int on) {
    if (!on) {
        Gentle.reset();
        return;
    }
    Gentle = std::make_unique<GentlePicture>();
    ResetGentlePicture(*Gentle);
    GentleNext = 0;
}

// A refresh that shows what the one before showed is not presented again: the page
// then leaves its canvas as it is, and asks the browser for no frame. Pulse 0
// samples only the blank display before refresh 0, which the page hears of as
// refresh -1.
void SampleNewestRefresh(uint64_t pulse, uint64_t lateNs) {
    SampleRefresh(Sampling);
    // Presented gently, a refresh is new when the tempered picture changed.
    const bool changed = Gentle ? TemperUpTo(pulse) : std::memcmp(&Sampling, &Newest, sizeof Newest) != 0;
    if (changed) {
        if (!Gentle) std::memcpy(&Newest, &Sampling, sizeof Newest);
        if (NewestTaken) WebPictureChanged();  // the page asks the browser for a frame
        NewestTaken = false;
    }
    const double number = pulse == 0 ? -1.0 : static_cast<double>(RefreshOfPulse(pulse));
    WebRefreshSampled(number, static_cast<double>(lateNs) / 1e6, changed ? 1 : 0, static_cast<double>(RetraceStartsSeen()));
}

bool NewestRefreshShowsDisplay() { return !Gentle && RefreshShowsDisplay(Newest); }

// 0x00RRGGBB to the canvas's bytes R, G, B, 255 (a little-endian 0xFFBBGGRR).
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebTakeNewestPicture() {
    if (NewestTaken) return nullptr;
    NewestTaken = true;
    if (!Gentle) RefreshToRgb(Newest, Rgb);
    const uint32_t* picture = Gentle ? Gentle->rgb : Rgb;
    for (int i = 0; i < Width * Height; ++i) {
        const uint32_t p = picture[i];
        Rgba[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
    return reinterpret_cast<const uint8_t*>(Rgba);
}

void PlatformGraphicsMode() { WebGraphicsMode(1); }

void PlatformTextMode() { WebGraphicsMode(0); }
