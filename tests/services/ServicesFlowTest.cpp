// The services from a fresh start on the desktop cards (headless), against
// the local promotion server: agreeing to the notice wakes the ads and the
// banner, the menu downloads the promotions, the remote interval paces the
// interstitial, which then shows the downloaded game, and the panel shows it
// too. With no server listening the same start shows the house card, no
// panel, and goes on.
#include "services/CrossPromFixture.h"

#include "platform/video/TestClips.h"
#include "sdk/AdCardSdk.h"
#include "sdk/AdSystem.h"
#include "services/AdManager.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

using namespace crossprom_test;

namespace {

struct FlowTest : CrossPromFixture {
    // The game from its first scene on an empty data folder, ads as cards.
    void startFresh() {
        h.reset();
        AdManager::forgetPendingRemoteInterval();
        auto o = testsupport::gameOptions();
        o.dataDir = data;
        h = std::make_unique<engine::testing::Harness>(o);
        h->world().platform().reachability = engine::Reachability::ViaLocalArea;
        auto& sys = h->world().system<sdk::AdSystem>();
        sys.useCards();
        sys.sdk();
        sdk::AdCardSettings s;
        s.loadSeconds = 0;
        sys.cards()->settings = s;
        ASSERT_TRUE(h->loadScene("Splash"));
    }
    // Consent, then the menu with its cross-promotion controller.
    void agree() {
        h->frames(2);
        ASSERT_TRUE(h->active("Canvas/PrivacyPanel"));
        EXPECT_EQ(AdManager::instance.get(), nullptr) << "no ad service before consent";
        EXPECT_EQ(h->find("AdBanner"), nullptr);
        ASSERT_TRUE(h->click("Canvas/PrivacyPanel/Agree"));
        ASSERT_TRUE(until([&] { return h->activeScene() == "MainMenu" && ctl() && AdManager::instance; }));
        EXPECT_TRUE(until([&] { return h->active("AdBanner"); }, 5)) << "the banner shows once the ads wake";
    }
};

TEST_F(FlowTest, AgreeingWakesTheAdsAndTheCardsAndPanelShowTheDownloadedGame) {
    SKIP_WITHOUT_FFMPEG();
    const auto clip = testclips::clip("flow_promo.mp4", testclips::pattern(96, 54, 1.0));
    ASSERT_FALSE(clip.empty());
    fs::copy_file(clip, served / "clip1.mp4", fs::copy_options::overwrite_existing);
    nlohmann::json t = tree(1, 1);
    t["adconfig"]["tarnwickolm"] = 2;
    t["nativeads"]["native1"]["m_PictureUrl"] = file("pic1.png");
    server.setTree(t);
    startFresh();
    agree();
    ASSERT_TRUE(until([&] { return updateDone() && status() == 1; }));
    ASSERT_TRUE(until([&] { return AdManager::instance->intervalTime == 2.f; }));

    // The interval that just arrived holds the interstitial back for 2 s of game time.
    AdManager::instance->Inter();
    h->frames(2);
    EXPECT_EQ(h->find("AdInterstitial"), nullptr);
    h->seconds(2.2f);
    AdManager::instance->Inter();
    h->frames(2);
    ASSERT_TRUE(h->active("AdInterstitial"));
    EXPECT_EQ(h->text("AdInterstitial/Card/Title"), "Game 1");
    const GameAd ad = list().m_PromoGamesList.at(0);
    EXPECT_EQ(h->component<ui::RawImage>("AdInterstitial/Card/Picture")->texture, list().picturePath(ad).string());
    h->seconds(3.1f);
    ASSERT_TRUE(h->click("AdInterstitial/Card/Close"));
    h->frames(3);
    EXPECT_EQ(h->find("AdInterstitial"), nullptr);

    ctl()->ShowAd();
    ASSERT_TRUE(ctl()->panelShown());
    EXPECT_EQ(ctl()->m_Title->text, "Game 1");
    EXPECT_TRUE(ctl()->m_video->activeSelf());
}

TEST_F(FlowTest, WithNoServerTheSameStartShowsTheHouseCardAndNoPanel) {
    const std::string url = server.baseUrl();
    server.stop();
    setenv(sdk::RealtimeDatabase::kUrlEnv, url.c_str(), 1);  // an address nothing listens on
    startFresh();
    agree();
    // The reads fail at once; a few seconds of frames later nothing has arrived.
    runFor(2.0);
    EXPECT_TRUE(list().m_PromoGamesList.empty());
    EXPECT_FALSE(fs::exists(data / "CustomAds") && !fs::is_empty(data / "CustomAds"));
    AdManager::instance->Inter();
    h->frames(2);
    ASSERT_TRUE(h->active("AdInterstitial"));
    EXPECT_EQ(h->text("AdInterstitial/Card/Title"), "Stunt Bike");
    ctl()->ShowAd();
    EXPECT_FALSE(ctl()->panelShown());
    h->frames(10);
    EXPECT_EQ(h->activeScene(), "MainMenu");
}

}  // namespace
