// The pure arithmetic of the pixel effects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/Effects.h"

// In a 4 × 3 source a point is inside when 0 ≤ sx < 4 and 0 ≤ sy < 3, and its cell is the
// truncated coordinates: (3.99, 1.5) gives (3, 1); -0.2 is outside, not folded into cell 0, and
// NaN and ±1e12 are refused.
TEST(EffectsArithmetic, SourceCellOfAMappedBackPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double sx, sy;
        bool inside;
        int ix, iy;
    } cases[] = {
        {0.0, 0.0, true, 0, 0},   {3.99, 1.5, true, 3, 1},         {2.5, 2.999, true, 2, 2}, {-0.2, 1.0, false, 0, 0},
        {1.0, -0.6, false, 0, 0}, {-0.0001, -0.0001, false, 0, 0}, {-1.0, 0.0, false, 0, 0}, {4.0, 0.0, false, 0, 0},
        {0.0, 3.0, false, 0, 0},  {nan, 1.0, false, 0, 0},         {1e12, 1.0, false, 0, 0}, {-1e12, 1.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy);
        // Starting the outputs at -7 lets the refused cases show that SourceCell writes nothing
        // when it returns false.
        int ix = -7, iy = -7;
        ASSERT_EQ(c.inside, effects::SourceCell(c.sx, c.sy, 4, 3, &ix, &iy));
        if (c.inside) {
            EXPECT_EQ(c.ix, ix);
            EXPECT_EQ(c.iy, iy);
        } else {
            EXPECT_EQ(-7, ix); // untouched
        }
    }
}
