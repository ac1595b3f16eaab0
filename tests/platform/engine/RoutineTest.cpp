/*
 * Drives coroutines and delayed calls through a live world and checks when they resume, stop or
 * die. Runner's routines append to its log. A test starts one, steps the harness by frames or
 * seconds, then compares the log or the scheduler's count. GoogleTest builds a new fixture for
 * each test, so the world and the log start empty each time.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "support/Probe.h"
#include "testing/Harness.h"

using engine::testing::Harness;

namespace {

struct Runner : engine::Component {
    std::vector<std::string> log;
    // Has no end, so it counts as running until something stops it. The entry is pushed before the
    // wait, so a start plus n frames leaves n + 1 entries.
    engine::Routine ticker(std::string tag) {
        for (int i = 0;; ++i) {
            log.push_back(tag + std::to_string(i));
            co_await engine::NextFrame{};
        }
    }
    engine::Routine waitThen(float s, std::string tag) {
        co_await engine::WaitForSeconds{s};
        log.push_back(tag);
    }
    engine::Routine child(std::string tag) {
        log.push_back(tag + "-begin");
        co_await engine::WaitForSeconds{0.1f};
        log.push_back(tag + "-end");
    }
    engine::Routine parent() {
        // The parent stays suspended until the child has returned, so the second child cannot
        // begin before "one-end" is in the log.
        co_await child("one");
        co_await child("two");
        log.push_back("parent-end");
    }
    engine::Routine until(std::function<bool()> p) {
        co_await engine::WaitUntil{std::move(p)};
        log.push_back("until");
    }
    engine::Routine thrower() {
        // The wait makes the throw happen while a frame is being stepped, not inside
        // StartCoroutine.
        co_await engine::NextFrame{};
        throw std::runtime_error("boom");
    }
};

class Routines : public ::testing::Test {
protected:
    // Must stay above r: members are initialised in declaration order, and r's initialiser uses h.
    Harness h{testsupport::testOptions()};
    Runner* r = h.world().CreateGameObject("runner")->AddComponent<Runner>();
};

TEST_F(Routines, RunsToTheFirstWaitAtOnceThenOncePerFrame) {
    r->StartCoroutine("t", r->ticker("t"));
    EXPECT_EQ(r->log, (std::vector<std::string>{"t0"}));
    h.frames(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"t0", "t1", "t2", "t3"}));
}

TEST_F(Routines, WaitForSecondsResumesOnTheFirstFrameAtOrPastTheTime) {
    r->StartCoroutine(r->waitThen(1.5f, "done"));
    h.frames(89);
    EXPECT_TRUE(r->log.empty());
    h.frames(1);  // 90 frames of 1/60 s
    EXPECT_EQ(r->log, (std::vector<std::string>{"done"}));
}

TEST_F(Routines, ZeroSecondWaitResumesNextFrame) {
    r->StartCoroutine(r->waitThen(0.f, "next"));
    EXPECT_TRUE(r->log.empty());
    h.frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"next"}));
}

TEST_F(Routines, StopByNameHandleAndDeactivation) {
    struct Case {
        const char* name;
        std::function<void(Runner&, engine::RoutineHandle)> stop;
    };
    const Case cases[] = {
        {"by name", [](Runner& x, engine::RoutineHandle) { x.StopCoroutine("t"); }},
        {"by handle", [](Runner& x, engine::RoutineHandle hd) { x.StopCoroutine(hd); }},
        {"all", [](Runner& x, engine::RoutineHandle) { x.StopAllCoroutines(); }},
        {"object deactivated",
         [](Runner& x, engine::RoutineHandle) { x.gameObject().SetActive(false); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one Runner, so the log is emptied before the next ticker starts again at
        // t0.
        r->log.clear();
        auto hd = r->StartCoroutine("t", r->ticker("t"));
        h.frames(2);
        c.stop(*r, hd);
        EXPECT_FALSE(h.world().scheduler().isRunning(hd));
        // Matters for the deactivation case: a routine that was merely paused would go on in the
        // three frames below and lengthen the log.
        r->gameObject().SetActive(true);
        h.frames(3);
        EXPECT_EQ(r->log.size(), 3u);  // t0..t2, nothing after the stop, even when active again
    }
}

TEST_F(Routines, DisablingTheComponentDoesNotStopItsRoutines) {
    r->StartCoroutine("t", r->ticker("t"));
    r->setEnabled(false);
    h.frames(2);
    EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(Routines, NeverResumesIntoADestroyedComponent) {
    r->StartCoroutine(r->waitThen(0.5f, "late"));
    // Taken while the component is alive; unlike r, it can be asked after the destruction whether
    // its target still exists.
    engine::Ref<Runner> ref(r);
    h.world().Destroy(&r->gameObject());
    h.seconds(1.f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(h.world().scheduler().routineCount(), 0u);
}

TEST_F(Routines, NestedRoutinesRunOneAfterAnother) {
    r->StartCoroutine(r->parent());
    // Two waits of 0.1 s need about 0.2 s, so half a second leaves room for rounding up to whole
    // frames.
    h.seconds(0.5f);
    EXPECT_EQ(r->log, (std::vector<std::string>{"one-begin", "one-end", "two-begin", "two-end",
                                                "parent-end"}));
}

TEST_F(Routines, ConditionIsCheckedOncePerFrame) {
    int calls = 0;
    r->StartCoroutine(r->until([&] { return ++calls == 3; }));
    h.frames(5);
    // Still 3 after five frames: once the condition has held it is not asked again.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"until"}));
}

TEST_F(Routines, AnErrorEndsOnlyThatRoutine) {
    r->StartCoroutine(r->thrower());
    r->StartCoroutine("t", r->ticker("t"));
    h.frames(3);
    // The ticker wrote t0 at the start and t1 to t3 in the three frames, untouched by the other
    // routine's throw in the first of them.
    EXPECT_EQ(r->log.size(), 4u);
    EXPECT_EQ(h.world().scheduler().routineCount(), 1u);
}

TEST_F(Routines, DelayedCallsByName) {
    auto* p = h.world().CreateGameObject("p")->AddComponent<testsupport::Probe>();
    p->Invoke("Hit", 0.5f);
    p->Invoke("Hit", 1.0f);
    EXPECT_TRUE(p->IsInvoking("Hit"));
    // Lies between the two due times, so just the call at 0.5 s has run and the one at 1.0 s is
    // still there to cancel.
    h.seconds(0.6f);
    EXPECT_EQ(p->hits, 1);
    p->CancelInvoke("Hit");
    EXPECT_FALSE(p->IsInvoking("Hit"));
    // Goes to 1.6 s in total, past the cancelled call's time, so it would show up as a second hit.
    h.seconds(1.f);
    EXPECT_EQ(p->hits, 1);
    // Scaled time: nothing while the clock stands still.
    p->Invoke("Hit", 0.1f);
    h.world().time().timeScale = 0.f;
    h.seconds(1.f);
    EXPECT_EQ(p->hits, 1);
    h.world().time().timeScale = 1.f;
    h.seconds(0.2f);
    EXPECT_EQ(p->hits, 2);
    // Unknown operation: logged and ignored.
    p->Invoke("NoSuchThing", 0.f);
    EXPECT_FALSE(p->IsInvoking("NoSuchThing"));
}

}  // namespace
