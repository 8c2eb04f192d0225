// Graphics and text mode on the page, and the newest sampled refresh for its canvas.
#include "platform/web/presentation.h"

#include <emscripten.h>

#include <memory>

#include "platform/common/gentle_picture.h"
#include "platform/common/picture_hand_over.h"
#include "platform/common/refresh_hand_over.h"
#include "platform/common/show_replay.h"
#include "platform/common/show_waits.h"
#include "platform/display_platform.h"
#include "platform/web/page_bridge.h"
#include "state/refresh_clock.h"
#include "video/display.h"

namespace {

constexpr int Width = RefreshWidth, Height = RefreshLines;

// The sampled refreshes, held for the page's frame as the window holds them for its
// thread: the display is compared with the one last handed over, in place, and
// copied only when it differs.
RefreshHandOver HandOver;
uint32_t Rgb[Width * Height];
uint32_t Rgba[Width * Height];

// The title card's switch on: presented gently, from the display as last sampled.
struct GentlePresentation {
    GentlePicture picture;
    Refresh sample{};
    PictureHandOver pictures;  // the tempered pictures, for the page's frame
    uint64_t next = 0;         // the refresh number it tempers next
};
std::unique_ptr<GentlePresentation> Gentle;

// Every refresh from the one after the last tempered up to the one sampled at pulse
// `number` (counted as pulses: only the differences matter) is tempered in turn
// toward the display as sampled now (more than one only after the browser held the
// page back, or after the page slept through refreshes that showed the settled
// picture), as the headless program tempers each refresh. True when the presented
// picture changed; it is then handed over.
bool TemperUpTo(uint64_t number) {
    GentlePresentation& g = *Gentle;
    const uint64_t refreshes = number >= g.next ? number - g.next + 1 : 1;
    g.next = number + 1;
    const bool changed = TemperDisplay(g.picture, g.sample, refreshes);
    if (changed) g.pictures.HandOver(g.picture.rgb);
    return changed;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void WebSetGentle(int on) {
    if (!on) {
        Gentle.reset();
        return;
    }
    Gentle = std::make_unique<GentlePresentation>();
    ResetGentlePicture(Gentle->picture);
}

// For the page's tests: the displays the gentle presentation converted since it was
// switched on (none again while a settled picture's display holds still).
extern "C" EMSCRIPTEN_KEEPALIVE double WebGentleConversions() {
    return Gentle ? static_cast<double>(Gentle->picture.conversions) : 0;
}

// A refresh that shows what the one before showed is not presented again: the page
// then leaves its canvas as it is, and asks the browser for no frame. Pulse 0
// samples only the blank display before refresh 0, which the page hears of as
// refresh -1.
// A seek's hidden replay samples nothing: the page hears first of its target.
void SampleNewestRefresh(uint64_t nowNs, uint64_t pulse, uint64_t passed) {
    if (ReplayActive()) return;
    // The page sleeps through pulses while the display still shows the refresh
    // sampled last: the refreshes of those pulses are that picture again, and are told
    // to the page as sampled, unchanged, so its records count every refresh. A pulse
    // that started while the show still ran, after the sleep was to end (the page
    // woke late: the show may have missed its retrace), or while the show had drawn a
    // new picture, is a refresh missed, as before.
    if (passed > 1 && NewestRefreshShowsDisplay()) {
        for (uint64_t slept = pulse - passed + 1; slept < pulse; ++slept) {
            const uint64_t startNs = NsAtTicks(slept * TicksPerRefresh);
            if (slept == 0 || !PageSleptThrough(startNs)) continue;
            WebRefreshSampled(static_cast<double>(RefreshOfPulse(slept)), static_cast<double>(nowNs - startNs) / 1e6, 0,
                              static_cast<double>(RetraceStartsSeen()));
        }
    }
    const uint64_t lateNs = nowNs - NsAtTicks(pulse * TicksPerRefresh);
    // One frame request for a picture that waits: while one waits, the frame to come
    // takes the newest.
    const bool waiting = Gentle ? Gentle->pictures.NewestWaiting() : HandOver.NewestWaiting();
    // Presented gently, a refresh is new when the tempered picture changed.
    const bool changed = Gentle ? TemperUpTo(pulse) : HandOver.HandOverDisplay();
    if (changed && !waiting) WebPictureChanged();  // the page asks the browser for a frame
    const double number = pulse == 0 ? -1.0 : static_cast<double>(RefreshOfPulse(pulse));
    WebRefreshSampled(number, static_cast<double>(lateNs) / 1e6, changed ? 1 : 0, static_cast<double>(RetraceStartsSeen()));
}

// Presented gently, a settled picture of an unchanged display is shown as it is: the
// page sleeps through the refreshes that would change nothing.
bool NewestRefreshShowsDisplay() {
    return Gentle ? GentleShowsDisplay(Gentle->picture, Gentle->sample) : HandOver.DisplayHandedOver();
}

// 0x00RRGGBB to the canvas's bytes R, G, B, 255 (a little-endian 0xFFBBGGRR).
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebTakeNewestPicture() {
    const uint32_t* picture = nullptr;
    if (Gentle) {
        picture = Gentle->pictures.TakeNewest();
    } else if (const Refresh* refresh = HandOver.TakeNewest()) {
        RefreshToRgb(*refresh, Rgb);
        picture = Rgb;
    }
    if (!picture) return nullptr;
    for (int i = 0; i < Width * Height; ++i) {
        const uint32_t p = picture[i];
        Rgba[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
    return reinterpret_cast<const uint8_t*>(Rgba);
}

void PlatformGraphicsMode() { WebGraphicsMode(1); }

void PlatformTextMode() { WebGraphicsMode(0); }
