// Distances to shapes and smooth paths for the picture generators.
#include "generators/common/art_geometry.h"

#include <algorithm>

// Measures signed distances from a point to shapes, and turns control points into polylines that
// can be searched by nearest point or by arc length. DistanceToSegment carries both the polygon
// distance and the path search. SmoothPath fills a path's points and arc lengths in step, and the
// two lookups index both arrays together, so their sizes must stay equal.
double SdEllipse(Vec2 p, Vec2 centre, double rx, double ry) {
    const Vec2 d = p - centre;
    // k is 1 on the outline. With radii 29 and 27, the centre gives -27, and a point 58 to the
    // right has k = 2 and gives 27.
    const double k = std::sqrt((d.x * d.x) / (rx * rx) + (d.y * d.y) / (ry * ry));
    return (k - 1) * std::min(rx, ry);
}

double SdRoundBox(Vec2 p, Vec2 centre, double hx, double hy, double radius) {
    const double qx = std::fabs(p.x - centre.x) - hx + radius;
    const double qy = std::fabs(p.y - centre.y) - hy + radius;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    // The root measures outside the inner box; the min term is non-zero only within it, and gives
    // the depth.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b, double* t) {
    const Vec2 ab = b - a;
    const double len2 = Dot(ab, ab);
    // A segment of zero length takes u = 0, which avoids 0 / 0 and measures to a.
    const double u = len2 > 0 ? Clamp01(Dot(p - a, ab) / len2) : 0;
    if (t) *t = u;
    return Length(p - (a + ab * u));
}

double SdPolygon(Vec2 p, const std::vector<Vec2>& corners) {
    double best = 1e30;
    bool inside = false;
    // j starts at the last corner, so the closing edge is included.
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Vec2 a = corners[j], b = corners[i];
        best = std::min(best, DistanceToSegment(p, a, b));
        // Even-odd test: each edge crossed to the right of p flips the state. Horizontal edges
        // fail the first comparison, so the division never sees a zero height.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -best : best;
}

Path SmoothPath(const std::vector<Vec2>& controls, int steps) {
    Path path;
    const size_t n = controls.size();
    auto at = [&](long i) { return controls[static_cast<size_t>(std::clamp<long>(i, 0, static_cast<long>(n) - 1))]; };
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 p0 = at(static_cast<long>(i) - 1), p1 = at(static_cast<long>(i)), p2 = at(static_cast<long>(i) + 1),
                   p3 = at(static_cast<long>(i) + 2);
        // k stops short of the span's end, which the next span emits as its start; the last
        // control is added after the loop. Eight controls at 20 steps give 141 points.
        for (int k = 0; k < steps; ++k) {
            const double t = static_cast<double>(k) / steps, t2 = t * t, t3 = t2 * t;
            // Catmull-Rom basis: 0.5 * (2p1 + (-p0 + p2)t + (2p0 - 5p1 + 4p2 - p3)t^2 + (-p0 + 3p1 - 3p2 + p3)t^3)
            path.points.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                                   (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                                  0.5);
        }
    }
    path.points.push_back(controls.back());
    double s = 0;
    path.arc.push_back(0);
    for (size_t i = 1; i < path.points.size(); ++i) {
        s += Length(path.points[i] - path.points[i - 1]);
        path.arc.push_back(s);
    }
    return path;
}

PathHit NearestOnPath(const Path& path, Vec2 p) {
    PathHit hit;
    for (size_t i = 0; i + 1 < path.points.size(); ++i) {
        const Vec2 a = path.points[i], b = path.points[i + 1];
        double t = 0;
        const double d = DistanceToSegment(p, a, b, &t);
        // On a tie the earlier segment stays.
        if (d < hit.distance) {
            const Vec2 ab = b - a;
            const double len = Length(ab);
            hit.distance = d;
            hit.s = path.arc[i] + t * len;
            hit.tangent = len > 0 ? ab * (1 / len) : Vec2{1, 0};
            // Left of travel in screen coordinates (y down): positive cross product.
            hit.side = Cross(hit.tangent, p - a) >= 0 ? d : -d;
        }
    }
    return hit;
}

Vec2 PointAt(const Path& path, double s) {
    if (s <= 0) return path.points.front();
    for (size_t i = 0; i + 1 < path.points.size(); ++i) {
        if (s <= path.arc[i + 1]) {
            const double len = path.arc[i + 1] - path.arc[i];
            const double t = len > 0 ? (s - path.arc[i]) / len : 0;
            return path.points[i] + (path.points[i + 1] - path.points[i]) * t;
        }
    }
    return path.points.back();
}
