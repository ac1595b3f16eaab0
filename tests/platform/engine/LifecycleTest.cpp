/*
 * Checks the order in which components get their callbacks, from waking to destruction. Probes
 * append "label.Callback" strings to the shared events() log, the tests drive frames through the
 * Harness, and the log is then compared with an expected sequence. Many tests run a frame to get
 * waking and starting over with and clear the log, so that what follows holds only the step under
 * test. The last test uses two small components of its own that write to a local log instead.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "support/Probe.h"
#include "testing/Harness.h"

using engine::testing::Harness;
using testsupport::events;
using testsupport::only;
using testsupport::Probe;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    // The log is shared between tests, while gtest builds a new fixture, and so a new Harness, for
    // each one. Without this clear the exact comparisons would also see events of the test before.
    void SetUp() override { events().clear(); }
    Harness h{testsupport::testOptions()};

    // The label given here names the object, which is what FindByPath looks up. Awake and OnEnable
    // run inside AddComponent, so anything the caller sets on the returned probe comes after them.
    Probe* spawn(const std::string& label, engine::Transform* parent = nullptr) {
        auto* go = h.world().CreateGameObject(label, parent);
        auto* p = go->AddComponent<Probe>();
        return p;
    }
};

TEST_F(Lifecycle, SceneWakesEveryActiveObjectBeforeEnablingAndStartsBeforeFirstUpdate) {
    ASSERT_TRUE(h.loadScene("First"));
    // Awake of every active object first, in scene order; inactive objects sleep.
    const std::vector<std::string> afterLoad = {
        "a.Awake",        "b.Awake",         "fire.Awake",    "pair.Awake",
        "pairchild.Awake", "a.OnEnable",     "b.OnEnable",    "fire.OnEnable",
        "pair.OnEnable",  "pairchild.OnEnable"};
    EXPECT_EQ(events(), afterLoad);
    events().clear();
    h.frames(1);
    const std::vector<std::string> firstFrame = {
        "a.Start",  "b.Start",  "fire.Start",  "pair.Start",  "pairchild.Start",
        "a.Update", "b.Update", "fire.Update", "pair.Update", "pairchild.Update",
    };
    // Filtered to two callbacks, since the frame may log others such as LateUpdate. All the Starts
    // precede the first Update, rather than each object doing both in turn.
    EXPECT_EQ(only(events(), {"Start", "Update"}), firstFrame);
}

TEST_F(Lifecycle, CallbackOrderTable) {
    // The expected events span two frames. Reactivating, for example, gives Update, OnDisable,
    // OnEnable, LateUpdate in the first and Update, LateUpdate in the second.
    struct Case {
        const char* name;
        std::function<void(Harness&, Probe&)> act;  // runs inside the probe's first Update
        std::vector<std::string> expected;          // events of "x" from that Update on
    };
    const std::vector<Case> cases = {
        {"destroy at end of frame: disable then destroy, after late update",
         [](Harness& hh, Probe& p) { hh.world().Destroy(&p.gameObject()); },
         {"x.Update", "x.LateUpdate", "x.OnDisable", "x.OnDestroy"}},
        {"destroy at once",
         [](Harness& hh, Probe& p) { hh.world().DestroyImmediate(&p.gameObject()); },
         {"x.Update", "x.OnDisable", "x.OnDestroy"}},
        {"deactivate and reactivate: no second wake or start",
         [](Harness&, Probe& p) {
             p.gameObject().SetActive(false);
             p.gameObject().SetActive(true);
         },
         {"x.Update", "x.OnDisable", "x.OnEnable", "x.LateUpdate", "x.Update", "x.LateUpdate"}},
        {"component disabled: no update until enabled",
         [](Harness&, Probe& p) { p.setEnabled(false); },
         {"x.Update", "x.OnDisable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events().clear();
        Probe* p = spawn("x");
        p->label = "x";
        bool armed = false;
        p->onUpdate = [&](Probe& self) {
            if (armed) {
                // Disarmed before acting, so the second frame does not act again. The action may
                // also destroy the probe holding this lambda, so nothing captured is touched after
                // it.
                armed = false;
                c.act(h, self);
            }
        };
        h.frames(1);
        events().clear();
        armed = true;
        h.frames(2);
        auto ev = only(events(), {"Update", "LateUpdate", "OnDisable", "OnEnable", "OnDestroy",
                                  "Start", "Awake"});
        EXPECT_EQ(ev, c.expected);
        // The reactivated and disabled cases leave their object alive. It has to go before the
        // next round, because its lambda refers to this round's locals and its name would clash
        // with the next "x".
        if (auto* go = h.world().FindByPath("x")) h.world().DestroyImmediate(go);
    }
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateWakesAtOnceAndStartsNextFrame) {
    Probe* maker = spawn("maker");
    maker->label = "maker";
    Probe* made = nullptr;
    maker->onUpdate = [&](Probe&) {
        if (!made) {
            made = spawn("made");
            made->label = "made";
            events().push_back("made-created");
        }
    };
    h.frames(1);
    auto ev = events();
    auto at = std::find(ev.begin(), ev.end(), "made-created");
    ASSERT_NE(at, ev.end());
    // Woken during AddComponent, no Start or Update in the creating frame.
    EXPECT_EQ(std::vector<std::string>(at - 2, at), (std::vector<std::string>{"made.Awake", "made.OnEnable"}));
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "made.Start"), 0);
    events().clear();
    h.frames(1);
    auto next = only(events(), {"Start", "Update"});
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[0], "made.Start");  // before anyone's update in that frame
}

TEST_F(Lifecycle, ObjectDestroyedAtEndOfFrameNeverStarts) {
    Probe* maker = spawn("maker");
    maker->label = "maker";
    bool once = false;
    maker->onUpdate = [&](Probe&) {
        if (once) return;
        once = true;
        Probe* doomed = spawn("doomed");
        doomed->label = "doomed";
        // Queued in the same Update that creates the object: it wakes at once, but the end of the
        // frame removes it before the next frame could start it. The further frames give a wrong
        // Start the chance to show.
        h.world().Destroy(&doomed->gameObject());
    };
    h.frames(3);
    auto ev = only(events(), {"Awake", "Start", "OnDestroy"});
    EXPECT_NE(std::find(ev.begin(), ev.end(), "doomed.Awake"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "doomed.OnDestroy"), ev.end());
    EXPECT_EQ(std::find(ev.begin(), ev.end(), "doomed.Start"), ev.end());
    EXPECT_EQ(h.world().FindByPath("doomed"), nullptr);
}

TEST_F(Lifecycle, InactiveObjectWakesWhenFirstActivated) {
    ASSERT_TRUE(h.loadScene("First"));
    h.frames(1);
    events().clear();
    ASSERT_FALSE(h.active("A/Hidden"));
    h.find("A/Hidden")->SetActive(true);
    // Read before any frame runs, so both callbacks must have happened inside SetActive; only
    // Start waits for the frame.
    EXPECT_EQ(events(), (std::vector<std::string>{"hidden.Awake", "hidden.OnEnable"}));
    h.frames(1);
    EXPECT_EQ(only(events(), {"Start"}), (std::vector<std::string>{"hidden.Start"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheWholeSubtree) {
    ASSERT_TRUE(h.loadScene("First"));
    h.frames(1);
    events().clear();
    h.find("A")->SetActive(false);
    EXPECT_EQ(events(), (std::vector<std::string>{"a.OnDisable", "b.OnDisable"}));
    EXPECT_FALSE(h.active("A/B"));
    // The child's own flag stays set; it counts as inactive only through its parent.
    EXPECT_TRUE(h.find("A/B")->activeSelf());
}

TEST_F(Lifecycle, DelayedDestroyWaitsItsTime) {
    Probe* p = spawn("late");
    h.world().Destroy(&p->gameObject(), 0.5f);
    h.seconds(0.45f);
    EXPECT_NE(h.world().FindByPath("late"), nullptr);
    // 0.45 s is short of the 0.5 s delay and 0.55 s is past it, which leaves 0.05 s either way for
    // frame steps.
    h.seconds(0.1f);
    EXPECT_EQ(h.world().FindByPath("late"), nullptr);
}

TEST_F(Lifecycle, RefsToDestroyedObjectsReadNull) {
    Probe* p = spawn("gone");
    engine::Ref<Probe> ref(p);
    engine::Ref<engine::GameObject> goRef(&p->gameObject());
    h.world().Destroy(&p->gameObject());
    EXPECT_TRUE(ref);  // still there until the end of the frame
    h.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
}

}  // namespace

namespace {

// Components without a frame callback of their own stop being visited, and
// components that have one keep getting it in their order.
struct OnlyLate : engine::Component {
    // Must be set before the first frame, as the callback uses it unchecked.
    std::vector<std::string>* log = nullptr;
    void LateUpdate() override { log->push_back("late"); }
};
struct OnlyUpdate : engine::Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Update() override { log->push_back(name); }
};

TEST(FrameCalls, EachPhaseCallsOnlyTheComponentsThatHaveIt) {
    Harness h;
    std::vector<std::string> log;
    auto* go = h.world().CreateGameObject("g");
    auto* a = go->AddComponent<OnlyUpdate>();
    a->log = &log;
    a->name = "a";
    go->AddComponent<OnlyLate>()->log = &log;
    auto* b = h.world().CreateGameObject("h")->AddComponent<OnlyUpdate>();
    b->log = &log;
    b->name = "b";
    h.frames(3);
    // "late" follows "b" although its component was added earlier: a phase goes through all
    // objects before the next phase begins.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "late", "a", "b", "late", "a", "b", "late"}));
    // Destroying one in the middle of the list keeps the others in order.
    log.clear();
    // This takes the whole object "g", its OnlyLate included, so "late" disappears from the log
    // along with "a".
    h.world().DestroyImmediate(&a->gameObject());
    auto* c = h.world().CreateGameObject("i")->AddComponent<OnlyUpdate>();
    c->log = &log;
    c->name = "c";
    h.frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "b", "c"}));
}

}  // namespace
