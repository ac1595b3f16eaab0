// The promotion fetch and the file update against the local server: what is
// asked for, what lands on disk, what the stored status says, and what a
// broken or silent server leaves behind (nothing, and the game goes on).
#include "services/CrossPromFixture.h"

#include "platform/video/TestClips.h"
#include "sdk/RealtimeDatabase.h"
#include "services/AdManager.h"
#include "support/LogCapture.h"
#include "ui/RawImage.h"
#include "ui/Text.h"
#include "ui/VideoImage.h"
#include "video/VideoPlayer.h"

using namespace crossprom_test;

namespace {

// The wanted number is the smaller of the two counts: 10 records with 3 to show give 3 requests, 2
// with 5 give 2, and a zero on either side gives none. The last part withholds one count to show
// that a single count starts nothing.
TEST_F(CrossPromFixture, TheFetchWaitsForBothCountsAndAsksForAtMostTheRecordsThatExist) {
    struct Case {
        int natives, show;
        int want;
    };
    for (Case c : {Case{10, 3, 3}, Case{2, 5, 2}, Case{0, 3, 0}, Case{4, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.natives) + " records, " + std::to_string(c.show) + " to show");
        // launch() keeps what is stored in `data`, so the folder is emptied to make each case a
        // first launch.
        fs::remove_all(data);
        fs::create_directories(data);
        server.setTree(tree(c.natives, c.show));
        // recordRequests() and the per-record check below read running totals, which must cover
        // this case alone.
        server.resetCounts();
        launch();
        ASSERT_TRUE(until([&] { return fetcher()->nowLoad; }));
        ASSERT_TRUE(until([&] { return static_cast<int>(list().m_PromoGamesList.size()) == c.want; }));
        // The list is already full here; the extra time lets a surplus request turn up before the
        // totals are compared.
        runFor(0.3);
        EXPECT_EQ(recordRequests(), c.want);
        EXPECT_EQ(list().m_PromoGamesList.size(), static_cast<size_t>(c.want));
        // A set drops repeats, so a record drawn twice would leave fewer numbers than wanted: 1,
        // 1, 2 would give 2 instead of 3.
        std::set<int> numbers(fetcher()->usedN.begin(), fetcher()->usedN.end());
        EXPECT_EQ(numbers.size(), static_cast<size_t>(c.want)) << "each record once";
        for (int k : numbers) {
            EXPECT_GE(k, 1);
            EXPECT_LE(k, c.natives);
            EXPECT_EQ(server.requests("/nativeads/native" + std::to_string(k) + ".json"), 1);
        }
    }
    // One count never arrives: nothing is fetched.
    fs::remove_all(data);
    server.setTree(tree(5, 2));
    server.setModeFor("/addtype/native.json", promo::Mode::NotFound);
    const int before = recordRequests();
    launch();
    // Waiting for the other count proves that answers do arrive, so the quiet half second after it
    // means the fetch is held back and not merely slow.
    ASSERT_TRUE(until([&] { return fetcher()->numOfAdsKnown; }));
    runFor(0.5);
    EXPECT_FALSE(fetcher()->nowLoad);
    EXPECT_EQ(recordRequests(), before);
}

// With no ad manager in the world the fetched interval is parked in AdManager's pending value, and
// the next manager to wake takes it. The second half sends text instead of a number to a manager
// that already exists.
TEST_F(CrossPromFixture, TheRemoteIntervalReachesTheAdManagerEvenBeforeItExists) {
    // Zero counts keep record fetching out of this test; the 45 comes from the settings that
    // tree() adds to each tree.
    server.setTree(tree(0, 0));
    testsupport::LogCapture log;
    launch();
    ASSERT_TRUE(until([] { return AdManager::pendingRemoteInterval().has_value(); }));
    EXPECT_EQ(*AdManager::pendingRemoteInterval(), 45.f);
    // Applied as the ad manager wakes, before its timer starts counting down.
    auto* ads = h->world().CreateGameObject("Ads")->AddComponent<AdManager>();
    EXPECT_EQ(ads->intervalTime, 45.f);
    EXPECT_EQ(ads->timer, 45.f);
    // The parked value is used up when applied, so it cannot be applied again to a later manager.
    EXPECT_FALSE(AdManager::pendingRemoteInterval().has_value());

    // An interval that is not a whole number changes nothing.
    server.setTree({{"addtype", {{"native", 0}, {"numOfAdsToShow", 0}}}, {"adconfig", {{"tarnwickolm", "soon"}}}});
    // launch() destroys the earlier world together with its manager, so a new one is needed here.
    launch();
    auto* ads2 = h->world().CreateGameObject("Ads")->AddComponent<AdManager>();
    // 60 differs from the 45 used above, so finding it unchanged later shows that nothing wrote to
    // the field.
    ads2->intervalTime = 60.f;
    // The warning marks the moment the bad value was handled; checking the interval sooner would
    // pass without testing anything.
    ASSERT_TRUE(until([&] { return log.has(spdlog::level::warn, std::vector<std::string>{"adconfig/tarnwickolm", "not a whole number"}); }));
    EXPECT_EQ(ads2->intervalTime, 60.f);
}

TEST_F(CrossPromFixture, ARecordNamedToClimbOutStaysInsideCustomAdsAndShowsItsTitleAsReceived) {
    nlohmann::json t = tree(1, 1);
    t["nativeads"]["native1"] = record("../../x", "clip1.mp4");
    server.setTree(t);
    launch();
    ASSERT_TRUE(until([&] { return updateDone(); })) << "the update finished";
    EXPECT_EQ(status(), 1);
    // The cleaned name is used for both the folder and the file, while the title checked at the
    // end keeps the received text.
    const fs::path inside = data / "CustomAds" / "____x" / "____x.mp4";
    EXPECT_EQ(readAll(inside), readAll(served / "clip1.mp4"));
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(filesOutsideCustomAds().empty()) << filesOutsideCustomAds().front();
    // filesOutsideCustomAds() walks `data` alone, so the places beside it that the raw name could
    // climb to are checked by hand.
    for (const fs::path& p : {data / "x", data / "x.mp4", data.parent_path() / "x", data.parent_path() / "x.mp4"})
        EXPECT_FALSE(fs::exists(p)) << p;

    ctl()->ShowAd();
    EXPECT_TRUE(ctl()->panelShown());
    EXPECT_EQ(ctl()->m_Title->text, "../../x");
}

TEST_F(CrossPromFixture, TheStatusIsOneOnlyWhenEveryDownloadSucceeded) {
    struct Case {
        promo::Mode first, second;
        int want;
    };
    // The failure is tried in both positions: a status that just followed the last download would
    // wrongly give 1 for the second case.
    for (Case c : {Case{promo::Mode::Ok, promo::Mode::NotFound, 0}, Case{promo::Mode::NotFound, promo::Mode::Ok, 0},
                   Case{promo::Mode::Ok, promo::Mode::Ok, 1}}) {
        SCOPED_TRACE(std::string(promo::modeName(c.first)) + ", " + promo::modeName(c.second));
        fs::remove_all(data);
        fs::create_directories(data);
        server.clearModes();
        nlohmann::json t = tree(2, 2);
        t["nativeads"]["native1"] = record("One", "clip1.mp4");
        t["nativeads"]["native2"] = record("Two", "clip2.mp4");
        server.setTree(t);
        launch();
        // The list order is the order of arrival: name the first and second by it.
        ASSERT_TRUE(until([&] { return list().m_PromoGamesList.size() == 2; }));
        // Records may arrive in either order, so the clip belonging to the first list entry is
        // looked up and not assumed.
        const std::string firstClip = list().m_PromoGamesList[0].m_Name == "One" ? "clip1.mp4" : "clip2.mp4";
        const std::string secondClip = firstClip == "clip1.mp4" ? "clip2.mp4" : "clip1.mp4";
        // until() returns without running another frame once its condition holds, so the modes are
        // in place before the game's next frame.
        server.setModeFor("/files/" + firstClip, c.first);
        server.setModeFor("/files/" + secondClip, c.second);
        ASSERT_TRUE(until([&] { return updateDone(); }));
        EXPECT_EQ(status(), c.want);
        EXPECT_EQ(ctl()->_DownloadSuccess, c.want);
    }
}

TEST_F(CrossPromFixture, ADownloadCutHalfwayNeverCountsAndTheNextLaunchCompletesIt) {
    server.setTree(tree(1, 1));
    server.setModeFor("/files/clip1.mp4", promo::Mode::Cut);
    launch();
    ASSERT_TRUE(until([&] { return updateDone(); }));
    ASSERT_EQ(list().m_PromoGamesList.size(), 1u);
    // The record and its path are copied because the relaunch below replaces the controller that
    // owns the list.
    const GameAd ad = list().m_PromoGamesList[0];
    const fs::path video = list().GetImagePath(ad);
    EXPECT_EQ(status(), 0);
    EXPECT_FALSE(list().DoesImageExists(ad));
    EXPECT_FALSE(fs::exists(video));
    // Neither the final file nor the worker's partial file may remain, or a later launch could
    // find half a video on disk.
    EXPECT_FALSE(fs::exists(sdk::HttpWorker::partFile(video)));
    ctl()->ShowAd();
    EXPECT_FALSE(ctl()->panelShown()) << "nothing to show without a whole video";

    // Next launch: the failed status makes the update due again at once.
    server.clearModes();
    launch();
    // updateDone() alone could hold at once, since the first launch left its date in the
    // preferences and no update may be running yet. Status 1 can only come from the new update.
    ASSERT_TRUE(until([&] { return updateDone() && status() == 1; }));
    EXPECT_EQ(readAll(video), readAll(served / "clip1.mp4"));
    ctl()->ShowAd();
    EXPECT_TRUE(ctl()->panelShown());
}

// A real clip served by the promotion server, downloaded into CustomAds and
// shown: the panel's video image shows the clip's first frame as its poster,
// then plays it on (the decoder is waited for, frame by frame).
TEST_F(CrossPromFixture, ADownloadedVideoShowsItsPosterThenPlaysInThePanel) {
    SKIP_WITHOUT_FFMPEG();
    const auto clip = testclips::clip("crossprom_panel.mp4", testclips::numbered(96, 54, 2.0));
    ASSERT_FALSE(clip.empty());
    // Replaces the filler bytes that SetUp wrote under this name, and has to happen before
    // launch() starts the download.
    fs::copy_file(clip, served / "clip1.mp4", fs::copy_options::overwrite_existing);
    server.setTree(tree(1, 1));
    launch();
    ASSERT_TRUE(until([&] { return updateDone() && status() == 1; }));
    ASSERT_EQ(list().m_PromoGamesList.size(), 1u);
    const GameAd ad = list().m_PromoGamesList[0];
    const fs::path video = list().GetImagePath(ad);
    EXPECT_EQ(fs::relative(video, data).begin()->string(), "CustomAds");
    EXPECT_EQ(readAll(video), readAll(clip));

    ctl()->ShowAd();
    ASSERT_TRUE(ctl()->panelShown());
    EXPECT_EQ(ctl()->m_Title->text, "Game 1");
    auto* vi = ctl()->m_video->GetComponent<ui::VideoImage>();
    ASSERT_TRUE(vi && vi->player);
    const auto player = vi->player;
    // Waits for the decoder, so the state and pixels read next do not depend on how fast the
    // machine decodes.
    ASSERT_TRUE(player->settle());
    ASSERT_EQ(player->state(), video::VideoPlayer::State::Ready) << player->error();
    const auto refs = testclips::referenceFrames(clip, player->width(), player->height());
    // 50 frames over the two-second clip make 25 a second, which is why frame 25 is expected after
    // one second of play.
    ASSERT_EQ(refs.size(), 50u);
    EXPECT_EQ(testclips::nearestFrame(refs, player->pixels()), 0) << "the poster is the first frame";
    EXPECT_TRUE(ctl()->m_video->activeSelf());
    EXPECT_FALSE(ctl()->m_Picture->gameObject().activeSelf());

    const double dt = h->world().time().unscaledDeltaTime;
    ASSERT_GT(dt, 0.0);
    // Steps one second of game time, for example 60 frames when dt is 1/60. Settling after each
    // frame keeps the decoder level with the game clock, as headless frames run faster than real
    // time.
    for (int i = 0; i < static_cast<int>(std::lround(1.0 / dt)); ++i) {
        h->frames(1);
        ASSERT_TRUE(player->settle());
    }
    EXPECT_EQ(player->state(), video::VideoPlayer::State::Playing);
    EXPECT_NEAR(player->position(), 1.0, 0.1);
    // Three frames of leeway are 0.12 seconds at this rate, close to the 0.1 allowed for the
    // position.
    EXPECT_NEAR(testclips::nearestFrame(refs, player->pixels()), 25, 3);
    EXPECT_EQ(vi->player, player);
    ASSERT_TRUE(h->click("CrossPromotion/AdPanel/Close"));
    EXPECT_FALSE(ctl()->panelShown());
    // Closing the panel must also let go of the player, not just hide the image.
    EXPECT_EQ(vi->player, nullptr);
}

TEST_F(CrossPromFixture, BrokenAnswersLeaveNoPromotionNoFilesAndALogLine) {
    for (promo::Mode m : {promo::Mode::NotFound, promo::Mode::ServerError, promo::Mode::Garbage,
                          promo::Mode::Truncated, promo::Mode::Huge}) {
        SCOPED_TRACE(promo::modeName(m));
        fs::remove_all(data);
        server.setTree(tree(3, 3));
        server.setMode(m);
        // A new capture for each mode, so a warning left by the previous mode cannot satisfy the
        // wait below.
        testsupport::LogCapture log;
        launch();
        ASSERT_TRUE(until([&] { return log.has(spdlog::level::warn, std::string("addtype/native'")); })) << "a clear line";
        runFor(0.3);
        EXPECT_FALSE(fetcher()->nowLoad);
        EXPECT_TRUE(list().m_PromoGamesList.empty());
        EXPECT_FALSE(ctl()->panelShown());
        EXPECT_FALSE(fs::exists(data / "CustomAds"));
        EXPECT_EQ(h->activeScene(), "MainMenu");
    }
    // Records that are broken while the counts are fine: nothing is added.
    fs::remove_all(data);
    server.clearModes();
    server.setTree(tree(2, 2));
    for (const char* p : {"/nativeads/native1.json", "/nativeads/native2.json"})
        server.setModeFor(p, promo::Mode::Garbage);
    launch();
    // The loop above never got as far as asking for records, so a total of 2 means that this
    // launch has requested both.
    ASSERT_TRUE(until([&] { return recordRequests() == 2; }));
    runFor(0.3);
    EXPECT_TRUE(list().m_PromoGamesList.empty());
    // This key is what updateDone() reads as the sign that an update began, so its absence shows
    // that none was started.
    EXPECT_FALSE(prefs().HasKey(CrossPromStaticData::PLAYER_RREFS_UPDATE_VALUE)) << "no update without the records";
}

TEST_F(CrossPromFixture, AStalledServerOrNoAddressShowsNothingAndTheMenuGoesOn) {
    server.setTree(tree(3, 3));
    server.setMode(promo::Mode::Stall);
    launch();
    // Three reads open at launch: the two counts and the interval. All of them hang, as the
    // fixture's stall of 30 seconds outlasts the frames run here.
    ASSERT_TRUE(until([&] { return server.totalRequests() >= 3; }));
    // Frames go on while the reads are still open: nothing on the main thread waits for them.
    h->frames(120);
    EXPECT_EQ(fetcher()->database()->pending(), 3);
    EXPECT_FALSE(fetcher()->nowLoad);
    EXPECT_FALSE(ctl()->panelShown());

    // No address at all: nothing is sent, nothing shown, one plain log line.
    unsetenv(sdk::RealtimeDatabase::kUrlEnv);
    server.clearModes();
    // The server's total still includes the stalled requests, so the later check compares against
    // this value and not against zero.
    const int sent = server.totalRequests();
    testsupport::LogCapture log;
    launch(/*online=*/false);
    runFor(0.5);
    EXPECT_TRUE(log.has(spdlog::level::info, "no database address"));
    EXPECT_EQ(log.count(spdlog::level::err), 0);
    EXPECT_EQ(server.totalRequests(), sent);
    EXPECT_FALSE(ctl()->panelShown());
    // Asking for the panel directly must also show nothing while the list is empty.
    ctl()->ShowAd();
    EXPECT_FALSE(ctl()->panelShown());
}

}  // namespace
