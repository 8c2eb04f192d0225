// The mascot: a cartoon creature with big eyes, two feelers and stubby arms,
// whose body is a long ringed tube that narrows into a cable ending in a plug.
// Cartoon style: every part has a dark outline, shading from the upper left.
// Ramps: pale greys to white 96..113 (eyes, hands, plug), blues 114..129 (the
// body), purples 130..145 (rings, feelers, cable). Background 0; the last row
// stays empty. The design is in square units one pixel wide and the picture's
// rows are 1.2 of them tall (design y = 1.2 row), so eyes, pupils and the
// body's rings show round on the 4:3 display.
#include <algorithm>
#include <cmath>

#include "generators/common/art_pictures.h"
#include "generators/common/art_render.h"

namespace {

enum MascotRamp { kPale = 0, kBlue = 1, kPurple = 2 };
const std::vector<RampRange> kMascotRamps = {{96, 18}, {114, 16}, {130, 16}};

constexpr double kOutline = 1.25;  // outline width in design units
constexpr double kInk = 0.0;       // outline: the darkest blue

const Vec2 kLightDir{-0.6, -0.8};  // towards the light, in the picture plane

// Brightness of a round part at p: centre c, radius r; brightest towards the light.
double Ball(Vec2 p, Vec2 c, double r, double base, double range) {
    const Vec2 o = (p - c) * (1 / r);
    const double z = std::sqrt(std::max(0.0, 1 - Dot(o, o)));
    const double diffuse = std::max(0.0, 0.55 * z + 0.55 * Dot(o, kLightDir));
    return base + range * diffuse;
}

// A layer hit: its distance (negative inside) and the shade it shows.
struct Layer {
    double distance;
    Shade shade;
    bool outlined;
};

// The body's centre line, head to cable end, and its plug.
const Path& BodyPath() {
    static const Path path =
        SmoothPath({{37, 57.6}, {33, 74.4}, {29, 93.6}, {31, 112.8}, {39, 127.2}, {46, 136.8}, {52, 146.4}, {52, 154.8}},
                   20);
    return path;
}
constexpr double kBodyEnd = 91;  // arc length where the tube has narrowed into the cable

double BodyRadius(double s) {
    const double tube = Mix(11.5, 9.0, Clamp01(s / kBodyEnd));
    return Mix(tube, 2.0, SmoothStep(kBodyEnd - 8, kBodyEnd + 2, s));
}

const Vec2 kPlugCentre{52, 160.2};

Layer BodyLayer(Vec2 p) {
    const PathHit hit = NearestOnPath(BodyPath(), p);
    const double r = BodyRadius(hit.s);
    const double d = hit.distance - r;
    const double across = std::clamp(hit.side / r, -1.0, 1.0);
    const double z = std::sqrt(std::max(0.0, 1 - across * across));
    const Vec2 left{hit.tangent.y, -hit.tangent.x};
    const double light = 0.25 + 0.55 * z + 0.35 * across * Dot(left, kLightDir);
    if (hit.s > kBodyEnd - 4) return {d, {kPurple, 0.15 + 0.55 * light}, true};  // the cable
    // Purple rings round the tube, like a hose.
    const double ring = std::fmod(hit.s + 4, 11.0);
    if (hit.s > 10 && ring < 3.0) return {d, {kPurple, 0.2 + 0.7 * light}, true};
    return {d, {kBlue, 0.1 + 0.8 * light}, true};
}

Layer PlugLayer(Vec2 p) {
    // A rounded plug body with two prongs below it.
    const double body = SdRoundBox(p, kPlugCentre, 6.5, 4.5, 2.0);
    const Vec2 o = p - kPlugCentre;
    const double prongs = std::min(SdRoundBox(p, kPlugCentre + Vec2{-3, 7.2}, 1.3, 3.0, 0.5),
                                   SdRoundBox(p, kPlugCentre + Vec2{3, 7.2}, 1.3, 3.0, 0.5));
    if (prongs < 0 && body > -kOutline) return {prongs, {kPale, 0.8 - 0.12 * (o.y - 5)}, false};
    const double level = 0.45 + 0.35 * Clamp01(0.5 - o.x / 13 - o.y / 9) + (std::fabs(o.y + 1.5) < 0.8 ? 0.15 : 0);
    return {body, {kPale, level}, true};
}

Layer HeadLayer(Vec2 p) {
    const Vec2 c{37, 37.2};
    const double d = SdEllipse(p, c, 29, 27);
    Vec2 o = p - c;
    o = {o.x / 29, o.y / 27};
    const double z = std::sqrt(std::max(0.0, 1 - Dot(o, o)));
    double level = 0.12 + 0.55 * z + 0.4 * std::max(0.0, Dot(o, kLightDir));
    level = std::min(level, 1.0);
    // The mouth: a wide smile under the eyes.
    const double smile = std::fabs(p.y - (57.6 - 0.014 * (p.x - 37) * (p.x - 37)));
    if (std::fabs(p.x - 37) < 11 && smile < 1.0) return {d, {kBlue, kInk}, true};
    // Cheeks: a purple flush under each eye.
    if (SdEllipse(p, {16, 50.4}, 5, 3.2) < 0 || SdEllipse(p, {58, 50.4}, 5, 3.2) < 0) return {d, {kPurple, 0.55}, true};
    return {d, {kBlue, level}, true};
}

Layer EyeLayer(Vec2 p, Vec2 c) {
    const double d = SdEllipse(p, c, 11, 13);
    const Vec2 pupil = c + Vec2{-3.6, 3.0};
    if (Length(p - (pupil + Vec2{-1.7, -2.3})) < 1.7) return {d, {kPale, 1.0}, true};  // the glint
    if (Length(p - pupil) < 5.8) return {d, {kPurple, Ball(p, pupil, 5.8, 0.02, 0.25)}, true};
    // The white, a little grey towards its lower right.
    const Vec2 o = {(p.x - c.x) / 11, (p.y - c.y) / 13};
    return {d, {kPale, 0.98 - 0.25 * Clamp01(0.6 * o.x + 0.8 * o.y + 0.2)}, true};
}

Layer FeelerLayer(Vec2 p, Vec2 root, Vec2 tip) {
    const double stalk = DistanceToSegment(p, root, tip) - 1.4;
    const double ball = SdCircle(p, tip, 3.8);
    if (ball < stalk) return {ball, {kPurple, Ball(p, tip, 3.8, 0.25, 0.75)}, true};
    return {stalk, {kBlue, 0.5}, true};
}

Layer ArmLayer(Vec2 p, Vec2 shoulder, Vec2 hand) {
    const double arm = DistanceToSegment(p, shoulder, hand) - 2.6;
    const double fist = SdCircle(p, hand, 4.0);
    if (fist < arm) return {fist, {kPale, Ball(p, hand, 4.0, 0.35, 0.6)}, true};
    return {arm, {kBlue, 0.5}, true};
}

Shade MascotAt(Vec2 pixel) {
    if (pixel.y >= 145) return {};
    const Vec2 p = DesignPoint(pixel, kPixelAspect, 0, 0);
    // Front to back; the first layer covering p shows, with its outline.
    const Layer layers[] = {
        EyeLayer(p, {25, 33.6}),
        EyeLayer(p, {49, 33.6}),
        HeadLayer(p),
        FeelerLayer(p, {28, 13.2}, {17, 6.6}),
        FeelerLayer(p, {46, 13.2}, {57, 6.6}),
        ArmLayer(p, {24, 81.6}, {9, 69.6}),
        ArmLayer(p, {38, 88.8}, {56, 79.2}),
        BodyLayer(p),
        PlugLayer(p),
    };
    for (const Layer& layer : layers) {
        if (layer.distance >= 0) continue;
        if (layer.outlined && layer.distance > -kOutline) return {kBlue, kInk};
        return layer.shade;
    }
    return {};
}

}  // namespace

std::vector<uint8_t> DrawMascot() { return RenderIndexed(75, 146, 6, MascotAt, kMascotRamps); }
