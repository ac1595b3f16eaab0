// The panel's choice, its buttons, the update's schedule, the toast and the
// push-message log, on the menu scene with a list filled by hand.
#include "services/CrossPromFixture.h"

#include "engine/Assets.h"
#include "sdk/PushMessages.h"
#include "services/PromoCard.h"
#include "services/ShowToast.h"
#include "support/LogCapture.h"
#include "ui/RawImage.h"
#include "ui/Text.h"
#include "ui/VideoImage.h"
#include "video/VideoPlayer.h"

using namespace crossprom_test;

namespace {

// Runs the menu without a database address and offline, so the list holds just what a test puts
// there through add(). Choices, buttons and schedules can then be checked without waiting for a
// server.
struct PanelTest : CrossPromFixture {
    void SetUp() override {
        CrossPromFixture::SetUp();
        // Must come after the base SetUp, which sets the address, and before launch(), so that the
        // game starts without it.
        unsetenv(sdk::RealtimeDatabase::kUrlEnv);  // the list is filled by hand
        launch(/*online=*/false);
    }
    // Appends one record and returns a reference into the list itself, so tests can change the
    // stored record. Use the reference before the list grows or is cleared, as either may leave it
    // dangling.
    GameAd& add(const std::string& name, float weight, const std::string& package, bool withVideo = true) {
        nlohmann::json j = record(name, "clip1.mp4", weight);
        j["m_PackageID"] = package;
        // Numbers start at 1 as on the server: the first record added to an empty list gets 1.
        GameAd ad = GameAd::fromJson(j, static_cast<int>(list().m_PromoGamesList.size()) + 1);
        if (withVideo) {
            // The file has to exist for the record to have a video on disk, but its bytes are
            // plain text that no player can decode.
            fs::create_directories(list().GetImagePath(ad).parent_path());
            std::ofstream(list().GetImagePath(ad), std::ios::binary) << "not really a video";
        }
        list().m_PromoGamesList.push_back(ad);
        return list().m_PromoGamesList.back();
    }
};

TEST_F(PanelTest, WeightsShareTheChoiceAndATotalOfZeroChoosesNothing) {
    add("A", 1, "a");
    add("B", 1, "b");
    add("C", 2, "c");
    int third = 0;
    const int n = 4000;
    // Compares addresses, so the choice has to return a pointer to the stored record and not to a
    // copy.
    for (int i = 0; i < n; ++i) third += list().GetRandomAd(true) == &list().m_PromoGamesList[2] ? 1 : 0;
    // C holds 2 of the total weight of 4, so half the draws are expected. Over 4000 draws the
    // standard deviation is about 0.008, so a margin of 0.04 leaves about five of them and chance
    // failures are very rare.
    EXPECT_NEAR(third / double(n), 0.5, 0.04);
    EXPECT_FLOAT_EQ(list().m_PromoGamesList[2].m_Probability.m_ChancePercent, 50.f);
    EXPECT_FLOAT_EQ(list().m_PromoGamesList[0].m_Probability.m_ChancePercent, 25.f);

    for (GameAd& ad : list().m_PromoGamesList) ad.m_ChanceWeight = 0;
    EXPECT_EQ(list().GetRandomAd(true), nullptr);
    ctl()->ShowAd();
    EXPECT_FALSE(ctl()->panelShown());
    list().m_PromoGamesList[1].m_ChanceWeight = -3;  // counts as 0 and is reset to it
    EXPECT_EQ(list().GetRandomAd(true), nullptr);
    EXPECT_EQ(list().m_PromoGamesList[1].m_ChanceWeight, 0.f);
}

TEST_F(PanelTest, ThisGameIsNeverShownAndTheSameGameNeverTwiceInARow) {
    add("Ourselves", 5, sdk::AppServices::appIdentifier());
    ctl()->ShowAd();  // the only record is this game: gives up, no endless re-choice
    EXPECT_FALSE(ctl()->panelShown());

    add("Other A", 1, "com.example.a");
    add("Other B", 1, "com.example.b");
    // Starts empty, which equals no package in the list, so the first panel shown passes the
    // comparison.
    std::string last;
    for (int i = 0; i < 30; ++i) {
        ctl()->ShowAd();
        if (!ctl()->panelShown()) continue;  // a run of bad draws may give up; never a wrong game
        EXPECT_NE(ctl()->m_ChosenAd.m_PackageID, sdk::AppServices::appIdentifier());
        EXPECT_NE(ctl()->m_ChosenAd.m_PackageID, last);
        last = ctl()->m_ChosenAd.m_PackageID;
        ctl()->OnQuitClick();
        EXPECT_TRUE(ctl()->IsInvoking("ShowAd")) << "closing schedules the next appearance";
        // Clears the appointment just made, so that the check in the next round can only be met by
        // that round's own close.
        ctl()->CancelInvoke("ShowAd");
    }
    // Rounds that give up are skipped above; without this check the test would pass even if no
    // panel had ever appeared.
    EXPECT_FALSE(last.empty());
}

TEST_F(PanelTest, ThePanelShowsTitleColourAndThePictureWhenTheVideoCannotPlay) {
    GameAd& ad = add("Moto Jam", 1, "com.example.moto");
    ad.m_PictureUrl = "https://example.com/pic.png";
    // copy_file creates no folders, so this relies on add() having made them for the video first.
    fs::copy_file(served / "pic1.png", list().picturePath(ad));
    ctl()->ShowAd();
    ASSERT_TRUE(ctl()->panelShown());
    EXPECT_EQ(ctl()->m_Title->text, "Moto Jam");
    EXPECT_EQ(ctl()->m_Description->text, "A game about Moto Jam");
    // The video never arrived: once the player gives up, the picture takes its place.
    if (auto* vi = ctl()->m_video->GetComponent<ui::VideoImage>(); vi && vi->player) vi->player->settle();
    // Gives the panel frames in which to notice that the player has failed and to swap the video
    // for the picture.
    h->frames(2);
    EXPECT_FALSE(ctl()->m_video->activeSelf());
    ASSERT_TRUE(ctl()->m_Picture->gameObject().activeSelf());
    // The picture is shown from an image held in memory under the game's name, and the next check
    // confirms that the world's assets can find it under that name.
    EXPECT_EQ(ctl()->m_Picture->texture, "mem:crossprom/Moto Jam");
    EXPECT_TRUE(h->world().assets().image("mem:crossprom/Moto Jam"));

    // With a single record the pick is certain, so the card's fields can be compared with that
    // record's own text, local paths and link.
    const auto card = pickPromoCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "Moto Jam");
    EXPECT_EQ(card->picturePath, list().picturePath(ad).string());
    EXPECT_EQ(card->videoPath, list().GetImagePath(ad).string());
    EXPECT_EQ(card->link, "market://details?id=com.example.game");
}

TEST_F(PanelTest, OnlyStoreLinksAreOpened) {
    struct Case {
        const char* link;
        bool opened;
    };
    // A market link and an https link are opened. Plain http, a local file, a script, an empty
    // link and an https link containing a space are refused, so the scheme alone does not decide.
    for (Case c : {Case{"market://details?id=com.example.a", true}, Case{"https://play.example.com/a", true},
                   Case{"http://example.com/a", false}, Case{"file:///etc/passwd", false},
                   Case{"javascript:alert(1)", false}, Case{"", false}, Case{"https://a.com/x y", false}}) {
        SCOPED_TRACE(c.link);
        // Leaves one record per case, so the panel is sure to carry the link under test.
        list().m_PromoGamesList.clear();
        GameAd& ad = add("Game", 1, "com.example.a");
        ad.m_AndroidUrl = c.link;
        ctl()->ShowAd();
        ASSERT_TRUE(ctl()->panelShown());
        // The platform keeps the links opened in earlier cases, so they are cleared to count this
        // click alone.
        h->world().platform().openedUrls.clear();
        testsupport::LogCapture log;
        ctl()->OnDownloadClick();
        // The panel closes whether or not the link was accepted.
        EXPECT_FALSE(ctl()->panelShown());
        EXPECT_EQ(h->world().platform().openedUrls.size(), c.opened ? 1u : 0u);
        if (!c.opened) {
            EXPECT_TRUE(log.has(spdlog::level::warn, "not a store link"));
        }
        ctl()->CancelInvoke("ShowAd");
    }
    EXPECT_EQ(sdk::AppServices::shares().back(), "com.example.a");
}

TEST_F(PanelTest, AnUnreadableUpdateDateIsDueAndWrittenAgainInTheFixedForm) {
    std::time_t now = 1'800'000'000;
    // The clock reads a local of this test by reference, so it must not outlive it; TearDown sets
    // it back to null.
    CrossPromStaticData::clock = [&] { return now; };
    const std::string key(CrossPromStaticData::PLAYER_RREFS_UPDATE_VALUE);
    // Stores a date and a status, then asks whether an update is due, so each check below is one
    // combination of the two.
    auto stored = [&](const std::string& text, int st) {
        prefs().SetString(key, text);
        prefs().SetInt(CrossPromStaticData::PLAYER_PREFS_UPDATE_STATUS_VALUE, st);
        return ctl()->IsUpdateTime();
    };
    const auto day = [&](int d) { return CrossPromStaticData::formatUtc(now - d * 86400); };
    // With a successful status, two days is too soon and exactly three days, 259200 seconds, is
    // already due. A failed status makes even today's date due.
    EXPECT_FALSE(stored(day(2), 1));
    EXPECT_TRUE(stored(day(3), 1)) << "three whole days";
    EXPECT_TRUE(stored(day(0), 0)) << "the last update failed";
    // If a future date counted as recent, a clock that had once run ahead would hold updates back
    // until that date had passed.
    EXPECT_TRUE(stored(CrossPromStaticData::formatUtc(now + 5 * 86400), 1)) << "a date in the future";
    // The bad texts cover free text, another date order, a day that does not exist, a valid date
    // with text after it, and an empty value. Each must fail to parse and so count as due.
    for (const char* bad : {"garbage", "12/25/2026 10:00:00", "2026-02-31T10:00:00Z", "2026-12-25T10:00:00Z junk", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CrossPromStaticData::parseUtc(bad));
        EXPECT_TRUE(stored(bad, 1));
    }
    prefs().DeleteKey(key);
    EXPECT_TRUE(ctl()->IsUpdateTime());
    EXPECT_EQ(CrossPromStaticData::formatUtc(now), "2027-01-15T08:00:00Z");
    EXPECT_EQ(CrossPromStaticData::parseUtc("2027-01-15T08:00:00Z"), now);

    // The update writes the date again, in the one form.
    prefs().SetString(key, "garbage");
    // The fixture launched offline, so the network is switched on before the update is asked for.
    h->world().platform().reachability = engine::Reachability::ViaLocalArea;
    ctl()->CheckForUpdates();
    ASSERT_TRUE(until([&] { return !ctl()->updateRunning(); }));
    // The clock is still pinned, so the rewritten date is known to the second.
    EXPECT_EQ(prefs().GetString(key), "2027-01-15T08:00:00Z");
}

TEST_F(PanelTest, TheToastShowsOnTheNextFrameForTwoSecondsOverEverything) {
    ShowToast::showToastMessage("Bike saved");
    engine::GameObject* toast = ShowToast::currentActivity.get();
    ASSERT_TRUE(toast);
    engine::GameObject* box = h->find("Toast/Box");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->activeSelf()) << "never inside the call";
    h->frames(1);
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(h->text("Toast/Box/Label"), "Bike saved");
    h->seconds(1.5f);
    EXPECT_TRUE(box->activeSelf());
    // 1.5 and 0.6 seconds add up to 2.1, just past the two seconds the toast stays up.
    h->seconds(0.6f);
    EXPECT_FALSE(box->activeSelf());
    h->loadScene("MainMenu");  // the toast's object survives a scene change
    ShowToast::showToastMessage("Again");
    h->frames(2);
    EXPECT_EQ(h->text("Toast/Box/Label"), "Again");
}

// The main menu's featured-game button asks for the panel: it shows after
// the controller's random wait, and a second press while one is waiting
// does not bring it sooner or twice.
TEST_F(PanelTest, TheMenusFeaturedGameButtonSchedulesThePanel) {
    add("Moto Jam", 1, "com.example.moto", /*withVideo=*/true);
    // Equal ends of the range turn the random wait into exactly four seconds.
    ctl()->m_TimerDurationRange = {4.f, 4.f};
    h->frames(1);
    ASSERT_FALSE(ctl()->panelShown());
    ASSERT_TRUE(h->click("Canvas/MainMenuPanel/FeaturedGame"));
    h->seconds(2.f);
    ASSERT_TRUE(h->click("Canvas/MainMenuPanel/FeaturedGame"));
    EXPECT_FALSE(ctl()->panelShown());
    // Brings the total to 4.2 seconds after the first press but only 2.2 after the second. The
    // panel being up shows that the second press did not restart the wait.
    h->seconds(2.2f);
    ASSERT_TRUE(ctl()->panelShown());
    EXPECT_EQ(ctl()->m_Title->text, "Moto Jam");
    ASSERT_TRUE(h->click("CrossPromotion/AdPanel/Close"));
    EXPECT_FALSE(ctl()->panelShown());
}

TEST_F(PanelTest, AReloadedMenuKeepsTheFirstFetcherAndController) {
    CrossPromController* first = ctl();
    VostrelAdScript* fetcherBefore = fetcher();
    add("Kept", 1, "com.example.kept");
    ASSERT_TRUE(h->loadScene("MainMenu"));
    // Gives the reloaded scene's second fetcher and controller time to be removed before the
    // objects are counted.
    h->frames(2);
    EXPECT_EQ(ctl(), first);
    EXPECT_EQ(fetcher(), fetcherBefore);
    EXPECT_EQ(h->world().FindObjectsOfType<CrossPromController>(true).size(), 1u);
    EXPECT_EQ(h->world().FindObjectsOfType<VostrelAdScript>(true).size(), 1u);
    EXPECT_EQ(list().m_PromoGamesList.size(), 1u) << "the list lives on with its controller";
}

TEST_F(PanelTest, ThePushTokenIsNeverLogged) {
    h->frames(1);
    testsupport::LogCapture log;
    sdk::PushMessages::raiseToken("tok-SECRET-1234567890");
    sdk::PushMessages::raiseMessage("sender-42");
    bool leaked = false;
    // Searches for a fragment of the token, so a shortened form that still contains that part
    // would be caught as well.
    for (const auto& l : log.lines()) leaked = leaked || l.text.find("SECRET") != std::string::npos;
    EXPECT_FALSE(leaked);
    // Proves that the token did reach its handler; otherwise the search above would pass simply
    // because nothing was logged.
    EXPECT_TRUE(log.has(spdlog::level::info, "registration token was received"));
    EXPECT_TRUE(log.has(spdlog::level::info, "Received a new message from: sender-42"));
}

}  // namespace
