// A brush stroke along a path, with a width that varies along it. Where the
// stroke crosses itself, the part laid down later lies on top.
#pragma once
#include <functional>
#include <vector>

#include "generators/common/art_geometry.h"

class Stroke {
public:
    // halfWidth(s): the stroke's half width at arc length s; maxHalfWidth bounds it.
    Stroke(Path path, std::function<double(double)> halfWidth, double maxHalfWidth);

    struct Hit {
        bool inside = false;
        double s = 0;        // arc length of the covering part
        double across = 0;   // offset / half width there, -1..1, > 0 towards (-tangent.y, tangent.x)
        Vec2 tangent;        // direction of travel there
    };
    // The topmost (latest) part of the stroke covering p, if any.
    Hit At(Vec2 p) const;
    const Path& path() const { return path_; }
    double length() const { return path_.arc.back(); }

private:
    Path path_;
    std::function<double(double)> halfWidth_;
    double cell_;
    int columns_ = 0, rows_ = 0;
    Vec2 origin_;
    std::vector<std::vector<int>> cells_;  // segment indices near each cell
};
