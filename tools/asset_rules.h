// The fixed palette entries the show's scenes rely on, in 6-bit components:
// asset-convert refuses a palette that breaks one, and its fuzz test holds every
// palette it accepts to them.
#pragma once
#include <cstdint>

#include "video/dac_colour.h"

struct FixedEntry {
    int first;
    int last;
    uint8_t r, g, b;
};

inline constexpr FixedEntry kPicturePaletteFixed[] = {
    {0, 0, 11, 8, 13},      {1, 1, 14, 14, 15},     {15, 15, 29, 29, 33},   {16, 16, 12, 10, 14},
    {31, 31, 55, 55, 55},   {32, 32, 63, 63, 63},   {33, 33, 20, 10, 13},   {47, 47, 35, 20, 23},
    {48, 48, 15, 13, 13},   {62, 62, 32, 26, 26},   {63, 63, 63, 63, 63},   {64, 64, 15, 10, 15},
    {74, 74, 50, 41, 23},   {75, 75, 6, 9, 6},      {81, 81, 39, 49, 48},   {82, 84, 63, 63, 63},
    {85, 85, 14, 8, 14},    {95, 95, 28, 16, 20},   {96, 96, 20, 18, 19},   {113, 113, 63, 63, 63},
    {146, 146, 63, 63, 63}, {147, 147, 14, 10, 14}, {148, 255, 63, 63, 63}};

inline constexpr FixedEntry kSunPaletteFixed[] = {
    {0, 0, 20, 11, 11}, {31, 31, 62, 58, 53}, {32, 39, 63, 63, 63}, {40, 40, 63, 49, 63}, {41, 255, 63, 63, 63}};

