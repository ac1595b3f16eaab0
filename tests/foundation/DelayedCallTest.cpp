/*
 * Checks work that is put off until a delay has passed or a condition holds, run on the shared
 * handler, as a static routine or on a component. Each test builds a fresh harness, starts its
 * routines, then steps frames by hand and looks at what the callbacks have written or whether a
 * handle still runs.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "foundation/CoroutineCondition.h"
#include "foundation/CoroutineDelay.h"
#include "foundation/CoroutineHandler.h"
#include "foundation/CoroutineStatic.h"
#include "foundation/GameTypes.h"
#include "support/Probe.h"
#include "testing/Harness.h"

using engine::testing::Harness;

namespace {

Harness::Options opts() {
    Harness::Options o;
    o.assetsDir = TEST_ASSETS_DIR;
    o.registerTypes = [](engine::Registry& r) {
        registerGameTypes(r);
        testsupport::registerTestTypes(r);
    };
    return o;
}

TEST(DelayedCalls, ScaledDelayStopsAtTimeScaleZeroRealDelayRuns) {
    Harness h(opts());
    int scaled = 0, real = 0;
    CoroutineHandler::AfterWait([&] { ++scaled; }, 0.5f, false);
    CoroutineHandler::AfterWait([&] { ++real; }, 0.5f, true);
    // The scale drops to zero after both waits have started. The scaled wait gains nothing from
    // the first second and still needs its full 0.5 s, which the later 0.6 s covers.
    h.world().time().timeScale = 0.f;
    h.seconds(1.f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    h.world().time().timeScale = 1.f;
    h.seconds(0.6f);
    EXPECT_EQ(scaled, 1);
}

TEST(DelayedCalls, SequenceStepsRunStrictlyOneAfterAnother) {
    Harness h(opts());
    std::vector<std::string> log;
    bool gate = false;
    std::vector<std::shared_ptr<CoroutineSequence>> steps = {
        std::make_shared<CoroutineDelay>([&] { log.push_back("a@" + std::to_string(h.world().time().frameCount)); }, 0.5f, false),
        std::make_shared<CoroutineCondition>([&] { log.push_back("b"); }, [&] { return gate; }),
        std::make_shared<CoroutineDelay>([&] { log.push_back("c"); }, 0.25f, true),
    };
    CoroutineHandler::AfterWait(false, steps);
    h.seconds(2.f);
    ASSERT_EQ(log.size(), 1u);  // the condition holds the rest back
    // The entry holds the frame number: 0.5 s at 60 frames a second ends on frame 30.
    EXPECT_EQ(log[0], "a@30");
    gate = true;
    // One frame is enough for the open gate to be seen and b to run. The 0.25 s of c starts only
    // then, so it still waits after 0.2 s and is done after 0.3 s.
    h.frames(1);
    EXPECT_EQ(log.size(), 2u);
    h.seconds(0.2f);
    EXPECT_EQ(log.size(), 2u);  // c waits its own 0.25 s after b
    h.seconds(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a@30", "b", "c"}));
}

TEST(DelayedCalls, EmptySequenceEndsAtOnceWithoutACall) {
    Harness h(opts());
    auto handle = CoroutineHandler::AfterWait(false, {});
    h.frames(1);
    EXPECT_FALSE(h.world().scheduler().isRunning(handle));
}

TEST(DelayedCalls, StaticRoutineKeepsRunningAcrossASceneChange) {
    Harness h(opts());
    ASSERT_TRUE(h.loadScene("First"));
    int calls = 0;
    auto delay = std::make_shared<CoroutineDelay>([&] { ++calls; }, 1.f, false);
    auto handle = CoroutineHandler::StartStaticCoroutine(delay);
    h.world().scenes().LoadScene("Second");
    h.frames(2);
    ASSERT_EQ(h.activeScene(), "Second");
    EXPECT_TRUE(h.world().scheduler().isRunning(handle));
    h.seconds(1.f);
    EXPECT_EQ(calls, 1);
}

TEST(DelayedCalls, StoppedStaticRoutineNeverCalls) {
    Harness h(opts());
    int calls = 0;
    auto handle = CoroutineHandler::StartStaticCoroutine(
        std::make_shared<CoroutineDelay>([&] { ++calls; }, 0.5f, false));
    h.frames(3);
    CoroutineHandler::StopStaticCoroutine(handle);
    h.seconds(1.f);
    EXPECT_EQ(calls, 0);
}

TEST(DelayedCalls, RoutineOnAComponentEndsWithItsObject) {
    Harness h(opts());
    auto* p = h.world().CreateGameObject("p")->AddComponent<testsupport::Probe>();
    int calls = 0;
    CoroutineStatic::AfterWait(p, [&] { ++calls; }, 0.5f, false);
    CoroutineStatic::AfterWait(p, [&] { ++calls; }, [] { return true; });
    h.frames(1);
    EXPECT_EQ(calls, 1);  // the condition held on the next frame
    // Switching the object off ends the waiting routine for good. The second after it comes back
    // is longer than the whole wait, so a routine that was merely paused would show up as a second
    // call.
    p->gameObject().SetActive(false);
    h.seconds(1.f);
    p->gameObject().SetActive(true);
    h.seconds(1.f);
    EXPECT_EQ(calls, 1);
}

TEST(DelayedCalls, OneHostOnly) {
    Harness h(opts());
    CoroutineHandler& first = CoroutineHandler::Instance();
    EXPECT_EQ(first.gameObject().name, "CoroutineHandler");
    EXPECT_TRUE(first.gameObject().persistent());
    EXPECT_EQ(&CoroutineHandler::Instance(), &first);
    // A copy that a scene brings removes itself.
    auto* copy = h.world().CreateGameObject("AnotherHost")->AddComponent<CoroutineHandler>();
    // The Ref turns false once the object is destroyed, so it can be tested after the frame, when
    // the plain pointer must not be used.
    engine::Ref<engine::GameObject> copyObj(&copy->gameObject());
    h.frames(1);
    EXPECT_FALSE(copyObj);
    EXPECT_EQ(&CoroutineHandler::Instance(), &first);
}

TEST(DelayedCalls, AnEmptyActionIsSkipped) {
    Harness h(opts());
    // Calling an empty std::function throws, so the action has to be tested when the wait ends;
    // the routine still finishes as usual.
    auto handle = CoroutineHandler::AfterWait(std::function<void()>{}, 0.1f, false);
    h.seconds(0.5f);
    EXPECT_FALSE(h.world().scheduler().isRunning(handle));
}

}  // namespace
