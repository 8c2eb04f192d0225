// The window's copy of the display's picture and what changed in it: the shown
// refresh as 320x400 pixels of 0x00RRGGBB, and for each scan line the span of
// columns that changed since the window was last drawn; and the nearest-pixel
// stretch of the picture, or of its changed spans only, into a window's image.
// While the palette and the scan-line value stay, a new refresh is compared and
// converted only where its pixel rows differ, so a refresh that changes a small
// panel costs a small panel, at any window size.
#pragma once
#include <cstdint>

#include "video/display.h"

// Columns first..last-1 of a scan line; empty when first >= last.
struct ColumnSpan {
    int first, last;
};

// A rectangle of a window's image; nothing when w or h is 0.
struct FrameRect {
    int x, y, w, h;
};

struct ChangedPicture {
    Refresh shown;                     // the refresh the picture shows
    uint32_t colours[256];             // shown's palette as 0x00RRGGBB
    uint32_t rgb[RefreshPixels];       // RefreshToRgb(shown)
    ColumnSpan changed[RefreshLines];  // per scan line: changed since ForgetChanges
    uint32_t fresh[RefreshPixels];     // scratch: a new palette's whole picture
};

// Black (the all-zero refresh), nothing changed.
void ResetPicture(ChangedPicture& picture);

// Makes `refresh` the shown one, widening the changed spans by the pixels it
// changes. True when it changed any pixel of the picture.
bool TakeRefresh(ChangedPicture& picture, const Refresh& refresh);

// Makes an already presented picture (320x400 of 0x00RRGGBB: the gentle
// presentation's) the shown one, widening the changed spans by the pixels it
// changes. True when it changed any pixel.
bool TakePicture(ChangedPicture& picture, const uint32_t* rgb);

// The window has shown every change: no span is changed any more.
void ForgetChanges(ChangedPicture& picture);

// Draws the picture into a width x height frame of 0x00RRGGBB pixels (rows `pitch`
// pixels apart), stretched into FitPicture's rectangle, nearest pixel: column x of
// the rectangle shows picture column x * 320 / w, its row y scan line y * 400 / h.
// `whole`: the whole frame, the black bars beside the picture included; otherwise
// only the pixels that show changed spans. Returns the smallest rectangle holding
// every pixel drawn.
FrameRect DrawPicture(const ChangedPicture& picture, bool whole, uint32_t* frame, int pitch, int width, int height);
