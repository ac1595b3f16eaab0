// The autopilot's quick look whether a swing's line can be in the bike's way:
// it may say "maybe" too often, never "no" for a line that gets in.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gameplay/Autopilot.h"

namespace {

TEST(AutopilotObstacles, ASegmentThatMissesTheBoxIsToldApartFromOneThatMayEnterIt) {
    const glm::vec2 lo(-1.f, 0.f), hi(1.f, 2.f);
    const struct {
        glm::vec2 a, b;
        bool may;
    } cases[] = {
        {{-3, 1}, {3, 1}, true},             // straight across
        {{0, 0.5f}, {0.2f, 1.5f}, true},     // all inside
        {{-3, -1}, {3, 3}, true},            // corner to corner
        {{1.5f, 0}, {3, 2}, false},          // beside it
        {{-3, 2.5f}, {3, 2.5f}, false},      // above it
        {{0.5f, 3.f}, {3.f, 0.5f}, false},   // past the corner, diagonally
        {{2, 1}, {2, 1}, false},             // a point outside
        {{0, 1}, {0, 1}, true},              // a point inside
        {{0.5f, -5}, {0.5f, 5}, true},       // upright through it
        {{1.005f, -5}, {1.005f, 5}, true},   // within the margin
        {{1.02f, -5}, {1.02f, 5}, false},    // past the margin
        {{NAN, 1}, {3, 1}, true},            // nothing known: maybe
    };
    for (const auto& c : cases)
        EXPECT_EQ(Autopilot::segmentMayEnter(c.a, c.b, lo, hi, 0.01f), c.may)
            << "(" << c.a.x << ", " << c.a.y << ") to (" << c.b.x << ", " << c.b.y << ")";

    // Never "no" when one of thirteen points along the segment is inside.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-4.f, 4.f);
    int missed = 0;
    for (int n = 0; n < 20000; ++n) {
        const glm::vec2 a(at(rng), at(rng)), b = n % 7 == 0 ? a + glm::vec2(1e-7f, 0) : glm::vec2(at(rng), at(rng));
        bool in = false;
        for (int i = 0; i <= 12; ++i) {
            const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / 12.f);
            in = in || (p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y);
        }
        const bool may = Autopilot::segmentMayEnter(a, b, lo, hi, 0.01f);
        if (in) {
            ASSERT_TRUE(may) << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
        }
        missed += may ? 0 : 1;
    }
    EXPECT_GT(missed, 5000) << "it tells most misses apart";
}

}  // namespace
