// The cost of one capture picture at 1440x1080 on one thread: the band scaler
// into each encoder layout, beside the two swscale steps it replaced (the
// enlargement then swscale's bilinear step, then swscale's conversion to
// yuv420p), which ran the conversion on the encoding thread alone.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

#include "programs/capture/picture_scaler.h"
#include "video/display.h"

namespace {

constexpr int Width = 1440, Height = 1080;

// Pixels that vary along both axes, as the show's busiest scenes.
std::vector<uint32_t> BusyPicture() {
    // The seed is a fixed constant, so both benchmarks scale identical pixels on every run and
    // their times can be compared.
    std::vector<uint32_t> rgb(RefreshPixels);
    uint32_t seed = 12345;
    for (uint32_t& pixel : rgb) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of this kind of generator repeat after a few steps, so the shift drops
        // eight of them. The mask keeps 24 bits, red in 16..23, green in 8..15 and blue in 0..7,
        // with the top byte zero.
        pixel = (seed >> 8) & 0xFFFFFFu;
    }
    return rgb;
}

void BM_BandScaler(benchmark::State& state) {
    const PictureFormat format = static_cast<PictureFormat>(state.range(0));
    const PictureScaler scaler(PlanScale(Width, Height), format);
    // Allocated once before the loop, so the timing covers the scaling and not the memory for its
    // result.
    PlanarPicture out = scaler.BlankPicture();
    const std::vector<uint32_t> rgb = BusyPicture();
    for (auto _ : state) {
        scaler.Scale(rgb.data(), out);
        benchmark::DoNotOptimize(out.plane[0].data());
    }
    state.SetLabel(format == PictureFormat::Yuv420 ? "yuv420p (H.264, VP9)" : "bgr0 (FFV1)");
}
// Each Arg becomes state.range(0) and is cast back to a PictureFormat, giving one timed run per
// layout.
BENCHMARK(BM_BandScaler)
    ->Arg(static_cast<int>(PictureFormat::Yuv420))
    ->Arg(static_cast<int>(PictureFormat::Bgr0))
    ->Unit(benchmark::kMillisecond);

// The steps before: repetition to 1600x1200, swscale's bilinear step on each
// plane, swscale's BT.709 conversion to yuv420p.
void BM_SwscaleSteps(benchmark::State& state) {
    const ScalePlan plan = PlanScale(Width, Height);
    const int ew = RefreshWidth * plan.repeatX, eh = RefreshLines * plan.repeatY;
    std::vector<uint8_t> enlarged[3], scaled[3], yuv[3];
    for (int p = 0; p < 3; ++p) {
        enlarged[p].resize(static_cast<size_t>(ew) * static_cast<size_t>(eh));
        // Each row carries 64 bytes beyond the picture, 1504 in all, so midStride below must use
        // the same sum.
        scaled[p].resize(static_cast<size_t>(Width + 64) * Height);
    }
    yuv[0].resize(static_cast<size_t>(Width) * Height);
    // yuv420p halves the chroma both ways: 720x540, or 388,800 bytes a plane.
    yuv[1].resize(static_cast<size_t>(Width / 2) * (Height / 2));
    yuv[2].resize(yuv[1].size());
    SwsContext* step = sws_getContext(ew, eh, AV_PIX_FMT_GBRP, Width, Height, AV_PIX_FMT_GBRP,
                                      SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    SwsContext* convert = sws_getContext(Width, Height, AV_PIX_FMT_GBRP, Width, Height, AV_PIX_FMT_YUV420P,
                                         SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 marks full-range RGB input and the 0 limited-range YUV output. Brightness stays at 0,
    // and 1 << 16 is a contrast and saturation of 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const std::vector<uint32_t> rgb = BusyPicture();
    for (auto _ : state) {
        for (int line = 0; line < RefreshLines; ++line)
            for (int r = 0; r < plan.repeatY; ++r)
                for (int p = 0; p < 3; ++p) {
                    uint8_t* row = enlarged[p].data() + static_cast<size_t>(line * plan.repeatY + r) * static_cast<size_t>(ew);
                    // GBRP order decides the shifts: pixel 0x123456 puts 0x34 in plane 0, 0x56 in
                    // plane 1 and 0x12 in plane 2, the cast keeping only the low byte.
                    const int shift = p == 0 ? 8 : p == 1 ? 0 : 16;  // green, blue, red
                    for (int c = 0; c < RefreshWidth; ++c)
                        for (int x = 0; x < plan.repeatX; ++x)
                            *row++ = static_cast<uint8_t>(rgb[static_cast<size_t>(line) * RefreshWidth + static_cast<size_t>(c)] >> shift);
                }
        const uint8_t* in[4] = {enlarged[0].data(), enlarged[1].data(), enlarged[2].data(), nullptr};
        const int inStride[4] = {ew, ew, ew, 0};
        uint8_t* mid[4] = {scaled[0].data(), scaled[1].data(), scaled[2].data(), nullptr};
        const int midStride[4] = {Width + 64, Width + 64, Width + 64, 0};
        // The slice starts at row 0 and is eh rows high, so one call scales the whole picture
        // before the conversion reads it.
        sws_scale(step, in, inStride, 0, eh, mid, midStride);
        const uint8_t* midIn[4] = {scaled[0].data(), scaled[1].data(), scaled[2].data(), nullptr};
        uint8_t* out[4] = {yuv[0].data(), yuv[1].data(), yuv[2].data(), nullptr};
        const int outStride[4] = {Width, Width / 2, Width / 2, 0};
        sws_scale(convert, midIn, midStride, 0, Height, out, outStride);
        benchmark::DoNotOptimize(yuv[0].data());
    }
    // The contexts come from a C library and need freeing by hand, unlike the vectors.
    sws_freeContext(step);
    sws_freeContext(convert);
    state.SetLabel("yuv420p, as the capture did it before");
}
BENCHMARK(BM_SwscaleSteps)->Unit(benchmark::kMillisecond);

}  // namespace
