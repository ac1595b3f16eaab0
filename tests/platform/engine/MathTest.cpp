#include <gtest/gtest.h>

#include "engine/Math.h"

TEST(Math, LerpAngleTakesTheShorterWayAndClampsItsShare) {
    const struct {
        float a, b, t, want;
    } cases[] = {
        {0, 90, 0.5f, 45},       {350, 10, 0.5f, 360},   // across 0 upwards: not wrapped
        {10, 350, 0.5f, 0},      {0, 316.25f, 0.1f, -4.375f},
        {20, 0, 0.1f, 18},       {0, 90, 2.f, 90},       // share above 1 stops at the target
        {0, 90, -1.f, 0},        {0, 180, 1.f, 180},     // half a turn goes the positive way
        {720, 10, 1.f, 730},     {-30, 30, 0.5f, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(engine::LerpAngle(c.a, c.b, c.t), c.want, 1e-4f) << c.a << " -> " << c.b << " by " << c.t;
}

TEST(Math, DeltaAngleAndRepeatStayInTheirRanges) {
    EXPECT_FLOAT_EQ(engine::DeltaAngle(0, 270), -90);
    EXPECT_FLOAT_EQ(engine::DeltaAngle(270, 0), 90);
    EXPECT_FLOAT_EQ(engine::DeltaAngle(0, -180), 180);
    EXPECT_FLOAT_EQ(engine::Repeat(-1e-7f, 360), 0);  // rounds to the range's end: wraps to 0
    EXPECT_FLOAT_EQ(engine::Repeat(725, 360), 5);
    EXPECT_FLOAT_EQ(engine::Repeat(5, 0), 0);          // no range
}
