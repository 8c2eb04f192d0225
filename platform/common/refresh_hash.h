// One displayed refresh as a 64-bit number: FNV-1a over the visible frame memory,
// the DAC table and the scan-line value, the same on every platform, so that the
// page's test mode can be compared with the headless program refresh by refresh.
#pragma once
#include <cstdint>
#include <string>

#include "video/display.h"

uint64_t RefreshHash(const Refresh& refresh);
// The hash as 16 lower-case hexadecimal digits.
std::string RefreshHashText(uint64_t hash);
