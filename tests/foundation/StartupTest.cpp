// The way into the game: the consent screen of the real "Splash" scene, and
// the two loader screens that lead to the menu after a pause.
#include <gtest/gtest.h>

#include "support/GameOptions.h"
#include "engine/SceneManager.h"
#include "foundation/GameTypes.h"
#include "foundation/LoadSceneAsync.h"
#include "foundation/PrefKeys.h"
#include "services/AdManager.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

using engine::testing::Harness;

namespace {

constexpr const char* kPanel = "Canvas/PrivacyPanel";
constexpr const char* kAgree = "Canvas/PrivacyPanel/Agree";
constexpr const char* kLoading = "Canvas/LoadingText";

Harness::Options gameOptions() { return testsupport::gameOptions(); }

// The advertising object that came with the scene now running (not the one
// that an earlier "Splash" left behind).
engine::GameObject* sceneAdObject(engine::World& w) {
    for (engine::GameObject* go : w.rootObjects())
        if (go->name == "AdManager" && !go->persistent()) return go;
    return nullptr;
}

struct Splash {
    Harness h{gameOptions()};
    void start() {
        ASSERT_TRUE(h.loadScene("Splash"));
        h.frames(1);
    }
    std::string scene() const { return h.activeScene(); }
};

TEST(Startup, FirstStartAsksForConsentAndWaitsForIt) {
    Splash s;
    s.start();
    EXPECT_TRUE(s.h.active(kPanel));
    EXPECT_FALSE(s.h.active(kLoading));
    ASSERT_NE(sceneAdObject(s.h.world()), nullptr);
    EXPECT_FALSE(sceneAdObject(s.h.world())->activeSelf());
    EXPECT_EQ(AdManager::instance.get(), nullptr);
    EXPECT_NE(s.h.world().platform().targetFrameRate(), AdManager::kTargetFrameRate);
    EXPECT_EQ(s.h.prefs().GetString(keys::withNumber(keys::Bike, 0)), "unlock");
    EXPECT_EQ(s.h.prefs().GetInt(keys::PPStr, 0), 0);
    s.h.seconds(20.f);
    EXPECT_EQ(s.scene(), "Splash");
    EXPECT_TRUE(s.h.active(kPanel));
}

TEST(Startup, StoredConsentSkipsThePanelAndOpensTheMenuAfterASecondAndAHalf) {
    Splash s;
    s.h.prefs().SetInt(keys::PPStr, 1);
    s.start();
    EXPECT_FALSE(s.h.active(kPanel));
    EXPECT_TRUE(s.h.active(kLoading));
    ASSERT_NE(AdManager::instance.get(), nullptr);
    EXPECT_TRUE(AdManager::instance->gameObject().activeInHierarchy());
    EXPECT_EQ(s.h.prefs().GetString(keys::withNumber(keys::Bike, 0)), "");
    s.h.seconds(1.4f);
    EXPECT_EQ(s.scene(), "Splash");
    s.h.seconds(0.15f);
    EXPECT_EQ(s.scene(), "MainMenu");
    // The advertising service came along.
    ASSERT_NE(AdManager::instance.get(), nullptr);
    EXPECT_TRUE(AdManager::instance->gameObject().persistent());
}

TEST(Startup, AgreeingStoresConsentStartsAdvertisingAndOpensTheMenu) {
    Splash s;
    s.start();
    s.h.seconds(3.f);
    ASSERT_TRUE(s.h.click(kAgree));
    EXPECT_EQ(s.h.prefs().GetInt(keys::PPStr, 0), 1);
    EXPECT_FALSE(s.h.active(kPanel));
    EXPECT_TRUE(s.h.active(kLoading));
    ASSERT_NE(AdManager::instance.get(), nullptr);
    s.h.frames(1);
    EXPECT_TRUE(AdManager::instance->started());
    EXPECT_EQ(s.h.world().platform().targetFrameRate(), AdManager::kTargetFrameRate);
    s.h.seconds(1.4f);
    EXPECT_EQ(s.scene(), "Splash");
    s.h.seconds(0.15f);
    EXPECT_EQ(s.scene(), "MainMenu");
    // Consent is kept: the next launch goes straight through.
    s.h.relaunch();
    s.start();
    EXPECT_FALSE(s.h.active(kPanel));
}

TEST(Startup, AgreeingAgainAfterWithdrawingKeepsTheFirstAdvertisingObject) {
    Splash s;
    s.start();
    ASSERT_TRUE(s.h.click(kAgree));
    ASSERT_TRUE(s.h.runUntil([&] { return s.scene() == "MainMenu"; }, 3.f));
    AdManager* first = AdManager::instance.get();
    ASSERT_NE(first, nullptr);

    // Withdrawing consent in the menu.
    s.h.prefs().SetInt(keys::PPStr, 0);
    engine::SceneManager::LoadScene("Splash");
    s.h.frames(2);
    ASSERT_EQ(s.scene(), "Splash");
    EXPECT_TRUE(s.h.active(kPanel));
    engine::GameObject* second = sceneAdObject(s.h.world());
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->activeSelf());
    engine::Ref<engine::GameObject> secondRef(second);
    engine::Ref<AdManager> secondAds(second->GetComponent<AdManager>());

    ASSERT_TRUE(s.h.click(kAgree));
    ASSERT_TRUE(secondRef);
    EXPECT_TRUE(secondRef->pendingDestroy());
    s.h.frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(secondAds);
    EXPECT_EQ(AdManager::instance.get(), first);
    const auto all = s.h.world().FindObjectsOfType<AdManager>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    ASSERT_TRUE(s.h.runUntil([&] { return s.scene() == "MainMenu"; }, 2.f));
    EXPECT_EQ(AdManager::instance.get(), first);
}

// The ride brings an advertising object of its own (so that it can be played
// on its own); entered from the menu, only that object goes.
TEST(Startup, TheRideEnteredFromTheMenuKeepsTheAdvertisingObjectOfTheSplash) {
    Splash s;
    s.h.prefs().SetInt(keys::PPStr, 1);
    s.start();
    ASSERT_TRUE(s.h.runUntil([&] { return s.scene() == "MainMenu"; }, 2.f));
    AdManager* first = AdManager::instance.get();
    ASSERT_NE(first, nullptr);
    engine::SceneManager::LoadScene("GamePlay");
    s.h.frames(2);
    ASSERT_EQ(s.scene(), "GamePlay");
    EXPECT_EQ(AdManager::instance.get(), first);
    EXPECT_EQ(s.h.world().FindObjectsOfType<AdManager>(true).size(), 1u);
    EXPECT_EQ(sceneAdObject(s.h.world()), nullptr);
    EXPECT_TRUE(s.h.active("GameManager"));
}

// The loader screens live in small scenes of the test assets, beside a
// stand-in "MainMenu".
Harness::Options loaderOptions() {
    Harness::Options o = gameOptions();
    o.assetsDir = TEST_ASSETS_DIR;
    return o;
}

// Seconds of game time from the scene's load until "MainMenu" is active.
float secondsUntilMenu(Harness& h, float limit) {
    if (!h.runUntil([&] { return h.activeScene() == "MainMenu"; }, limit)) return -1.f;
    return static_cast<float>(h.world().time().time);
}

TEST(Startup, TheSplashTimerOpensTheMenuAfterTwoSeconds) {
    Harness h(loaderOptions());
    ASSERT_TRUE(h.loadScene("SplashTimer"));
    h.seconds(1.95f);
    EXPECT_EQ(h.activeScene(), "SplashTimer");
    h.seconds(0.1f);
    EXPECT_EQ(h.activeScene(), "MainMenu");
}

TEST(Startup, TheBackgroundLoaderWaitsForTheLoadAndForItsLoadTime) {
    struct Case {
        float loadTime;
        float earliest, latest;  // when "MainMenu" takes over
    };
    // The load begins after 3 s and is ready a frame later.
    for (Case c : {Case{1.f, 3.f, 3.1f}, Case{5.f, 5.f, 5.1f}}) {
        SCOPED_TRACE(c.loadTime);
        Harness h(loaderOptions());
        ASSERT_TRUE(h.loadScene("AsyncLoader"));
        auto* loader = h.component<LoadSceneAsync>("Loader");
        ASSERT_NE(loader, nullptr);
        loader->LoadTime = c.loadTime;
        h.seconds(2.9f);
        EXPECT_EQ(loader->Load_Scene, nullptr);
        EXPECT_EQ(loader->isload, c.loadTime > 2.9f);
        if (c.loadTime > 3.f) {
            h.seconds(4.9f - 2.9f);
            ASSERT_NE(loader->Load_Scene, nullptr);
            EXPECT_FLOAT_EQ(loader->Load_Scene->progress, 0.9f);  // ready, but held back
            EXPECT_EQ(h.activeScene(), "AsyncLoader");
        }
        const float at = secondsUntilMenu(h, 3.f);
        EXPECT_GE(at, c.earliest);
        EXPECT_LE(at, c.latest);
    }
}

}  // namespace
