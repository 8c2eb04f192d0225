// The window that shows the display: 320x400 scan-line picture at 4:3, letterboxed,
// sharp scaling, full-screen toggle. Window thread only.
#pragma once
#include "video/display.h"

// Creates the hidden window, its renderer and textures. False (SDL error set) when
// no window can be opened.
bool OpenShowWindow();
void CloseShowWindow();

void SetShowWindowVisible(bool visible);
// Full screen on the desktop's own mode, or back to the window; the mouse pointer
// is hidden in full screen.
void ToggleFullScreen();

// Turns a sampled refresh into the picture texture (the 6-bit to 8-bit and
// scan-line rules are RefreshToRgb's). False when it shows the same picture as the
// refresh already shown, which then needs no new present.
bool UploadRefresh(const Refresh& refresh);
// Draws the picture into the window and presents it at the monitor's vsync.
// `wholeWindow` after the window was shown, exposed or resized; otherwise the
// processor's own drawing may send only the changed rows.
void PresentPicture(bool wholeWindow);
