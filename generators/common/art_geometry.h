// Plane geometry for drawing the show's pictures: points, distances to shapes,
// smooth paths. Distances are signed: negative inside a shape.
#pragma once
#include <cmath>
#include <vector>

struct Vec2 {
    double x = 0;
    double y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
// a turned by `angle` radians (counter-clockwise with y down is clockwise on screen).
inline Vec2 Rotate(Vec2 a, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * a.x - s * a.y, s * a.x + c * a.y};
}

inline double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double Mix(double a, double b, double t) { return a + (b - a) * t; }
// Hermite step: 0 below e0, 1 above e1, 3t^2 - 2t^3 between.
inline double SmoothStep(double e0, double e1, double v) {
    const double t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

inline double SdCircle(Vec2 p, Vec2 centre, double radius) { return Length(p - centre) - radius; }
// Ellipse distance, approximated by scaling (good near the outline).
double SdEllipse(Vec2 p, Vec2 centre, double rx, double ry);
// Box of half sizes (hx, hy) with corners rounded by `radius`.
double SdRoundBox(Vec2 p, Vec2 centre, double hx, double hy, double radius);
// Distance to the segment a-b; `t` (optional) receives the nearest point's 0..1 parameter.
double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b, double* t = nullptr);
// Signed distance to a closed polygon (negative inside).
double SdPolygon(Vec2 p, const std::vector<Vec2>& corners);

// A polyline with its arc lengths, for strokes, tubes and ribbons.
struct Path {
    std::vector<Vec2> points;
    std::vector<double> arc;  // arc length at each point
};

struct PathHit {
    double distance = 1e30;  // to the nearest point of the path
    double s = 0;            // arc length of that point
    double side = 0;         // signed offset: > 0 left of the direction of travel
    Vec2 tangent;            // unit direction there
};

// Catmull-Rom curve through the control points, `steps` points per span.
Path SmoothPath(const std::vector<Vec2>& controls, int steps);
// The path's nearest point to p.
PathHit NearestOnPath(const Path& path, Vec2 p);
// The point at arc length s (clamped to the path).
Vec2 PointAt(const Path& path, double s);
