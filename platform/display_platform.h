// What the display model needs from the platform back end (SDL window or headless).
// Called only by video/display.cpp, on the show's thread.
#pragma once

// Shows the graphics picture (window up, display model already reset).
void PlatformGraphicsMode();
// Takes the picture down: the text console is the host's own terminal.
void PlatformTextMode();
// The retrace signal of the 70.0863 Hz refresh clock (25.175 MHz / (800 * 449)),
// on for 2 of every 449 lines. A poll that would report the same pulse or gap as
// the previous poll first sleeps until that pulse or gap ends, so polling loops
// (WaitRetrace, the finale's own wait) sleep instead of spinning.
bool PlatformInRetrace();
