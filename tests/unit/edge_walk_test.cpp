// The triangle edge stepper: every step equals the truncating division it replaces.
#include <gtest/gtest.h>

#include "effects/edge_walk.h"

namespace {

TEST(EdgeWalkTest, EachStepIsDeltaTimesStepsDividedTowardZero) {
    // Steep and shallow edges both ways, exact and inexact divisions, one row, and
    // the screen's widest and tallest edges.
    const struct {
        int32_t delta, rows;
    } edges[] = {{0, 5},   {5, 1},    {-5, 1},   {3, 7},   {-3, 7},   {7, 3},    {-7, 3},     {10, 5},
                 {-10, 5}, {1, 199},  {-1, 199}, {319, 1}, {-319, 1}, {319, 199}, {-319, 199}, {198, 199}};
    for (const auto& e : edges) {
        SCOPED_TRACE(::testing::Message() << "delta " << e.delta << " over " << e.rows << " rows");
        EdgeWalk walk(e.delta, e.rows);
        for (int32_t k = 0; k <= e.rows; ++k) {
            EXPECT_EQ(walk.Offset(), k * e.delta / e.rows) << "step " << k;
            walk.Step();
        }
    }
}

TEST(EdgeWalkTest, FlatEdgeStaysAtItsStart) {
    // A flat edge (no rows) is never divided: its offset stays 0 whatever the delta.
    for (const int32_t delta : {0, 1, -1, 319, -319}) {
        EdgeWalk walk(delta, 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(walk.Offset(), 0) << "delta " << delta << " step " << k;
            walk.Step();
        }
    }
}

}  // namespace
