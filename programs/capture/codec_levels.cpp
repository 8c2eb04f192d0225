// The limits of H.264's levels 4.2 to 6.2 (Annex A, table A-1) and of VP9's
// levels 5.2 (pictures) and 6.2 (samples a second), checked in whole macroblocks
// and samples.
#include "programs/capture/codec_levels.h"

#include <algorithm>

namespace {

constexpr H264Level H264Levels[] = {
    {42, 522240, 8704, 34816, 62500, 78125},
    {50, 589824, 22080, 110400, 168750, 168750},
    {51, 983040, 36864, 184320, 300000, 300000},
    {52, 2073600, 36864, 184320, 300000, 300000},
    {60, 4177920, 139264, 696320, 300000, 300000},
    {61, 8355840, 139264, 696320, 600000, 600000},
    {62, 16711680, 139264, 696320, 1000000, 1000000},
};

uint64_t Macroblocks(int pixels) { return (static_cast<uint64_t>(pixels) + 15) / 16; }

// a / b <= c / d for rates and counts, without rounding: a * d <= c * b.
bool AtMost(unsigned __int128 a, unsigned __int128 b, unsigned __int128 c, unsigned __int128 d) {
    return a * d <= c * b;
}

}  // namespace

const char LosslessSizeLimit[] =
    "lossless holds at most 10485760 pixels a frame (such as 4096x2560 or 3648x2736)";
const char H264SizeLimit[] =
    "h264 holds at most 139264 macroblocks of 16x16 a frame (such as 6400x4800 or 8192x4352), "
    "and 16711680 a second";
const char Vp9SizeLimit[] =
    "vp9 holds at most 8912896 pixels a frame (such as 3440x2580 or 4096x2176), each side at most 8384, "
    "and 4278190080 a second";

const H264Level* H264LevelFor(int width, int height, FrameRate rate) {
    const uint64_t across = Macroblocks(width), down = Macroblocks(height), frame = across * down;
    for (const H264Level& level : H264Levels) {
        // Neither side may exceed the square root of 8 x MaxFS macroblocks.
        if (frame > level.frameMacroblocks || across * across > 8 * level.frameMacroblocks ||
            down * down > 8 * level.frameMacroblocks)
            continue;
        if (!AtMost(static_cast<unsigned __int128>(frame) * rate.num, rate.den, level.macroblocksPerSecond, 1)) continue;
        return &level;
    }
    return nullptr;
}

int H264References(const H264Level& level, int width, int height, int wanted) {
    const uint64_t frame = Macroblocks(width) * Macroblocks(height);
    const uint64_t fit = std::min<uint64_t>(16, level.bufferMacroblocks / frame);
    return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(fit, static_cast<uint64_t>(wanted))));
}

bool LosslessHolds(int width, int height) {
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= 10485760;
}

bool Vp9LevelHolds(int width, int height, FrameRate rate) {
    const uint64_t samples = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return samples <= 8912896 && width <= 8384 && height <= 8384 &&
           AtMost(static_cast<unsigned __int128>(samples) * rate.num, rate.den, 4278190080ULL, 1);
}
