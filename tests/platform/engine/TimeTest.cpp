/*
 * Steps the world's clock at different time scales and checks what follows scaled time and what
 * follows real time. Fixed steps, scaled waits and the game clock slow down or stop with
 * timeScale; frame updates and realtime waits do not. The last test checks the clock that starts
 * again with each scene.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "support/Probe.h"
#include "testing/Harness.h"

using engine::testing::Harness;

namespace {

// Starts two waits of the same length side by side, so a difference between the two counters can
// come only from the clock each one follows.
struct Waiter : engine::Component {
    int scaledDone = 0, realDone = 0;
    void Start() override {
        StartCoroutine("scaled", scaled());
        StartCoroutine("real", real());
    }
    engine::Routine scaled() {
        co_await engine::WaitForSeconds{1.f};
        ++scaledDone;
    }
    engine::Routine real() {
        co_await engine::WaitForSecondsRealtime{1.f};
        ++realDone;
    }
};

TEST(Time, FixedStepsFollowScaledTime) {
    struct Case {
        float timeScale;
        float seconds;
        int fixedSteps;
    };
    // 0.02 s steps from an accumulator of scaled time.
    const Case cases[] = {{1.f, 1.f, 50}, {0.5f, 1.f, 25}, {2.f, 1.f, 100}, {0.f, 2.f, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.timeScale);
        Harness h(testsupport::testOptions());
        auto* counter = h.world().CreateGameObject("c")->AddComponent<testsupport::Counter>();
        h.world().time().timeScale = c.timeScale;
        h.seconds(c.seconds);
        // Rounding in the accumulator can move a step across the end of the run, hence the
        // tolerance of one. At scale 0.5, one second gives 0.5 / 0.02 = 25 steps.
        EXPECT_NEAR(counter->fixedSteps, c.fixedSteps, 1);
        // Does not depend on the scale: two seconds at scale 0 still give 120 updates.
        EXPECT_EQ(counter->updates, static_cast<int>(std::lround(c.seconds * 60)));
    }
}

TEST(Time, DeltaIsCappedAndScaled) {
    Harness h(testsupport::testOptions());
    auto& w = h.world();
    w.time().timeScale = 0.5f;
    w.step(2.0f);
    // The cap comes before the scale: 2 s is cut to 1/3 s, then halved to 1/6 s. The unscaled
    // values keep the full 2 s.
    EXPECT_FLOAT_EQ(w.time().deltaTime, (1.f / 3.f) * 0.5f);
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 2.0f);
    EXPECT_NEAR(w.time().time, 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(w.time().unscaledTime, 2.0, 1e-6);
}

TEST(Time, AtTimeScaleZeroScaledWaitsStopAndRealWaitsRun) {
    Harness h(testsupport::testOptions());
    auto* w = h.world().CreateGameObject("w")->AddComponent<Waiter>();
    h.world().time().timeScale = 0.f;
    h.seconds(1.5f);
    EXPECT_EQ(w->scaledDone, 0);
    EXPECT_EQ(w->realDone, 1);
    EXPECT_EQ(h.world().time().time, 0.0);
    h.world().time().timeScale = 1.f;
    // The scaled wait made no progress while the clock stood still, so it needs its full second
    // from here.
    h.seconds(1.1f);
    EXPECT_EQ(w->scaledDone, 1);
}

TEST(Time, LevelTimeRestartsWithEachScene) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    h.seconds(1.f);
    EXPECT_NEAR(h.world().time().timeSinceLevelLoad, 1.0, 1e-3);
    h.world().scenes().LoadScene("Second");
    h.frames(1);
    EXPECT_EQ(h.activeScene(), "Second");
    EXPECT_NEAR(h.world().time().timeSinceLevelLoad, 0.0, 1e-9);
    // The frame that switched scenes still counts here, while the level clock is back at 0.
    EXPECT_NEAR(h.world().time().time, 1.0 + 1.0 / 60.0, 1e-3);
}

}  // namespace
