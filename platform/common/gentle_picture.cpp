// The gentle presentation: each pixel's linear light moved a bounded step per
// refresh toward its refresh's colour (see gentle_picture.h).
#include "platform/common/gentle_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/light_measure.h"

namespace {

// The rounding of a presented colour to 8-bit components moves its luminance by at
// most the rounding bound (the weights add up to 1) and its red amount by at most
// three times that, each way; a transition the checker sees in the rounded picture
// is therefore that much less in the unrounded one.
double Step(double transition, double roundingShare) {
    return (transition - 2 * roundingShare * LinearRoundingBound()) / GentleLegRefreshes;
}

void Light(const double* linear, uint32_t rgb, double* out) {
    out[0] = linear[(rgb >> 16) & 0xFF];
    out[1] = linear[(rgb >> 8) & 0xFF];
    out[2] = linear[rgb & 0xFF];
}

uint32_t Rounded(const double* light) {
    return (static_cast<uint32_t>(NearestComponent(light[0])) << 16) |
           (static_cast<uint32_t>(NearestComponent(light[1])) << 8) | NearestComponent(light[2]);
}

}  // namespace

double GentleLuminanceStep() {
    static const double step = Step(FlashLuminanceStep, 1);
    return step;
}

double GentleRedStep() {
    static const double step = Step(FlashRedStep, 3);
    return step;
}

void ResetGentlePicture(GentlePicture& picture) {
    std::memset(picture.rgb, 0, sizeof picture.rgb);
    std::memset(picture.light, 0, sizeof picture.light);  // 0.0 is all-zero bytes
    picture.unsettled = 0;
    picture.conversions = 0;
}

bool TemperPicture(GentlePicture& picture, const uint32_t* target) {
    const double lumaStep = GentleLuminanceStep();
    const double redStep = GentleRedStep();
    const double* linear = LinearLightTable();
    bool changed = false;
    uint32_t unsettled = 0;
    for (int i = 0; i < RefreshPixels; ++i) {
        double* now = picture.light[i];
        double want[3];
        Light(linear, target[i], want);
        if (picture.rgb[i] == target[i] && now[0] == want[0] && now[1] == want[1] && now[2] == want[2]) continue;
        const double dr = want[0] - now[0], dg = want[1] - now[1], db = want[2] - now[2];
        // The share of the way taken this refresh: the luminance is linear along the
        // line, and the red amount changes at most as fast as R - G - B does (not at
        // all while R - G - B stays at or below 0 at both ends).
        double share = 1;
        const double luma = std::fabs(Luminance(dr, dg, db));
        if (luma > lumaStep) share = lumaStep / luma;
        const double redNow = now[0] - now[1] - now[2], redWant = want[0] - want[1] - want[2];
        const double red = std::fabs(redWant - redNow);
        if ((redNow > 0 || redWant > 0) && red * share > redStep) share = redStep / red;
        if (share >= 1) {
            std::memcpy(now, want, sizeof want);
        } else {
            now[0] += share * dr;
            now[1] += share * dg;
            now[2] += share * db;
            ++unsettled;
        }
        const uint32_t shown = share >= 1 ? target[i] : Rounded(now);
        if (shown != picture.rgb[i]) changed = true;
        picture.rgb[i] = shown;
    }
    picture.unsettled = unsettled;
    return changed;
}

bool TemperRefresh(GentlePicture& picture, const Refresh& refresh) {
    RefreshToRgb(refresh, picture.target);
    return TemperPicture(picture, picture.target);
}

bool GentleShowsDisplay(const GentlePicture& picture, const Refresh& sample) {
    return GentleSettled(picture) && RefreshShowsDisplay(sample);
}

bool TemperDisplay(GentlePicture& picture, Refresh& sample, uint64_t refreshes) {
    const bool displayUnchanged = RefreshShowsDisplay(sample);
    // Converting the whole picture again to change nothing would cost a slow machine
    // more than a refresh, every refresh, leaving the show's thread no time to draw.
    if (displayUnchanged && GentleSettled(picture)) return false;
    if (!displayUnchanged) SampleRefresh(sample);
    RefreshToRgb(sample, picture.target);
    ++picture.conversions;
    bool changed = false;
    for (uint64_t i = 0; i < std::min(refreshes, GentleCatchUpRefreshes); ++i) {
        if (i > 0 && GentleSettled(picture)) break;
        changed = TemperPicture(picture, picture.target) || changed;
    }
    return changed;
}
