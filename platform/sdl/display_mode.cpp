// Graphics mode shows the window, text mode hides it: the console is the terminal.
// The show's thread asks; the window thread does it at its next event wake.
#include "platform/display_platform.h"
#include "platform/sdl/thread_link.h"

void PlatformGraphicsMode() { RequestWindowVisible(true); }

void PlatformTextMode() { RequestWindowVisible(false); }
