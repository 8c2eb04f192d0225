// One displayed refresh as a 64-bit number: FNV-1a over the visible frame memory,
// the DAC table and the scan-line value, the same on every platform, so that the
// page's test mode can be compared with the headless program refresh by refresh.
#pragma once
#include <cstdint>
#include <string>

#include "video/display.h"

uint64_t RefreshHash(const Refresh& refresh);
// A presented picture (320x400 of 0x00RRGGBB, as the gentle presentation shows it):
// FNV-1a over its red, green and blue bytes, pixel by pixel.
uint64_t PictureHash(const uint32_t* rgb320x400);
// The hash as 16 lower-case hexadecimal digits.
std::string RefreshHashText(uint64_t hash);
