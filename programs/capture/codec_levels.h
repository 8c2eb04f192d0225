// The levels of H.264 and VP9 that a capture's size and frame rate fall in: a
// player's decoder is built for a level, so a file must keep within the one it is
// tagged with. Sizes beyond the largest level are refused, and so are lossless
// sizes whose encoder alone would take 2 GiB.
#pragma once
#include <cstdint>
#include <string>

#include "programs/capture/capture_timing.h"

struct H264Level {
    int idc;                  // 42 for level 4.2
    uint64_t macroblocksPerSecond, frameMacroblocks, bufferMacroblocks;  // MaxMBPS, MaxFS, MaxDpbMbs
    uint64_t highBitRate, highBuffer;  // kbit/s and kbit for the High profile (1.25 x MaxBR, MaxCPB)
};

// The lowest level from 4.2 up (the one most hardware decoders take) that holds
// `width` x `height` at `rate`, or null when even level 6.2 does not.
const H264Level* H264LevelFor(int width, int height, FrameRate rate);
// The reference frames a level's picture buffer holds at that size, at most `wanted`.
int H264References(const H264Level& level, int width, int height, int wanted);

// True when the size is within the pictures of VP9's level 5.2 and the rate within
// the samples a second of level 6.2. Larger pictures are refused: libvpx keeps
// some 80 bytes a pixel whatever its settings, 2.7 GB at level 6's largest.
bool Vp9LevelHolds(int width, int height, FrameRate rate);

// True when FFV1 takes the size within the capture's memory: for every frame it
// sets aside (and clears) a buffer for the worst case, about 160 bytes a pixel in RGB.
bool LosslessHolds(int width, int height);

// The size limit of each codec, for a refusal's message.
extern const char LosslessSizeLimit[];
extern const char H264SizeLimit[];
extern const char Vp9SizeLimit[];
