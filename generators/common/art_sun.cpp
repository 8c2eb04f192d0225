// The sun emblem texture: a ring of faceted rays, long and short in turn, around
// a bevelled rim and a disc that holds a stylised Q, all shaded through the gold
// ramp 64..74 with 0 (transparent) outside. The emblem is shown turned at every
// angle and enlarged, so it is drawn about the centre, nearly radially
// symmetric, with no light direction of its own, and finely anti-aliased.
// Distances below are in design units (kScale texels each).
//
// The display's pixels are 1.2 times as tall as wide, and the emblem is seen two
// ways: unturned, one texel per pixel, in the composed picture, and turning in
// the opening scene. Drawn round in the texture it would be a steady 1.2 : 1
// oval in both; drawn 1.2 times narrower along v it is round in the composed
// picture but swings between 1.0 and 1.46 : 1 twice a turn. It is drawn 1.07
// times narrower along v: turning, it stays between 1.11 and 1.30 : 1 (1.21 at
// the median turn), and the composed picture shows it at 1.13 : 1. The turn
// comes closest to round at angles 192 and 448 of 512.
#include <algorithm>
#include <cmath>

#include "generators/common/art_pictures.h"
#include "generators/common/art_render.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The texture turns about texel (64, 64). The turned square on screen always
// shows the disc of radius 45 about it (the circle inscribed in the square, at
// a scale of 1.41 texels per pixel), and the composed picture shows texture
// columns 20..105 and rows 26..102; the whole emblem lies inside both: it is
// designed at a ray length of 62 and drawn at kScale of that size, 40.6 texels
// along u and 38 along v.
const Vec2 kCentre{64.0, 64.0};
constexpr double kScale = 40.6 / 62.0;
constexpr double kSquash = 1.07;  // texels along v per design unit, over those along u

constexpr int kRayPairs = 12;          // 12 long rays, 12 short ones between
constexpr double kRayBase = 36.5;      // rays start under the rim
constexpr double kLongTip = 62.0;
constexpr double kShortTip = 52.5;
constexpr double kLongHalfWidth = 7.2;  // half width at the base
constexpr double kShortHalfWidth = 5.0;
constexpr double kRayBend = 0.0045;    // the rays curl slightly, all the same way

constexpr double kRimInner = 31.5, kRimOuter = 37.5;
constexpr double kBeadRadius = 28.2;   // a ring of beads inside the rim
constexpr int kBeads = 20;

// The Q: a ring a little above the centre and a pointed tail. The opening
// scene shows the texture reflected as well as turned, so the Q is drawn
// mirrored (its tail to the lower left) and reads the right way round there;
// the composed picture, flipped top to bottom, shows it upside down.
const Vec2 kQCentre{64.0, 62.0};
constexpr double kQRadius = 12.8, kQHalfStroke = 3.3;
const Vec2 kTailStart{62.5, 66.5}, kTailEnd{49.0, 80.5};

// A facet ray: returns the brightness where p lies on ray `k` (with its tip and
// base width), or -1 outside it. The two halves of each ray catch the light
// differently, like a cut metal star; the ridge is brightest.
double RayLevel(double r, double angle, int k, double tip, double halfWidth) {
    if (r < kRayBase - 3 || r > tip) return -1;
    const double axis = 2 * kPi * k / (2 * kRayPairs) + kRayBend * (r - kRayBase) * (r - kRayBase) / r;
    double delta = angle - axis;
    delta = std::remainder(delta, 2 * kPi);
    const double across = r * std::sin(delta);
    const double t = Clamp01((r - kRayBase) / (tip - kRayBase));
    const double width = halfWidth * (1 - t) + 0.15;
    if (std::fabs(across) > width || std::cos(delta) < 0) return -1;
    const double u = std::fabs(across) / width;  // 0 on the ridge, 1 at the edge
    const double facet = across > 0 ? 0.98 - 0.30 * u : 0.80 - 0.30 * u;
    return facet - 0.12 * t;  // the tips a little darker than the roots
}

Shade SunAt(Vec2 texel) {
    const Vec2 p = kCentre + (DesignPoint(texel, kSquash, kCentre.y, kCentre.y) - kCentre) * (1 / kScale);
    const Vec2 d = p - kCentre;
    const double r = Length(d);
    const double angle = std::atan2(d.y, d.x);
    if (r >= kRimOuter) {
        double best = -1;
        for (int k = 0; k < 2 * kRayPairs; ++k) {
            const bool longRay = k % 2 == 0;
            best = std::max(best, RayLevel(r, angle, k, longRay ? kLongTip : kShortTip,
                                           longRay ? kLongHalfWidth : kShortHalfWidth));
        }
        if (best < 0) return {};
        return {0, best};
    }
    if (r >= kRimInner) {
        // A rounded rim: brightest along its crest, with a thin dark groove inside.
        const double h = (r - (kRimInner + kRimOuter) / 2) / ((kRimOuter - kRimInner) / 2);
        return {0, 0.42 + 0.56 * std::sqrt(std::max(0.0, 1 - h * h))};
    }
    // The disc: a soft dish, darkest at its edge, with beads and the Q.
    double level = 0.36 + 0.10 * (1 - r / kRimInner);
    if (r > kRimInner - 1.2) level = 0.18;  // the groove under the rim
    const double beadAngle = 2 * kPi / kBeads;
    const double nearest = std::round(angle / beadAngle) * beadAngle;
    const Vec2 bead = kCentre + Vec2{std::cos(nearest), std::sin(nearest)} * kBeadRadius;
    const double beadDistance = Length(p - bead);
    if (beadDistance < 1.9) level = 0.95 - 0.35 * beadDistance / 1.9;

    double tailT = 0;
    const double tailDistance = DistanceToSegment(p, kTailStart, kTailEnd, &tailT);
    const double tailHalf = kQHalfStroke * (1.2 - 0.6 * tailT);
    const double ringDistance = std::fabs(Length(p - kQCentre) - kQRadius);
    const double ringU = ringDistance / kQHalfStroke, tailU = tailDistance / tailHalf;
    const double u = std::min(ringU, tailU);
    if (u < 1) return {0, 1.0 - 0.38 * u * u};
    if (u < 1.45) return {0, 0.14};  // engraved shadow around the letter
    return {0, level};
}

}  // namespace

std::vector<uint8_t> DrawSunTexture() { return RenderIndexed(128, 128, 8, SunAt, {{64, 11}}); }
