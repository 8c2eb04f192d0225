// Pixel repetition by whole multiples, then swscale for the one smooth step.
#include "programs/capture/picture_scaler.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <stdexcept>

#include "platform/common/picture_area.h"
#include "video/display.h"

namespace {

constexpr int SourceWidth = RefreshWidth;
constexpr int SourceLines = RefreshLines;

void Allocate(PlanarPicture& picture, int width, int height) {
    picture.width = width;
    picture.height = height;
    for (auto& p : picture.plane) p.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

// Writes the repeated picture into `out` at (x0, y0): column c fills repeatX output
// columns, display line n fills repeatY output rows.
void Repeat(const uint32_t* rgb, int repeatX, int repeatY, PlanarPicture& out, int x0, int y0) {
    for (int line = 0; line < SourceLines; ++line) {
        const uint32_t* source = rgb + line * SourceWidth;
        const int y = y0 + line * repeatY;
        for (int p = 0; p < 3; ++p) {
            const int shift = 16 - 8 * p;  // red, green, blue
            uint8_t* row = out.Row(p, y) + x0;
            for (int c = 0; c < SourceWidth; ++c) {
                const uint8_t value = static_cast<uint8_t>(source[c] >> shift);
                for (int r = 0; r < repeatX; ++r) *row++ = value;
            }
            const uint8_t* first = out.Row(p, y) + x0;
            for (int r = 1; r < repeatY; ++r)
                std::memcpy(out.Row(p, y + r) + x0, first, static_cast<size_t>(SourceWidth * repeatX));
        }
    }
}

// swscale writes whole groups of pixels, up to a few past the width it is given:
// its output rows get room for them.
int PaddedWidth(int width) { return (width + 31) / 32 * 32 + 32; }

}  // namespace

ScalePlan PlanScale(int width, int height) {
    ScalePlan plan;
    plan.width = width;
    plan.height = height;
    const PictureArea area = FitPicture(width, height);
    plan.areaX = area.x;
    plan.areaY = area.y;
    plan.areaW = area.w;
    plan.areaH = area.h;
    plan.repeatX = WholeMultiple(plan.areaW, SourceWidth);
    plan.repeatY = WholeMultiple(plan.areaH, SourceLines);
    plan.finalStep = SourceWidth * plan.repeatX != plan.areaW || SourceLines * plan.repeatY != plan.areaH;
    return plan;
}

PictureScaler::PictureScaler(const ScalePlan& plan) : plan_(plan) {
    if (!plan.finalStep) return;
    Allocate(repeated_, SourceWidth * plan.repeatX, SourceLines * plan.repeatY);
    Allocate(scaled_, PaddedWidth(plan.areaW), plan.areaH);
    // GBRP: each plane is filtered on its own. Accurate rounding keeps flat colours flat.
    final_ = sws_getContext(repeated_.width, repeated_.height, AV_PIX_FMT_GBRP, plan.areaW, plan.areaH,
                            AV_PIX_FMT_GBRP, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!final_) throw std::runtime_error("cannot set up the scaling step");
}

PictureScaler::~PictureScaler() { sws_freeContext(final_); }

PlanarPicture PictureScaler::BlankPicture() const {
    PlanarPicture picture;
    Allocate(picture, plan_.width, plan_.height);
    return picture;
}

void PictureScaler::Scale(const uint32_t* rgb, PlanarPicture& out) {
    if (!final_) {
        Repeat(rgb, plan_.repeatX, plan_.repeatY, out, plan_.areaX, plan_.areaY);
        return;
    }
    Repeat(rgb, plan_.repeatX, plan_.repeatY, repeated_, 0, 0);
    // swscale's GBRP plane order is green, blue, red.
    const uint8_t* source[4] = {repeated_.plane[1].data(), repeated_.plane[2].data(), repeated_.plane[0].data(),
                                nullptr};
    const int sourceStride[4] = {repeated_.width, repeated_.width, repeated_.width, 0};
    uint8_t* dest[4] = {scaled_.plane[1].data(), scaled_.plane[2].data(), scaled_.plane[0].data(), nullptr};
    const int destStride[4] = {scaled_.width, scaled_.width, scaled_.width, 0};
    sws_scale(final_, source, sourceStride, 0, repeated_.height, dest, destStride);
    // Only the area's own columns go into the picture: the bars stay black.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < plan_.areaH; ++y)
            std::memcpy(out.Row(p, plan_.areaY + y) + plan_.areaX, scaled_.Row(p, y), static_cast<size_t>(plan_.areaW));
}
