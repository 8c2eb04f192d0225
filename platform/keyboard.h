// The latest raw key event as a PC scan code (Escape press 1, release 129; every
// later key event replaces it); 0 before any key. Platform shortcuts (full-screen
// toggles) are not key events of the show. Read by CheckEscape and the sun object.
#pragma once
#include <cstdint>

uint8_t PlatformLatestScanCode();
