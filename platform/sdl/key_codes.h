// Key events of the window as the PC keyboard controller reports them: set-1 scan
// codes, press = code, release = code | 0x80.
#pragma once
#include <SDL.h>

#include <cstdint>

// The set-1 code of a key (the byte after the 0xE0 prefix for the extended keys:
// arrows, Home, End, right Ctrl and Alt ...), or 0 for a key the PC keyboard lacks.
uint8_t PcScanCode(SDL_Scancode key);

// Window thread: a key event of the show becomes the latest raw key event
// (key repeats arrive as presses). Keys without a PC code are ignored.
void ReportKeyEvent(SDL_Scancode key, bool pressed);
