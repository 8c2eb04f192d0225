// Brush strokes over a grid of cells, each listing the path segments that can
// reach it, so a lookup tests only a few segments.
#include "generators/common/art_stroke.h"

#include <algorithm>
#include <cmath>

Stroke::Stroke(Path path, std::function<double(double)> halfWidth, double maxHalfWidth)
    : path_(std::move(path)), halfWidth_(std::move(halfWidth)), cell_(std::max(4.0, maxHalfWidth)) {
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const Vec2& p : path_.points) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    origin_ = {minX - maxHalfWidth - cell_, minY - maxHalfWidth - cell_};
    columns_ = static_cast<int>((maxX - minX + 2 * maxHalfWidth) / cell_) + 3;
    rows_ = static_cast<int>((maxY - minY + 2 * maxHalfWidth) / cell_) + 3;
    cells_.assign(static_cast<size_t>(columns_ * rows_), {});
    for (size_t i = 0; i + 1 < path_.points.size(); ++i) {
        const Vec2 a = path_.points[i], b = path_.points[i + 1];
        const int x0 = static_cast<int>((std::min(a.x, b.x) - maxHalfWidth - origin_.x) / cell_);
        const int x1 = static_cast<int>((std::max(a.x, b.x) + maxHalfWidth - origin_.x) / cell_);
        const int y0 = static_cast<int>((std::min(a.y, b.y) - maxHalfWidth - origin_.y) / cell_);
        const int y1 = static_cast<int>((std::max(a.y, b.y) + maxHalfWidth - origin_.y) / cell_);
        for (int y = std::max(0, y0); y <= std::min(rows_ - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(columns_ - 1, x1); ++x)
                cells_[static_cast<size_t>(y * columns_ + x)].push_back(static_cast<int>(i));
    }
}

Stroke::Hit Stroke::At(Vec2 p) const {
    // The covering segments come in runs of consecutive indices, one run for
    // each pass of the stroke over p. Within a run the nearest segment tells
    // where p lies across the stroke; of the runs, the latest lies on top.
    Hit best;
    const int cx = static_cast<int>(std::floor((p.x - origin_.x) / cell_));
    const int cy = static_cast<int>(std::floor((p.y - origin_.y) / cell_));
    if (cx < 0 || cy < 0 || cx >= columns_ || cy >= rows_) return best;
    int previous = -2;
    double runDistance = 1e30;
    Hit run;
    auto closeRun = [&] {
        if (run.inside && (!best.inside || run.s > best.s)) best = run;
        run = Hit{};
        runDistance = 1e30;
    };
    for (int i : cells_[static_cast<size_t>(cy * columns_ + cx)]) {
        const size_t k = static_cast<size_t>(i);
        const Vec2 a = path_.points[k], b = path_.points[k + 1];
        double t = 0;
        const double d = DistanceToSegment(p, a, b, &t);
        const double segment = path_.arc[k + 1] - path_.arc[k];
        const double s = path_.arc[k] + t * segment;
        const double w = halfWidth_(s);
        if (w <= 0 || d > w) continue;
        if (i != previous + 1) closeRun();
        previous = i;
        if (d >= runDistance) continue;
        runDistance = d;
        const Vec2 tangent = segment > 0 ? (b - a) * (1 / segment) : Vec2{1, 0};
        run.inside = true;
        run.s = s;
        run.tangent = tangent;
        run.across = (Cross(tangent, p - a) >= 0 ? d : -d) / w;
    }
    closeRun();
    return best;
}
