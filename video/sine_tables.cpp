// The angle tables: the start-up sine and cosine, the small wave and the sun
// object's tables.
#include "video/sine_tables.h"

#include <cmath>

#include "state/globals.h"

int16_t SinTable[256];
int16_t CosTable[256];

namespace {
// 2 pi / 256 (a little below it) and 3 pi / 256 as the decimal constants the
// tables are defined with.
constexpr double AngleStep = 0.024543692;
constexpr double WaveStep = 0.036815537;

// Nearest integer, halves to even (no half occurs with these constants).
int16_t Nearest(double x) { return static_cast<int16_t>(std::nearbyint(x)); }
}  // namespace

void BuildSineTables() {
    for (LoopI = 0;; ++LoopI) {
        const double a = LoopI * AngleStep;
        SinTable[LoopI] = static_cast<int16_t>(Nearest(64.0 * std::sin(a)) + 64);
        CosTable[LoopI] = static_cast<int16_t>(Nearest(64.0 * std::cos(a)) + 64);
        if (LoopI == 255) break;
    }
}

void BuildWaveTable() {
    for (LoopI = 0;; ++LoopI) {
        const double w = (std::sin(LoopI * WaveStep) + std::sin(LoopI * AngleStep)) * 1.6 + 4.0;
        SinTable[LoopI] = Nearest(w);
        if (LoopI == 255) break;
    }
}

void BuildSunTables() {
    for (int i = 0; i < 256; ++i) {
        const double a = i * AngleStep;
        SinTable[i] = static_cast<int16_t>(std::trunc(128.0 * std::sin(a)));
        CosTable[i] = static_cast<int16_t>(std::trunc(128.0 * std::cos(a)));
    }
}
