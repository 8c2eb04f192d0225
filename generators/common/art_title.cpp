// The title picture: a paint tube lying at the foot of the picture, squeezed,
// its paint running out of the nozzle in one ribbon that writes "Quillmoor";
// the unscrewed cap lies beside it. Drawn in rows 53..195 only, shaded through
// the title ramps with one light from the upper left. The design is in square
// units, one pixel wide, and the picture's rows are 1.2 of them tall, so on the
// 4:3 display the i's dot and the cap show round and the letters keep the
// proportions they are drawn with.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "generators/common/art_pictures.h"
#include "generators/common/art_render.h"
#include "generators/common/art_stroke.h"

namespace {

// Ramps of the picture palette used here (indices into kTitleRamps).
enum TitleRamp { kCoolGrey = 0, kBrightGrey = 1, kPaint = 2, kCapGrey = 3, kLabel = 4 };
const std::vector<RampRange> kTitleRamps = {{1, 14}, {16, 15}, {33, 15}, {51, 12}, {85, 11}};

constexpr int kFirstRow = 53, kLastRow = 195;

// ---- lighting ------------------------------------------------------------------

struct Vec3 {
    double x, y, z;
};
double Dot3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalized(Vec3 a) {
    const double l = std::sqrt(Dot3(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
const Vec3 kLight = Normalized({-0.55, -0.65, 0.75});
const Vec3 kHalfway = Normalized({kLight.x, kLight.y, kLight.z + 1});

// Brightness of a surface with normal n: ambient + diffuse + a highlight of the
// given sharpness and strength.
double Lit(Vec3 n, double ambient, double diffuse, double shininess, double highlight) {
    const double d = std::max(0.0, Dot3(n, kLight));
    const double h = std::pow(std::max(0.0, Dot3(n, kHalfway)), shininess);
    return ambient + diffuse * d + highlight * h;
}

// The normal of a round body seen from the side: `across` -1..1 over its width,
// `side` the unit direction in the picture from the axis towards across = 1.
Vec3 CylinderNormal(double across, Vec2 side) {
    const double z = std::sqrt(std::max(0.0, 1 - across * across));
    return {side.x * across, side.y * across, z};
}

// ---- the paint ribbon ------------------------------------------------------------

// The lettering as written, letter by letter: each letter's points are relative
// to its own start (baseline y = 150, x-height at 118, ascenders at 66), and
// each letter begins where the previous one's advance ends. The first point is
// the tube's nozzle: the ribbon starts as the tail of the Q.
struct Letter {
    double advance;
    std::vector<Vec2> points;
};

const Letter kLetters[] = {
    // Q: the tail from the nozzle into the bowl, then round the bowl anticlockwise
    {78, {{94, 161}, {84, 154}, {72, 148}, {58, 150}, {42, 154}, {25, 148}, {12, 130}, {8, 104}, {14, 81}, {28, 66},
          {46, 62}, {62, 70}, {72, 90}, {74, 114}, {69, 134}, {72, 148}, {82, 151}}},
    // u
    {32, {{7, 138}, {10, 118}, {10, 140}, {15, 150}, {23, 150}, {28, 140}, {30, 118}, {30, 141}, {34, 150}, {40, 149}}},
    // i (its dot is a separate dab)
    {20, {{12, 133}, {15, 118}, {15, 142}, {19, 150}, {26, 148}}},
    // l
    {20, {{13, 126}, {21, 98}, {23, 76}, {18, 66}, {12, 75}, {11, 104}, {12, 140}, {17, 150}, {25, 148}}},
    // l
    {22, {{13, 126}, {21, 98}, {23, 76}, {18, 66}, {12, 75}, {11, 104}, {12, 140}, {17, 150}, {25, 147}}},
    // m: a lead-in, a stem and two arches
    {70, {{10, 132}, {13, 118}, {14, 150}, {15, 133}, {23, 119}, {32, 117}, {39, 123}, {40, 150}, {41, 133},
          {49, 119}, {58, 117}, {65, 123}, {66, 142}, {71, 150}}},
    // o: a loop entered and left along its foot, drawn anticlockwise, the
    // second pass over the foot hiding the first
    {32, {{6, 151}, {16, 151}, {25, 145}, {28, 133}, {23, 121}, {14, 117}, {5, 121}, {1, 133}, {5, 146}, {14, 151},
          {24, 150}, {31, 146}}},
    // o
    {34, {{6, 151}, {16, 151}, {25, 145}, {28, 133}, {23, 121}, {14, 117}, {5, 121}, {1, 133}, {5, 146}, {14, 151},
          {24, 150}, {31, 146}}},
    // r: a small peak, the stem, and the shoulder flicked out
    {36, {{5, 114}, {8, 124}, {8, 150}, {9, 134}, {15, 121}, {23, 116}, {33, 120}}},
};

// The i's dot, relative to the i.
const Vec2 kIDot{16, 101};

// The start of each letter in design space.
double LetterStart(size_t index) {
    double x = 0;
    for (size_t i = 0; i < index; ++i) x += kLetters[i].advance;
    return x;
}

// Design space to picture: the word fitted to x 14..310.
Vec2 ToPicture(Vec2 d) {
    static const double width = [] {
        double right = 0;
        for (size_t i = 0; i < std::size(kLetters); ++i)
            for (const Vec2& p : kLetters[i].points) right = std::max(right, LetterStart(i) + p.x);
        return right - 8;
    }();
    return {14 + (d.x - 8) * (296.0 / width), d.y - 2};
}

const Stroke& Ribbon() {
    static const Stroke stroke = [] {
        std::vector<Vec2> points;
        for (size_t i = 0; i < std::size(kLetters); ++i)
            for (const Vec2& d : kLetters[i].points) points.push_back(ToPicture(d + Vec2{LetterStart(i), 0}));
        Path path = SmoothPath(points, 14);
        const double length = path.arc.back();
        // Fuller where it leaves the nozzle, thinning as the paint runs out.
        auto halfWidth = [length](double s) {
            const double start = 5.4 - 1.3 * SmoothStep(0, 40, s);
            const double end = SmoothStep(length, length - 30, s);
            return start * (0.25 + 0.75 * end);
        };
        return Stroke(std::move(path), halfWidth, 5.4);
    }();
    return stroke;
}

// ---- the wet shine ----------------------------------------------------------------

// The two greys of a highlight: its pale core, and the one shade between the
// core and the paint that its edges and ends taper through.
constexpr double kShineCore = 0.93, kShineEdge = 0.62;

// Where the ribbon's crest (the line across it whose normal comes nearest the
// halfway vector) lies, as `across` -1..1, for a ribbon whose across > 0 side
// faces `facing`; `strength` is how strongly the crest faces the light: 0 when
// the ribbon runs towards the light, 1 when it runs square to it.
struct Crest {
    double across;
    double strength;
};

Crest CrestOf(Vec2 facing) {
    const double hSide = facing.x * kHalfway.x + facing.y * kHalfway.y;
    const double hFlat = std::sqrt(kHalfway.x * kHalfway.x + kHalfway.y * kHalfway.y);
    return {hSide / std::sqrt(hSide * hSide + kHalfway.z * kHalfway.z), std::fabs(hSide) / hFlat};
}

// One highlight: a streak along the crest from arc length `from` to `to`.
struct Streak {
    double from, to;
};

// The highlights of the ribbon: a few long streaks where the ribbon runs
// nearly square to the light and bends little over the streak's length, one
// stretch of the crest each, with room between them.
const std::vector<Streak>& Streaks() {
    static const std::vector<Streak> streaks = [] {
        const Path& path = Ribbon().path();
        constexpr double kStep = 0.5, kMinLength = 14, kMaxLength = 30, kGap = 40, kNozzle = 16, kTail = 24;
        const double length = path.arc.back();
        auto directionAt = [&](double s) {
            const Vec2 d = PointAt(path, s + 1) - PointAt(path, s - 1);
            return d * (1 / std::max(Length(d), 1e-9));
        };
        auto suits = [&](double s) {
            const Vec2 t = directionAt(s);
            const Vec2 ahead = directionAt(s + 6), behind = directionAt(s - 6);
            return CrestOf({-t.y, t.x}).strength > 0.55 && Dot(ahead, behind) > 0.8;
        };
        std::vector<Streak> list;
        double s = kNozzle;
        while (s < length - kTail) {
            if (!suits(s)) {
                s += kStep;
                continue;
            }
            double end = s;
            while (end < length - kTail && end - s < kMaxLength && suits(end + kStep)) end += kStep;
            if (end - s >= kMinLength) {
                list.push_back({s, end});
                s = end + kGap;
            } else {
                s = end + kStep;
            }
        }
        return list;
    }();
    return streaks;
}

// The grey a point of the ribbon at arc length s and offset `across` shows
// when it lies on a highlight, or -1. Each streak swells from its ends to its
// middle: the edge shade reaches out to the ends, the core only in between.
double ShineAt(double s, double across, Vec2 facing) {
    for (const Streak& streak : Streaks()) {
        if (s <= streak.from || s >= streak.to) continue;
        const double t = (s - streak.from) / (streak.to - streak.from);
        const double swell = std::sin(3.141592653589793 * t);
        const double off = std::fabs(across - CrestOf(facing).across);
        if (off < 0.36 * swell - 0.08) return kShineCore;
        if (off < 0.58 * swell) return kShineEdge;
        return -1;
    }
    return -1;
}

Shade PaintAt(Vec2 p) {
    const Vec2 dot = ToPicture(kIDot + Vec2{LetterStart(2), 0});
    const double dd = Length(p - dot);
    if (dd < 4.6) {
        const Vec2 o = (p - dot) * (1 / 4.6);
        const double z = std::sqrt(std::max(0.0, 1 - Dot(o, o)));
        const Vec3 n{o.x, o.y, z};
        // The dot's highlight: a round core ringed by the edge shade.
        const double gloss = Dot3(n, kHalfway);
        if (gloss > 0.975) return {kBrightGrey, kShineCore};
        if (gloss > 0.94) return {kBrightGrey, kShineEdge};
        return {kPaint, Lit(n, 0.08, 0.75, 24, 0.35)};
    }
    const Stroke::Hit hit = Ribbon().At(p);
    if (!hit.inside) return {};
    const Vec2 facing{-hit.tangent.y, hit.tangent.x};  // the side where across > 0
    const Vec3 n = CylinderNormal(hit.across, facing);
    // Wet paint: along the crest the ribbon shows the light's own pale grey.
    const double shine = ShineAt(hit.s, hit.across, facing);
    if (shine >= 0) return {kBrightGrey, shine};
    // A soft groove along the middle, as paint from a ribbed nozzle has.
    const double groove = 0.06 * std::cos(hit.across * 9.0);
    return {kPaint, Lit(n, 0.16, 0.62, 14, 0.30) + groove};
}

// ---- the tube --------------------------------------------------------------------

// The tube lies along an axis from its nozzle tip (u = 0) to its crimped end.
struct TubeFrame {
    Vec2 tip;
    Vec2 along;  // unit direction from the nozzle towards the crimped end
    Vec2 side;   // unit direction across, downwards in the picture
};

const TubeFrame& Frame() {
    static const TubeFrame frame = [] {
        const Path& path = Ribbon().path();
        TubeFrame f;
        f.tip = path.points.front();
        f.along = Rotate(Vec2{1, 0}, 0.11);
        f.side = {-f.along.y, f.along.x};
        return f;
    }();
    return frame;
}

constexpr double kNozzleEnd = 9, kThreadEnd = 17, kShoulderEnd = 27, kCrimpStart = 118, kTubeEnd = 130;
constexpr double kLabelStart = 42, kLabelEnd = 100, kSwatchStart = 78, kSwatchEnd = 94;

// The label's print, darker than the label: a brand name of tall letters and,
// under it, a line of small print, both broken into words. Letters are strokes
// of the printing pitch; a few of the brand name's reach higher, like capitals
// and ascenders, so the row reads as lettering at the picture's size.
bool PrintedOnLabel(double u, double across) {
    struct Line {
        double start, end, top, bottom, pitch, ink;
        int wordLetters;
    };
    static const Line kLines[2] = {{46, 75, -0.66, -0.22, 3.3, 0.62, 5}, {46, 73, 0.00, 0.20, 2.1, 0.55, 4}};
    for (const Line& line : kLines) {
        if (u < line.start || u > line.end || across > line.bottom) continue;
        const int letter = static_cast<int>((u - line.start) / line.pitch);
        if (letter % (line.wordLetters + 1) == line.wordLetters) continue;  // the space between words
        const double top = (letter * 7 % 5 == 0) ? line.top - 0.10 : line.top;
        if (across < top) continue;
        const double x = std::fmod(u - line.start, line.pitch) / (line.ink * line.pitch);  // 0..1 across the letter
        if (x >= 1) continue;
        // Round letters of the brand name keep a counter open in their middle.
        const bool round = line.wordLetters == 5 && letter % 3 != 1;
        const double y = (across - line.top) / (line.bottom - line.top);
        if (round && x > 0.3 && x < 0.7 && y > 0.3 && y < 0.75) continue;
        return true;
    }
    return false;
}

// The body's half width at u: the paint pushed forward swells it just behind
// the shoulder; towards the end, squeezed empty, it narrows to a waist and then
// opens into the flat crimped seal.
double BodyRadius(double u) {
    double r = 15.0 + 3.4 * std::exp(-std::pow((u - 38) / 13.0, 2));  // the swell
    r -= 7.5 * SmoothStep(58, 110, u);                                 // squeezed flat
    r += 4.0 * SmoothStep(109, kCrimpStart, u);                        // into the seal
    return r;
}

double TubeRadius(double u) {
    if (u < kNozzleEnd) return 4.6;
    if (u < kThreadEnd) return 6.2;
    if (u < kShoulderEnd) return Mix(6.2, BodyRadius(kShoulderEnd), SmoothStep(kThreadEnd, kShoulderEnd, u));
    return BodyRadius(u);
}

Shade TubeAt(Vec2 p) {
    const TubeFrame& f = Frame();
    const Vec2 d = p - f.tip;
    const double u = Dot(d, f.along), v = Dot(d, f.side);
    if (u < -0.5 || u > kTubeEnd) return {};
    if (u >= kCrimpStart) {
        // The crimped seal: a flat band with pressed ribs and a serrated edge.
        const double half = TubeRadius(kCrimpStart) + 0.6;
        const double teeth = 1.2 * std::fabs(std::remainder(v, 3.0)) / 1.5;
        if (std::fabs(v) > half || u > kTubeEnd - teeth) return {};
        const double rib = 0.5 + 0.5 * std::cos((u - kCrimpStart) * 2.2);
        return {kBrightGrey, 0.45 + 0.25 * rib - 0.15 * v / half};
    }
    const double r = TubeRadius(u);
    if (std::fabs(v) > r) return {};
    const double across = v / r;
    Vec3 n = CylinderNormal(across, f.side);
    if (u < kThreadEnd) {
        // Nozzle and thread: darker metal, the thread as bright and dark rings.
        double level = Lit(n, 0.10, 0.65, 18, 0.35);
        if (u >= kNozzleEnd) level *= 0.75 + 0.25 * std::cos((u - kNozzleEnd) * 2.4);
        if (u < 1.2) level *= 0.6;  // the opening's rim
        return {kCoolGrey, level};
    }
    if (u < kShoulderEnd) {
        // The shoulder faces forward and to the nozzle: tilt the normal that way.
        const double tilt = 0.55;
        n = Normalized({n.x - f.along.x * tilt, n.y - f.along.y * tilt, n.z});
        return {kBrightGrey, Lit(n, 0.05, 0.55, 30, 0.5)};
    }
    // The body's surface leans with its width: where the squeeze narrows it,
    // the surface faces along the axis (the slope of the radius, dr/du).
    const double slope = (TubeRadius(u + 0.5) - TubeRadius(u - 0.5));
    n = Normalized({n.x - f.along.x * slope * n.z * 1.6, n.y - f.along.y * slope * n.z * 1.6, n.z});
    // Creases of the squeeze: narrow folds running round the body, slanted,
    // crowding together where it is pinched.
    double crease = 0;
    for (const double c : {66.0, 80.0, 91.0, 99.0, 105.0, 110.0}) {
        const double w = (u - c - 5 * across) / 2.0;
        crease += -w * std::exp(-w * w) * (1 - 0.5 * across * across);
    }
    n = Normalized({n.x + f.along.x * crease * 0.9, n.y + f.along.y * crease * 0.9, n.z});
    if (u > kLabelStart && u < kLabelEnd) {
        // The label: purple with a bright band, silver edges, and a swatch of
        // the paint's own colour.
        if (u < kLabelStart + 1.6 || u > kLabelEnd - 1.6) return {kBrightGrey, Lit(n, 0.20, 0.65, 30, 0.5)};
        if (u > kSwatchStart && u < kSwatchEnd && std::fabs(across + 0.1) < 0.42)
            return {kPaint, Lit(n, 0.10, 0.7, 14, 0.3)};
        if (std::fabs(across - 0.55) < 0.09) return {kBrightGrey, Lit(n, 0.12, 0.6, 30, 0.4)};
        const double label = Lit(n, 0.10, 0.62, 16, 0.3);
        if (PrintedOnLabel(u, across)) return {kLabel, 0.35 * label};
        return {kLabel, label};
    }
    return {kBrightGrey, Lit(n, 0.06, 0.62, 34, 0.55)};
}

// ---- the cap ---------------------------------------------------------------------

// The unscrewed cap lies on its side, open end towards the tube: a short
// cylinder with a knurled grip, its mouth an ellipse showing the dark inside.
const Vec2 kCapCentre{272, 181};
constexpr double kCapTilt = -0.12;
constexpr double kCapHalfLength = 10, kCapRadius = 9.5, kCapEndDepth = 3.6;

Shade CapAt(Vec2 p) {
    const Vec2 axis = Rotate(Vec2{1, 0}, kCapTilt), side{-axis.y, axis.x};
    const Vec2 d = p - kCapCentre;
    const double u = Dot(d, axis), v = Dot(d, side);
    if (std::fabs(v) > kCapRadius) return {};
    const double across = v / kCapRadius;
    const double endBulge = kCapEndDepth * std::sqrt(std::max(0.0, 1 - across * across));
    // Mouth at u = -kCapHalfLength (an ellipse), closed end beyond u = +kCapHalfLength.
    const double mouth = (u + kCapHalfLength) / kCapEndDepth;
    if (mouth * mouth + across * across < 1) {
        const double inner = mouth * mouth / 0.55 + across * across / 0.7;
        if (inner < 1) return {kCapGrey, 0.10 + 0.12 * std::max(0.0, across)};  // the dark inside
        return {kCapGrey, 0.55 + 0.35 * std::max(0.0, -across)};              // the lip
    }
    if (u < -kCapHalfLength || u > kCapHalfLength + endBulge) return {};
    Vec3 n = CylinderNormal(across, side);
    if (u > kCapHalfLength) {
        // the domed end turns towards the viewer's right
        const double t = (u - kCapHalfLength) / std::max(endBulge, 1e-6);
        n = Normalized({n.x + axis.x * t * 1.2, n.y + axis.y * t * 1.2, n.z});
    }
    const double knurl = 0.5 + 0.5 * std::cos(across * 3.14159 * 7);
    return {kCapGrey, Lit(n, 0.08, 0.62, 20, 0.35) * (0.78 + 0.22 * knurl)};
}

// The design's lettering, tube and cap span design rows 62..192; they are shown
// centred in the picture's rows 53..195.
constexpr double kDesignMiddle = 127, kRowMiddle = 124;

Shade TitleAt(Vec2 pixel) {
    if (pixel.y < kFirstRow || pixel.y >= kLastRow + 1) return {};
    const Vec2 p = DesignPoint(pixel, kPixelAspect, kRowMiddle, kDesignMiddle);
    // The paint lies over the tube, except where it comes out of the nozzle.
    const Shade tube = TubeAt(p);
    if (tube.ramp >= 0 && Dot(p - Frame().tip, Frame().along) > -1.0 && Ribbon().At(p).s < 12) return tube;
    const Shade paint = PaintAt(p);
    if (paint.ramp >= 0) return paint;
    if (tube.ramp >= 0) return tube;
    return CapAt(p);
}

}  // namespace

std::vector<uint8_t> DrawTitlePicture() { return RenderIndexed(320, 200, 5, TitleAt, kTitleRamps); }
