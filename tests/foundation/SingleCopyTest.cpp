// The persistent services keep one copy: a later copy is removed in the way
// its service asks for, and the first one outlives scene loads.
#include <functional>

#include <gtest/gtest.h>

#include "support/GameOptions.h"
#include "audio/AudioSource.h"
#include "foundation/CoroutineHandler.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/GameTypes.h"
#include "foundation/SingleCopy.h"
#include "services/AdManager.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

using engine::testing::Harness;

namespace {

// A service whose later copies lose only the component.
class SoleHelper : public engine::Component {
public:
    static engine::Ref<SoleHelper> instance;
    void Awake() override { keepSingleCopy(instance, *this, DuplicateRemoval::ComponentOnly); }
};
engine::Ref<SoleHelper> SoleHelper::instance;

// Looks, late in each frame, at what is left of a later copy.
class Watch : public engine::Component {
public:
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Component> component;
    bool objectSeen = false, componentSeen = false, componentStarted = false;
    void LateUpdate() override {
        objectSeen = static_cast<bool>(object);
        componentSeen = static_cast<bool>(component);
        componentStarted = component && component->started();
    }
};

struct Case {
    const char* service;
    std::function<engine::Component*(engine::GameObject&)> add;
    std::function<engine::Component*()> registered;
    DuplicateRemoval removal;  // what happens to a later copy
};

TEST(SingleCopy, ALaterCopyIsRemovedTheWayItsServiceSays) {
    const Case cases[] = {
        {"director",
         [](engine::GameObject& go) -> engine::Component* {
             go.AddComponent<audio::AudioSource>();
             return go.AddComponent<GameMusicSetter>();
         },
         [] { return static_cast<engine::Component*>(GameMusicSetter::instance.get()); }, DuplicateRemoval::ObjectAtOnce},
        {"coroutine host",
         [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<CoroutineHandler>(); },
         [] { return static_cast<engine::Component*>(&CoroutineHandler::Instance()); },
         DuplicateRemoval::ObjectAtEndOfFrame},
        {"ad object",
         [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<AdManager>(); },
         [] { return static_cast<engine::Component*>(AdManager::instance.get()); },
         DuplicateRemoval::ObjectAtEndOfFrame},
        {"component-only helper",
         [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<SoleHelper>(); },
         [] { return static_cast<engine::Component*>(SoleHelper::instance.get()); }, DuplicateRemoval::ComponentOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        Harness h(testsupport::gameOptions());
        ASSERT_TRUE(h.loadScene("Splash"));
        engine::World& w = h.world();
        engine::Component* first = c.add(*w.CreateGameObject("First"));
        h.frames(1);
        ASSERT_EQ(c.registered(), first);
        EXPECT_TRUE(first->gameObject().persistent());

        engine::GameObject* later = w.CreateGameObject("Later");
        engine::Ref<engine::GameObject> laterObj(later);
        engine::Ref<engine::Component> laterComp(c.add(*later));
        auto* watch = w.CreateGameObject("Watch")->AddComponent<Watch>();
        watch->object = laterObj;
        watch->component = laterComp;
        h.frames(1);
        EXPECT_EQ(c.registered(), first);
        EXPECT_FALSE(watch->componentStarted);
        // Late in its first frame: gone already, or still there until the frame ends.
        const bool atOnce = c.removal == DuplicateRemoval::ObjectAtOnce;
        EXPECT_EQ(watch->objectSeen, !atOnce);
        EXPECT_EQ(watch->componentSeen, !atOnce);
        // After the frame: only a component-only removal leaves the object.
        EXPECT_EQ(static_cast<bool>(laterObj), c.removal == DuplicateRemoval::ComponentOnly);
        EXPECT_FALSE(laterComp);
        if (laterObj) {
            EXPECT_FALSE(laterObj->persistent());
        }

        // The first copy outlives the next scene.
        engine::Ref<engine::Component> firstRef(first);
        ASSERT_TRUE(h.loadScene("MainMenu"));
        h.frames(1);
        EXPECT_TRUE(firstRef);
        EXPECT_EQ(c.registered(), firstRef.get());
    }
}

// A copy that a reloaded scene brings along goes, and the first keeps its
// slot: the ride's scene loaded twice keeps one advertising object.
TEST(SingleCopy, AReloadedSceneKeepsTheFirstAdvertisingObject) {
    Harness::Options o;
    o.registerTypes = registerGameTypes;
    Harness h(o);
    h.prefs().SetInt("show_tutorial", 1);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    h.frames(1);
    AdManager* first = AdManager::instance.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    h.frames(1);
    EXPECT_EQ(AdManager::instance.get(), first);
    const auto all = h.world().FindObjectsOfType<AdManager>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
}

}  // namespace
