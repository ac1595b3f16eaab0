// The scalar motion helpers: stepping towards a value, clamped blends, even
// rounding of halves, and the damped follow.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Mathf.h"

namespace {

using namespace engine::mathf;

TEST(Mathf, MoveTowardsStepsAndLandsExactlyOnTheTarget) {
    EXPECT_FLOAT_EQ(MoveTowards(0.f, 10.f, 3.f), 3.f);
    EXPECT_FLOAT_EQ(MoveTowards(10.f, 0.f, 3.f), 7.f);
    EXPECT_EQ(MoveTowards(9.f, 10.f, 3.f), 10.f);
    EXPECT_EQ(MoveTowards(0.8f, 0.f, 5.f), 0.f);
    EXPECT_EQ(MoveTowards(2.f, 2.f, 0.f), 2.f);
}

TEST(Mathf, LerpClampsItsShareAndRoundingTakesHalvesToTheEvenNeighbour) {
    EXPECT_FLOAT_EQ(Lerp(2.f, 4.f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Lerp(2.f, 4.f, 3.f), 4.f);
    EXPECT_FLOAT_EQ(Lerp(2.f, 4.f, -1.f), 2.f);
    struct Case {
        float v, want;
    };
    for (const Case c : {Case{2.5f, 2.f}, Case{3.5f, 4.f}, Case{-2.5f, -2.f}, Case{-3.5f, -4.f}, Case{0.5f, 0.f},
                         Case{2.4f, 2.f}, Case{2.6f, 3.f}, Case{-0.4f, -0.f}, Case{7.f, 7.f}})
        EXPECT_EQ(RoundHalfEven(c.v), c.want) << c.v;
}

TEST(Mathf, SmoothDampArrivesInAboutItsTimeWithoutOvershooting) {
    float x = 0.f, v = 0.f;
    const float dt = 1.f / 60.f;
    float prev = x;
    int frames = 0;
    while (std::fabs(10.f - x) > 0.01f && frames < 600) {
        x = SmoothDamp(x, 10.f, v, 0.3f, dt);
        ASSERT_GE(x, prev);   // never turns back
        ASSERT_LE(x, 10.f);   // never past the target
        prev = x;
        ++frames;
    }
    // Within 1 mm of the way after a few smoothing times (0.3 s each).
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 150);
    // Half-way is passed after roughly half a smoothing time or more, not at once.
    float y = 0.f, w = 0.f;
    for (int i = 0; i < 6; ++i) y = SmoothDamp(y, 10.f, w, 0.3f, dt);
    EXPECT_GT(y, 0.f);
    EXPECT_LT(y, 5.f);
}

TEST(Mathf, SmoothDampRespectsItsSpeedCapAndStandsStillWithoutTime) {
    float x = 0.f, v = 0.f;
    for (int i = 0; i < 60; ++i) x = SmoothDamp(x, 100.f, v, 0.3f, 1.f / 60.f, 5.f);
    EXPECT_LE(x, 5.f + 1e-3f);  // at most 5 per second for one second
    EXPECT_GT(x, 3.f);
    const float held = x, heldV = v;
    EXPECT_EQ(SmoothDamp(x, 100.f, v, 0.3f, 0.f), held);
    EXPECT_EQ(v, heldV);
    // A target behind a moving follower: it slows and comes back without passing it.
    float y = 0.f, w = 20.f;
    for (int i = 0; i < 120; ++i) {
        y = SmoothDamp(y, 0.f, w, 0.2f, 1.f / 60.f);
        EXPECT_TRUE(std::isfinite(y) && std::isfinite(w));
    }
    EXPECT_NEAR(y, 0.f, 0.05f);
}

}  // namespace
