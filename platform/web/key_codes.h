// Key events of the page as the PC keyboard controller reports them: set-1 scan
// codes, press = code, release = code | 0x80. Plain C++, so it is tested natively.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/common/viewer_controls.h"

// The set-1 code of a key by its DOM code ("KeyA", "ArrowUp", ...; the byte after the
// 0xE0 prefix for the extended keys), or 0 for a key the PC keyboard lacks and for
// F11, the page's full-screen toggle.
uint8_t PcScanCodeForDomCode(const char* code);

// The viewer's control a key press is (Space, the arrows, Page Down and Up, Home;
// "." and "," and Escape only while paused), or nothing: the key is the show's.
std::optional<ViewerControl> ViewerControlForDomCode(const char* code, bool paused);
