// The finale animation: a large face in profile, looking right, with a big eye
// and a long nose, in four levels (0 background, 1 hair and dark lines, 2 skin,
// 3 highlights and the eye's white). Over frames 0..9 it first wobbles and
// swells, then cracks into pieces that drift apart, turn and shrink; the
// frames change smoothly, since the finale plays them forward and backward.
// The finale shows each pixel two columns wide and three scan lines tall, 0.9
// times as tall as wide: the face is designed in square units one row tall,
// so a pixel is 1/0.9 of them wide and the eye and the ear show as drawn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "generators/common/art_pictures.h"
#include "generators/common/art_random.h"
#include "generators/common/art_render.h"

namespace {

// ---- the face at rest ---------------------------------------------------------

// The head's outline, clockwise from the crown: brow, nose, lips, chin, neck,
// then the back of the head.
const std::vector<Vec2> kHeadOutline = {
    {66, 10},  {80, 15},  {89, 25},  {93, 38},  {95, 46},  {91, 52},  {96, 61},  {104, 71}, {111, 80},
    {104, 84}, {95, 84},  {97, 89},  {99, 93},  {93, 96},  {98, 100}, {94, 106}, {96, 113}, {91, 121},
    {80, 124}, {72, 126}, {70, 138}, {46, 138}, {45, 120}, {36, 106}, {24, 90},  {17, 70},  {17, 48},
    {24, 30},  {38, 16},  {52, 10}};

const std::vector<Vec2>& HeadPolygon() {
    static const std::vector<Vec2> polygon = [] {
        std::vector<Vec2> closed = kHeadOutline;
        closed.push_back(kHeadOutline.front());
        closed.push_back(kHeadOutline[1]);
        Path path = SmoothPath(closed, 8);
        path.points.resize(path.points.size() - 9);  // drop the repeated span
        return path.points;
    }();
    return polygon;
}

// The hairline: hair covers the crown and the back of the head above it.
bool InHair(Vec2 p) {
    const double line = 22 + 0.018 * (p.x - 86) * (p.x - 86);
    return p.y < line + (p.x < 52 ? (52 - p.x) * 1.2 : 0) && p.x < 88;
}

// Level of the unbroken face at p (0..3).
double FaceLevel(Vec2 p, double swell) {
    const double head = SdPolygon(p, HeadPolygon());
    if (head > 0) return 0;
    // The eye: an almond with a dark iris, under a heavy brow.
    const Vec2 eye{79, 50};
    const double eyeW = 10 * swell, eyeH = 5.2 * swell;
    const Vec2 e{(p.x - eye.x) / eyeW, (p.y - eye.y) / eyeH};
    const double almond = std::fabs(e.y) + e.x * e.x * 0.9;
    if (almond < 1) {
        const bool iris = Length(p - (eye + Vec2{3.5 * swell, 0.3})) < 3.4 * swell;
        const bool glint = Length(p - (eye + Vec2{2.5, -1.2})) < 1.0;
        return (iris && !glint) ? 0 : 3;
    }
    if (almond < 1.35 && e.y < 0.2) return 1;  // the lids
    const double brow = DistanceToSegment(p, {70, 40}, {89, 39.5});
    if (brow < 2.0 + 0.5 * (p.x - 70) / 19) return 1;
    // The ear, behind the cheek: its outline and the curl inside it.
    const double ear = SdEllipse(p, {44, 66}, 7.5, 11.5);
    if (std::fabs(ear) < 1.0) return 1;
    if (ear < 0) {
        const double curl = std::fabs(SdEllipse(p, {45.5, 66}, 3.8, 7));
        return (curl < 0.9 && p.x < 47) ? 1 : 2;
    }
    if (InHair(p)) {
        // Strands: a few lighter lines through the hair.
        const double strand = std::sin(p.x * 0.5 + p.y * 0.22);
        return (head > -2.5) ? 1 : (strand > 0.93 ? 2 : 1);
    }
    // The nostril, the mouth line and the crease at the nose's wing.
    if (SdEllipse(p, {98, 80}, 3.2, 1.4) < 0) return 1;
    if (DistanceToSegment(p, {88, 96.5}, {97, 96.5}) < 1.0) return 1;
    if (DistanceToSegment(p, {90, 74}, {93, 82}) < 0.8) return 1;
    // Light along the front of the face: a band just inside the outline where
    // it faces right (forehead, nose, lips, chin).
    if (head > -3.2 && p.x > 82 && p.y > 20 && p.y < 122) return 3;
    return 2;
}

// ---- distortion and breaking ------------------------------------------------------

struct Piece {
    Vec2 site;     // where the piece is in the unbroken face
    Vec2 drift;    // where it goes by the last frame
    double turn;   // how far it turns by the last frame, radians
};

const std::vector<Piece>& Pieces() {
    static const std::vector<Piece> pieces = [] {
        ArtRandom random(0x5EED2A11u);
        std::vector<Piece> list;
        const Vec2 centre{62, 72};
        for (int i = 0; i < 34; ++i) {
            Piece piece;
            piece.site = {random.Between(14, 114), random.Between(8, 138)};
            const Vec2 away = piece.site - centre;
            const double l = std::max(Length(away), 1.0);
            const double speed = random.Between(14, 30);
            piece.drift = away * (speed / l) + Vec2{random.Between(-6, 6), random.Between(-6, 6)};
            piece.turn = random.Between(-0.7, 0.7);
            list.push_back(piece);
        }
        return list;
    }();
    return pieces;
}

size_t NearestPiece(Vec2 p) {
    const std::vector<Piece>& pieces = Pieces();
    size_t best = 0;
    double bestD = 1e30;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Vec2 d = p - pieces[i].site;
        const double dd = Dot(d, d);
        if (dd < bestD) bestD = dd, best = i;
    }
    return best;
}

// The face at p in frame t (0..1): a growing wobble and swelling eye first,
// then pieces that separate.
double FrameLevel(Vec2 p, double t) {
    const double wobble = SmoothStep(0.0, 0.55, t);
    const double breakUp = SmoothStep(0.3, 1.0, t);
    const double swell = 1 + 0.35 * wobble;
    // Which piece covers p: undo each piece's motion and keep the one whose
    // own cell the point lands in (pieces also shrink as they fly).
    Vec2 source = p;
    if (breakUp > 0) {
        const std::vector<Piece>& pieces = Pieces();
        const double shrink = 1 - 0.25 * breakUp;
        bool covered = false;
        for (size_t i = 0; i < pieces.size() && !covered; ++i) {
            const Piece& piece = pieces[i];
            const Vec2 placed = piece.site + piece.drift * (breakUp * breakUp);
            const Vec2 back = piece.site + Rotate(p - placed, -piece.turn * breakUp) * (1 / shrink);
            if (NearestPiece(back) == i) {
                source = back;
                covered = true;
            }
        }
        if (!covered) return 0;
    }
    // The wobble: a travelling ripple pulling the profile back and forth.
    const Vec2 warped = source + Vec2{4.5 * wobble * std::sin(source.y * 0.11 + 6 * t),
                                      2.5 * wobble * std::sin(source.x * 0.09 - 4 * t)};
    // The nose stretches forward.
    const Vec2 nose{100, 75};
    const double pull = 10 * wobble * std::exp(-Dot(warped - nose, warped - nose) / 300);
    return FaceLevel(warped - Vec2{pull, 0}, swell) / 3;
}

}  // namespace

std::vector<uint8_t> DrawAnimationFrame(int frame) {
    const double t = frame / 9.0;
    const Vec2 centre{64, 64};
    const std::vector<double> grey = RenderGrey(128, 128, 3, [t, centre](Vec2 p) {
        // Rows keep their design rows; columns are spread by 1 / 0.9.
        return FrameLevel(centre + (DesignPoint(p, kFinalePixelAspect, 64, 64) - centre) * (1 / kFinalePixelAspect), t);
    });
    std::vector<uint8_t> pixels(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) pixels[i] = static_cast<uint8_t>(std::lround(grey[i] * 3));
    return pixels;
}
