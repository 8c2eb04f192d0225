// How bright and how red a presented colour is, in the terms of the flash
// guideline every program of the show measures and tempers by: relative
// luminance (0 black .. 1 white, linear light) and the red amount max(0, R-G-B)
// in linear light, from 8-bit sRGB components 0x00RRGGBB. Shared by the gentle
// presentation (gentle_picture.h) and the flash checker (bench/measure/flash_check/), so
// that the filter tempers exactly what the checker measures.
#pragma once
#include <cstdint>

// --- the guideline's thresholds ------------------------------------------------------

// A general transition: a change of relative luminance of at least a tenth of white,
// counted only while its darker state is below 0.8.
constexpr double FlashLuminanceStep = 0.1;
constexpr double FlashDarkerBelow = 0.8;
// A red transition: a change of the red amount of at least 20 of 320 cd/m2, to or
// from a saturated red, one whose red is at least 0.8 of R + G + B (linear light).
constexpr double FlashRedStep = 20.0 / 320.0;
constexpr double SaturatedRedShare = 0.8;
// At most three flashes (six transitions) in any one second; a second holds at most
// 71 refresh starts at 70.0863 Hz.
constexpr int FlashWindowRefreshes = 71;
constexpr int AllowedTransitions = 6;
// Refreshes each transition must take so that no 71 refreshes hold seven of them:
// six gaps of 12 span 72 refreshes.
constexpr int GentleLegRefreshes = (FlashWindowRefreshes - 1) / AllowedTransitions + 1;

// --- the measures ----------------------------------------------------------------

// An 8-bit sRGB component in linear light, 0..1 (the sRGB curve).
double LinearLight(uint8_t component);
// The same for all 256 components, as a table (for loops over whole pictures).
const double* LinearLightTable();
// The 8-bit component whose linear light is nearest `linear` (0..1).
uint8_t NearestComponent(double linear);
// The largest distance from a linear value in 0..1 to the nearest component's:
// half the widest gap between neighbouring components (the one below white).
double LinearRoundingBound();

// 0.2126 R + 0.7152 G + 0.0722 B of linear light.
constexpr double Luminance(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
double RelativeLuminance(uint32_t rgb);
// The relative luminance of entry `index` of a palette of 6-bit DAC components, as
// the display shows it.
double PaletteEntryLuminance(const uint8_t* palette, int index);
// max(0, R - G - B) of linear light.
double RedAmount(uint32_t rgb);
