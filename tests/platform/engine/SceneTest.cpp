/*
 * Loads scenes by name, by build index and from inline JSON, then looks at the objects, bindings
 * and templates that result. One part covers switching: when a requested scene takes over, what
 * survives, and how a background load is held back. The other covers failure, where bad data has
 * to give an error naming its place and leave the world as it was. Each test builds its own
 * Harness, while the event list comes from a free function and is cleared before the steps being
 * measured.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "support/LogCapture.h"
#include "support/Probe.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "ui/Text.h"

using engine::testing::Harness;
using testsupport::Probe;

namespace {

TEST(Scenes, ReferencesBindingsAndTemplatesComeAlive) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    h.frames(1);
    EXPECT_EQ(h.text("Canvas/Label"), "Hello");
    // A single click runs several bound calls; the three checks below each look at the effect of
    // one of them.
    ASSERT_TRUE(h.click("Canvas/Fire"));
    EXPECT_EQ(h.component<Probe>("Canvas/Fire")->hits, 1);  // "Probe.Hit" on its own object
    EXPECT_EQ(h.component<Probe>("A")->hits, 5);            // explicit target with an argument
    EXPECT_TRUE(h.active("A/Hidden"));                      // built-in SetActive
    // The template instance: renamed, placed, and its internal reference points inside it.
    auto* pair = h.find("PairCopy");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->transform().position(), engine::Vec3(1, 2, 3));
    // The instance's button hits the Probe on its own child, so the reference inside the template
    // was resolved within this copy.
    ASSERT_TRUE(h.click("PairCopy"));
    EXPECT_EQ(h.component<Probe>("PairCopy/Child")->hits, 1);
}

TEST(Scenes, ATemplateCallsIntoItsSceneByAPathFromTheRoot) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    h.frames(1);
    // Shows the starting state; without it the check after the click could pass on an object that
    // was active all along.
    ASSERT_FALSE(h.active("A/Hidden"));
    ASSERT_TRUE(h.click("Caller"));  // the missing target only logs
    EXPECT_TRUE(h.active("A/Hidden"));
    EXPECT_EQ(h.component<Probe>("A/B")->hits, 2);
}

TEST(Scenes, ButtonsDoNothingWhenNotInteractableOrHidden) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    auto* b = h.component<ui::Button>("Canvas/Fire");
    b->interactable = false;
    EXPECT_FALSE(h.click("Canvas/Fire"));
    // Restored first, so that the hidden parent is the one reason left for the second click to
    // fail.
    b->interactable = true;
    // Hides the parent and not the button itself: an inactive ancestor is enough to block a click.
    h.find("Canvas")->SetActive(false);
    EXPECT_FALSE(h.click("Canvas/Fire"));
    EXPECT_EQ(h.component<Probe>("Canvas/Fire")->hits, 0);
}

TEST(Scenes, LoadIsAppliedAtTheEndOfTheFrame) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    // Only a request: the active scene is still "First" on the next line, and the old objects are
    // replaced during the frame that follows.
    h.world().scenes().LoadScene("Second");
    EXPECT_EQ(h.activeScene(), "First");
    h.frames(1);
    EXPECT_EQ(h.activeScene(), "Second");
    EXPECT_EQ(h.world().scenes().GetActiveScene().buildIndex, 1);
    EXPECT_EQ(h.find("A"), nullptr);
    EXPECT_NE(h.find("S"), nullptr);
    // The same switch by build index: 0 is "First", as "Second" reported 1 above.
    h.world().scenes().LoadScene(0);
    h.frames(1);
    EXPECT_EQ(h.activeScene(), "First");
}

TEST(Scenes, PersistentObjectsSurviveAndALaterCopyArrivesBeside) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("Persistent"));
    // A Ref and not a plain pointer, because the test has to ask after two scene changes whether
    // this same object is still alive.
    engine::Ref<engine::GameObject> keeper(h.find("Keeper"));
    h.world().scenes().LoadScene("Second");
    h.frames(1);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(h.find("Local"), nullptr);
    // Loading the scene again brings a second Keeper; removing it is the
    // owning component's business.
    h.world().scenes().LoadScene("Persistent");
    h.frames(1);
    EXPECT_TRUE(keeper);
    // The first Keeper lived through both loads, the second came with the reload, and the Local
    // counted here is the reloaded one, as the earlier one went when "Second" was loaded.
    EXPECT_EQ(h.world().FindGameObjectsWithTag("Untagged").size(), 3u);  // two keepers, one local
}

TEST(Scenes, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    auto op = h.world().scenes().LoadSceneAsync("Second");
    // Set before a frame is stepped, so the load has no chance to switch scenes first.
    op->allowSceneActivation = false;
    EXPECT_LT(op->progress, 0.9f);
    // More frames than the load needs; progress then rests at 0.9 with isDone false for as long as
    // the flag is off.
    h.frames(5);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(h.activeScene(), "First");
    op->allowSceneActivation = true;
    // The loading work is already behind it, so one frame is enough to switch and to set isDone.
    h.frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(h.activeScene(), "Second");
}

TEST(Scenes, ABackgroundLoadByBuildIndexLoadsThatScene) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    auto op = h.world().scenes().LoadSceneAsync(1);  // "Second" in the build list
    h.frames(2);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(h.activeScene(), "Second");
    // An index outside the list loads nothing and says so.
    testsupport::LogCapture logs;
    auto bad = h.world().scenes().LoadSceneAsync(99);
    h.frames(2);
    // The operation object exists even for a bad index, but it is not done after the two frames
    // that were enough for the good load. Code that waits on isDone alone would go on waiting
    // here.
    EXPECT_FALSE(bad->isDone);
    EXPECT_EQ(h.activeScene(), "Second");
    EXPECT_TRUE(logs.has(spdlog::level::err, "no scene at build index 99"));
}

TEST(Scenes, BadSceneFileKeepsTheCurrentSceneAndNamesFileAndPath) {
    Harness h(testsupport::testOptions());
    ASSERT_TRUE(h.loadScene("First"));
    std::string err;
    EXPECT_FALSE(h.loadScene("Broken", &err));
    EXPECT_NE(err.find("Broken.json"), std::string::npos) << err;
    // The path leads from the root of the file to the bad value, counting from 0: first object,
    // first component, its field "label".
    EXPECT_NE(err.find("/objects/0/components/0/fields/label"), std::string::npos) << err;
    EXPECT_EQ(h.activeScene(), "First");
    EXPECT_NE(h.find("A"), nullptr);
    EXPECT_EQ(h.find("X"), nullptr);  // nothing of the broken scene was left behind
    EXPECT_FALSE(h.loadScene("NotInTheBuild", &err));
}

TEST(Scenes, BadDataIsALoadErrorWithItsJsonPath) {
    Harness h(testsupport::testOptions());
    // A whole scene as text, the JSON path the error must contain, and a few words of its reason.
    // Nested objects lengthen the path: a bad binding on a child's button is reported under
    // /objects/0/children/0/components/0/fields/onClick/0.
    struct Case {
        const char* json;
        const char* expectedPath;
        const char* expectedWords;
    };
    const Case cases[] = {
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type",
         "unknown component type"},
        {R"({"objects": [{"components": [{"type": "Probe", "fields": {"nope": 1}}]}]})",
         "/objects/0/components/0/fields/nope", "no field"},
        {R"({"objects": [{"components": [{"type": "Probe", "fields": {"hits": "x"}}]}]})",
         "/objects/0/components/0/fields/hits", "whole number"},
        {R"({"objects": [{"children": [{"components": [{"type": "Button", "fields": {"onClick": ["Probe.Fly"]}}]}]}]})",
         "/objects/0/children/0/components/0/fields/onClick/0", "no operation"},
        {R"({"objects": [{"components": [{"type": "Button", "fields": {"onClick": [{"target": "Ghost", "call": "Probe.Hit"}]}}]}]})",
         "/objects/0/components/0/fields/onClick/0", "no object at path 'Ghost'"},
        {R"({"objects": [{"components": [{"type": "Button", "fields": {"onClick": [{"call": "Probe.HitWith", "arg": "x"}]}}]}]})",
         "/objects/0/components/0/fields/onClick/0", "wrong argument type"},
        {R"({"objects": [{"position": [1, 2]}]})", "/objects/0/position", "array of 3"},
        {R"({"objects": [{"wat": 1}]})", "/objects/0/wat", "unknown key"},
        {R"({"objects": [{"template": "../secret.json"}]})", "/objects/0/template", "outside"},
        {R"({"objects": [{"template": "templates/missing.json"}]})", "/objects/0/template",
         "cannot open"},
        {R"({"things": []})", "/things", "unknown key"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        const size_t before = h.world().objectCount();
        // Opens a construction that must be closed on both ways out: endConstruction after a build
        // that went through, abandonConstruction after a LoadError. The latter takes back the
        // objects made before the error, which the count at the end of the loop confirms.
        h.world().beginConstruction();
        try {
            engine::SceneLoader::buildScene(h.world(), nlohmann::json::parse(c.json), "case.json");
            h.world().endConstruction();
            // Reached only when buildScene did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "expected a load error";
        } catch (const engine::LoadError& e) {
            h.world().abandonConstruction();
            const std::string msg = e.what();
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: the message must begin with the file name passed to buildScene.
            EXPECT_EQ(msg.rfind("case.json: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.expectedPath), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.expectedWords), std::string::npos) << msg;
        }
        EXPECT_EQ(h.world().objectCount(), before);
    }
}

TEST(Scenes, AFailedInstantiationInsideALoadRemovesOnlyItsOwnObjects) {
    Harness h(testsupport::testOptions());
    // Filled in by hand instead of loaded, so that the unknown component type comes to light
    // during instantiation.
    engine::Template bad;
    bad.file = "bad.json";
    bad.root = nlohmann::json::parse(R"({"name": "Bad", "components": [{"type": "Nope"}]})");
    h.world().beginConstruction();
    auto* outer = h.world().CreateGameObject("Outer");
    std::string err;
    // Reports failure by a null result and the err text, where buildScene throws. The enclosing
    // construction stays open and usable.
    EXPECT_EQ(engine::SceneLoader::instantiate(h.world(), bad, nullptr, err), nullptr);
    EXPECT_NE(err.find("unknown component type"), std::string::npos) << err;
    EXPECT_EQ(h.world().FindByPath("Bad"), nullptr);
    ASSERT_EQ(h.world().FindByPath("Outer"), outer);
    // Added after the failure to show that Outer can still be built upon and is woken with the
    // rest of its construction.
    outer->AddComponent<Probe>();
    // Cleared just before the construction ends, so the list shows that Awake and OnEnable wait
    // for endConstruction and do not run in AddComponent.
    testsupport::events().clear();
    h.world().endConstruction();
    EXPECT_EQ(testsupport::events(), (std::vector<std::string>{"Outer.Awake", "Outer.OnEnable"}));
}

TEST(Scenes, InstantiatedTemplateWakesAndStarts) {
    Harness h(testsupport::testOptions());
    testsupport::events().clear();
    std::string err;
    auto t = h.world().assets().load<engine::Template>("templates/pair.json", err);
    ASSERT_TRUE(t) << err;
    auto* go = h.world().Instantiate(*t, engine::Vec3(0, 5, 0), engine::Quat(1, 0, 0, 0));
    ASSERT_NE(go, nullptr);
    // The name comes from the template; the scene in the first test gave its instance another one,
    // "PairCopy".
    EXPECT_EQ(go->name, "Pair");
    EXPECT_EQ(go->transform().position().y, 5.f);
    h.frames(1);
    // Narrows the list to two kinds of event. Both Awakes come before the first Start, and within
    // each kind the parent goes before its child.
    auto ev = testsupport::only(testsupport::events(), {"Awake", "Start"});
    EXPECT_EQ(ev, (std::vector<std::string>{"pair.Awake", "pairchild.Awake", "pair.Start",
                                            "pairchild.Start"}));
}

}  // namespace
