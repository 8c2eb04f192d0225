// Key events of the page as the PC keyboard controller reports them: set-1 scan
// codes, press = code, release = code | 0x80. Plain C++, so it is tested natively.
#pragma once
#include <cstdint>

// The set-1 code of a key by its DOM code ("KeyA", "ArrowUp", ...; the byte after the
// 0xE0 prefix for the extended keys), or 0 for a key the PC keyboard lacks and for
// F11, the page's full-screen toggle.
uint8_t PcScanCodeForDomCode(const char* code);
