// The gentle presentation (--gentle): what is shown of each refresh, tempered so
// that no part of the picture flashes more than three times in any second, by the
// flash checker's own measure (bench/measure/flash_check/). Each pixel's presented colour
// moves toward the refresh's colour along a straight line in linear light, its
// relative luminance by at most GentleLuminanceStep and its red amount by at most
// GentleRedStep per refresh, so every transition of the guideline's size takes at
// least GentleLegRefreshes refreshes; any area's mean obeys the same bounds, so
// the checker's cells and fields do too.
//
// Deterministic per refresh: every back end feeds it each refresh in order (the
// show's refreshes, palette and hashes are untouched; only what is presented is
// tempered), so the headless pictures, the window and the capture show the same
// tempered pictures. The first refresh is tempered from black, as the display starts.
#pragma once
#include <cstdint>

#include "video/display.h"

struct GentlePicture {
    uint32_t rgb[RefreshPixels];       // the presented picture, 0x00RRGGBB
    double light[RefreshPixels][3];    // its colours before rounding, linear light
    uint32_t target[RefreshPixels];    // scratch: the refresh's own picture
    uint32_t unsettled;                // pixels not yet showing their refresh's colour exactly
    uint64_t conversions;              // displays TemperDisplay converted into `target`
};

// The largest change per refresh of a pixel's relative luminance and red amount:
// a tenth (and 20/320) less twice the rounding to 8-bit components, over
// GentleLegRefreshes.
double GentleLuminanceStep();
double GentleRedStep();

// The most refreshes a back end tempers at once to catch up with the clock (a late
// wake); after a seek or a longer stall the presentation goes on from where it was,
// so the jump it shows stays as gentle as a few refreshes' steps.
constexpr uint64_t GentleCatchUpRefreshes = 8;

// Black, as the display starts.
void ResetGentlePicture(GentlePicture& picture);

// Presents the next refresh's picture `target` (320x400 of 0x00RRGGBB), tempered.
// True when the presented picture changed.
bool TemperPicture(GentlePicture& picture, const uint32_t* target);
// The same from a sampled refresh (RefreshToRgb first).
bool TemperRefresh(GentlePicture& picture, const Refresh& refresh);

// True when the presented picture is exactly the last target: tempering the same
// target again would change nothing.
inline bool GentleSettled(const GentlePicture& picture) { return picture.unsettled == 0; }

// A real-time back end (the window, the page) samples the display once per refresh
// at most, into `sample`, and presents it gently.
// The presentation shows the display exactly: settled, and the display unchanged
// since `sample` was taken. Tempering again would change nothing, so the back end
// neither converts the picture again nor wakes only to sample it.
bool GentleShowsDisplay(const GentlePicture& picture, const Refresh& sample);
// Every one of `refreshes` refreshes (at most GentleCatchUpRefreshes) tempered in
// turn toward the display as sampled now, taken into `sample` when it changed; the
// rest are skipped once the presentation shows it exactly, and so is all of it
// when GentleShowsDisplay. True when the presented picture changed.
bool TemperDisplay(GentlePicture& picture, Refresh& sample, uint64_t refreshes);
