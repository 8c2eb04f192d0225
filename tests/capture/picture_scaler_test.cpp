// The band scaler against the two swscale steps it takes the place of: the
// enlargement by whole multiples then swscale's bilinear step (accurate rounding,
// each colour plane alone), and swscale's BT.709 limited-range conversion to
// yuv420p. A refresh of hard edges and noise, where any other weight, position or
// rounding shows; sizes with and without a final step, bars on either side and
// odd offsets.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/capture/picture_scaler.h"
#include "tests/capture/capture_fixture.h"
#include "video/display.h"

namespace {

// Coloured blocks with hard edges on the left half, noise on the right.
std::vector<uint32_t> TestRefresh() {
    std::vector<uint32_t> rgb(RefreshPixels);
    uint32_t seed = 12345;
    for (int line = 0; line < RefreshLines; ++line)
        for (int x = 0; x < RefreshWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t block = static_cast<uint32_t>((x / 7) * 31 + (line / 5) * 17);
            rgb[static_cast<size_t>(line) * RefreshWidth + static_cast<size_t>(x)] =
                x < RefreshWidth / 2 ? ((block * 2654435761u) >> 8) & 0xFFFFFFu : (seed >> 8) & 0xFFFFFFu;
        }
    return rgb;
}

struct Planes {
    int width = 0, height = 0;
    std::vector<uint8_t> plane[3];  // in the order swscale's frame has them
};

// What the capture did before: the picture repeated, then swscale's bilinear step
// to the area on each plane (GBRP: green, blue, red), black around it.
std::vector<uint32_t> SwscaleEnlarged(const std::vector<uint32_t>& rgb, const ScalePlan& plan) {
    const int ew = RefreshWidth * plan.repeatX, eh = RefreshLines * plan.repeatY;
    const std::vector<uint32_t> enlarged = Enlarge(rgb, plan.repeatX, plan.repeatY);
    std::vector<uint8_t> in[3], out[3];
    for (int p = 0; p < 3; ++p) {
        in[p].resize(enlarged.size());
        out[p].assign(static_cast<size_t>(plan.areaW + 64) * static_cast<size_t>(plan.areaH), 0);
    }
    const int shift[3] = {8, 0, 16};  // green, blue, red
    for (size_t i = 0; i < enlarged.size(); ++i)
        for (int p = 0; p < 3; ++p) in[p][i] = static_cast<uint8_t>(enlarged[i] >> shift[p]);
    SwsContext* step = sws_getContext(ew, eh, AV_PIX_FMT_GBRP, plan.areaW, plan.areaH, AV_PIX_FMT_GBRP,
                                      SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    EXPECT_NE(step, nullptr);
    const uint8_t* source[4] = {in[0].data(), in[1].data(), in[2].data(), nullptr};
    const int sourceStride[4] = {ew, ew, ew, 0};
    uint8_t* dest[4] = {out[0].data(), out[1].data(), out[2].data(), nullptr};
    const int destStride[4] = {plan.areaW + 64, plan.areaW + 64, plan.areaW + 64, 0};
    sws_scale(step, source, sourceStride, 0, eh, dest, destStride);
    sws_freeContext(step);
    std::vector<uint32_t> picture(static_cast<size_t>(plan.width) * static_cast<size_t>(plan.height), 0);
    for (int y = 0; y < plan.areaH; ++y)
        for (int x = 0; x < plan.areaW; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(plan.areaW + 64) + static_cast<size_t>(x);
            picture[static_cast<size_t>(plan.areaY + y) * static_cast<size_t>(plan.width) +
                    static_cast<size_t>(plan.areaX + x)] =
                (uint32_t{out[2][i]} << 16) | (uint32_t{out[0][i]} << 8) | out[1][i];
        }
    return picture;
}

std::vector<uint32_t> Packed(const PlanarPicture& rgb) {
    std::vector<uint32_t> picture;
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x)
            picture.push_back((uint32_t{rgb.Row(0, y)[x]} << 16) | (uint32_t{rgb.Row(1, y)[x]} << 8) | rgb.Row(2, y)[x]);
    return picture;
}

int WorstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255)));
    return worst;
}

PlanarPicture ScaleAs(const std::vector<uint32_t>& rgb, const ScalePlan& plan, PictureFormat format) {
    const PictureScaler scaler(plan, format);
    PlanarPicture out = scaler.BlankPicture();
    scaler.Scale(rgb.data(), out);
    return out;
}

TEST(BandScaler, MatchesTheEnlargementAndSwscalesBilinearStep) {
    // Exact multiples must come out exactly; a final step within one level of
    // swscale's two roundings, the same filter at the same positions.
    struct Case {
        int width, height;
        int worst;
    } cases[] = {
        {1600, 1200, 0}, {1601, 1200, 0}, {3200, 2400, 0}, {1600, 1600, 0},
        {1440, 1080, 1}, {1920, 1080, 1}, {320, 240, 1},   {2000, 1500, 1}, {1001, 1000, 1}, {641, 401, 1},
    };
    const std::vector<uint32_t> rgb = TestRefresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScalePlan plan = PlanScale(c.width, c.height);
        const std::vector<uint32_t> ours = Packed(ScaleAs(rgb, plan, PictureFormat::RgbPlanes));
        const std::vector<uint32_t> before = plan.finalStep ? SwscaleEnlarged(rgb, plan) : [&] {
            // Exact multiples: the enlargement itself, in its area.
            std::vector<uint32_t> p(ours.size(), 0);
            const std::vector<uint32_t> e = Enlarge(rgb, plan.repeatX, plan.repeatY);
            for (int y = 0; y < plan.areaH; ++y)
                for (int x = 0; x < plan.areaW; ++x)
                    p[static_cast<size_t>(plan.areaY + y) * static_cast<size_t>(c.width) + static_cast<size_t>(plan.areaX + x)] =
                        e[static_cast<size_t>(y) * static_cast<size_t>(plan.areaW) + static_cast<size_t>(x)];
            return p;
        }();
        EXPECT_LE(WorstDifference(ours, before), c.worst);
    }
}

TEST(BandScaler, Yuv420IsSwscalesBt709ConversionOfItsRgbPicture) {
    const std::vector<uint32_t> rgb = TestRefresh();
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1440, 1080}, {1920, 1080}, {1600, 1600}, {1000, 702}, {1002, 1000}, {1600, 1202}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const ScalePlan plan = PlanScale(width, height);
        const PlanarPicture planes = ScaleAs(rgb, plan, PictureFormat::RgbPlanes);
        const PlanarPicture ours = ScaleAs(rgb, plan, PictureFormat::Yuv420);

        SwsContext* convert = sws_getContext(width, height, AV_PIX_FMT_GBRP, width, height, AV_PIX_FMT_YUV420P,
                                             SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        ASSERT_NE(convert, nullptr);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        std::vector<uint8_t> y(static_cast<size_t>(width) * static_cast<size_t>(height) + 64),
            u(static_cast<size_t>(cw) * static_cast<size_t>(ch) + 64), v(u.size());
        const uint8_t* source[4] = {planes.plane[1].data(), planes.plane[2].data(), planes.plane[0].data(), nullptr};
        const int sourceStride[4] = {width, width, width, 0};
        uint8_t* dest[4] = {y.data(), u.data(), v.data(), nullptr};
        const int destStride[4] = {width, cw, cw, 0};
        sws_scale(convert, source, sourceStride, 0, height, dest, destStride);
        sws_freeContext(convert);

        const std::vector<uint8_t>* theirs[3] = {&y, &u, &v};
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE("plane " + std::to_string(p));
            int worst = 0;
            size_t off = 0;
            for (int row = 0; row < ours.rows[p]; ++row)
                for (int x = 0; x < ours.stride[p]; ++x) {
                    const int d = std::abs(ours.Row(p, row)[x] - (*theirs[p])[static_cast<size_t>(row) * static_cast<size_t>(ours.stride[p]) + static_cast<size_t>(x)]);
                    worst = std::max(worst, d);
                    off += d != 0;
                }
            EXPECT_LE(worst, 1);
            EXPECT_LT(off, static_cast<size_t>(ours.stride[p]) * static_cast<size_t>(ours.rows[p]) / 100) << "samples a level off";
        }
    }
}

TEST(BandScaler, BandsCoverEveryRowInAnyOrder) {
    // Bands scaled last to first into a picture whose area rows hold rubbish come
    // out as the whole picture scaled at once: every row is some band's, and no band
    // reads another's rows.
    const std::vector<uint32_t> rgb = TestRefresh();
    for (const PictureFormat format : {PictureFormat::RgbPlanes, PictureFormat::Bgr0, PictureFormat::Yuv420}) {
        for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1440, 1080}, {1000, 703}, {641, 401}, {1600, 1202}}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " format " +
                         std::to_string(static_cast<int>(format)));
            const ScalePlan plan = PlanScale(width, height);
            const PictureScaler scaler(plan, format);
            PlanarPicture whole = scaler.BlankPicture(), banded = scaler.BlankPicture();
            scaler.Scale(rgb.data(), whole);
            const int top = plan.areaY, end = plan.areaY + plan.areaH;
            for (int p = 0; p < banded.planes; ++p) {
                const int sub = banded.rows[p] == height ? 1 : 2;
                for (int row = top / sub; row < (end + sub - 1) / sub; ++row)
                    std::fill(banded.Row(p, row), banded.Row(p, row) + banded.stride[p], uint8_t{0x5A});
            }
            ASSERT_GT(scaler.Bands(), 1);
            for (int band = scaler.Bands() - 1; band >= 0; --band) scaler.ScaleBand(rgb.data(), banded, band);
            for (int p = 0; p < whole.planes; ++p) EXPECT_TRUE(whole.plane[p] == banded.plane[p]) << "plane " << p;
        }
    }
}

}  // namespace
