// The menu hub in the real "MainMenu" scene: the menu's start, the screen
// operations, the small dialogs, the mode entries and the main menu's links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "audio/AudioSystem.h"
#include "engine/Time.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/fadeInOut.h"
#include "menus/HubFixture.h"
#include "ui/Text.h"

using hubtest::Menu;

namespace {

// Runs the menu hub inside the loaded scene, calling its operations directly or pressing the
// buttons, and then reads the results from object flags, preferences, the played sounds and the
// platform record. What must be there when the menu starts is set on a Menu(false) before start();
// other state is set on the running menu just before the call under test. Tables of cases build a
// new Menu for each row, so one row's preferences and open screens do not reach the next. The fade
// flag, the hub pointer and the champ flag are statics, reached through their classes and not
// through the fixture.
constexpr const char* kMenu = "Canvas/MainMenuPanel";
constexpr const char* kExit = "Canvas/TopBar/QuitBtnObj";
constexpr const char* kGarageUi = "Canvas/CarSelectionPanel";
constexpr const char* kGarageSet = "GarageSet";
constexpr const char* kCareer = "Canvas/CareerPane";
constexpr const char* kHelp = "Canvas/HelpDlg";
constexpr const char* kBlue = "sprites/gift_blue.png";
constexpr const char* kBlack = "sprites/gift_black.png";

TEST(MenuStart, SetsMusicToHalfUnlessOffAndSettlesTheClockAndControls) {
    struct Case {
        float stored, after;
    };
    // A stored 0.2 is raised to 0.5, a stored 0 means off and stays 0, and 0.5 stays as it is.
    for (const Case c : {Case{0.2f, 0.5f}, Case{0.f, 0.f}, Case{0.5f, 0.5f}}) {
        // The scene must not load yet: the stored values and the stopped clock below have to be in
        // place before start() runs the menu's first frame.
        Menu m(false);
        m.prefs().SetString("once", "done");  // not a first run: the stored value stands
        m.prefs().SetFloat("GameMusic", c.stored);
        // Sound is off in all three cases, so the overall volume checked below depends on the
        // music value alone: 1 for 0.5 and 0 for 0.
        m.prefs().SetFloat("GameSounds", 0.f);
        m.h.world().time().timeScale = 0.f;  // as a paused ride may leave it
        m.start();
        EXPECT_EQ(m.prefs().GetFloat("GameMusic"), c.after) << c.stored;
        EXPECT_EQ(m.h.world().time().timeScale, 1.f);
        // Music off and sound off: the overall volume follows the settings.
        EXPECT_EQ(audio::AudioListener::volume(), c.after != 0.f ? 1.f : 0.f) << c.stored;
        EXPECT_EQ(m.sprite("Canvas/MainMenuPanel/Music"),
                  c.after == 0.f ? "sprites/music_off.png" : "sprites/music_on.png");
        // Nothing was stored for the controls here, so this is the default the start writes; the
        // next test shows that a stored "Tilt" is kept.
        EXPECT_EQ(m.prefs().GetString("BikeControl"), "Buttons");
        EXPECT_TRUE(m.hub().isFromMainMenu);
    }
}

TEST(MenuStart, PlaysTheMenuMusicFadesInAndShowsTheControlPictureAfterASecond) {
    Menu m(false);
    m.prefs().SetString("BikeControl", "Tilt");
    m.start();
    GameMusicSetter* d = GameMusicSetter::instance.get();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->myAudio);
    EXPECT_EQ(d->myAudio->clip.path, "audio/menu_music.wav");
    EXPECT_TRUE(fadeInOut::instance->fadein);
    auto* control = "Canvas/SettingPanel/Control";
    // A marker that no real picture uses. It is still there after 0.9 s and replaced by 1.1 s,
    // which brackets the one second delay from both sides.
    m.h.component<ui::Image>(control)->sprite = "before";
    m.h.seconds(0.9f);
    EXPECT_EQ(m.sprite(control), "before");
    m.h.seconds(0.2f);
    EXPECT_EQ(m.sprite(control), "sprites/control_tilt.png");
    EXPECT_EQ(m.prefs().GetString("BikeControl"), "Tilt");
}

TEST(MenuStart, TheCashOnTheTopBarFollowsTheStoreEachFrame) {
    Menu m;
    m.prefs().SetInt("TotalCash", 1234567);
    // The label is refreshed by the frame, not by the write to the store, so one frame has to run
    // before the new amount can be read.
    m.h.frames(1);
    EXPECT_EQ(m.h.text("Canvas/TopBar/Cash/Value"), "1,234,567");
}

TEST(MenuStart, ComingBackFromACompletedCareerCourseOpensTheCareerPaneOnce) {
    {
        // An ordinary visit for comparison. Its harness is gone at the end of the block, before
        // the second one is built.
        Menu m(false);
        m.start();
        EXPECT_TRUE(m.on(kMenu));
        EXPECT_FALSE(m.on(kCareer));
    }
    Menu m(false);
    // Loads the scene directly because start() would put isComingFromChamp back to false. The flag
    // is set between the load and the first frame, and that frame is the one that opens the career
    // pane and clears it.
    ASSERT_TRUE(m.h.loadScene("MainMenu"));
    MainMenu::isComingFromChamp = true;
    m.h.frames(1);
    EXPECT_TRUE(m.on(kCareer));
    EXPECT_FALSE(m.on(kMenu));
    EXPECT_TRUE(m.on(kExit));
    EXPECT_FALSE(MainMenu::isComingFromChamp);
    // The next visit opens at the main menu again.
    ASSERT_TRUE(m.h.loadScene("MainMenu"));
    // The flag is not touched by hand this time; the main menu shows because the frame after the
    // first load already cleared it.
    m.h.frames(1);
    EXPECT_TRUE(m.on(kMenu));
    EXPECT_FALSE(m.on(kCareer));
}

// Every screen operation against the objects it switches. On and Off are
// checked from the opposite state; Keep from "on", which must stay.
enum class E { On, Off, Keep };

TEST(Screens, EachOperationSwitchesItsObjectsFlagsAndSounds) {
    using H = mainSceneHandler;
    struct Case {
        const char* name;
        // A pointer to the member function, so that one loop can run each row on the hub of its
        // own scene.
        void (H::*op)();
        bool fade;
        E menu, exit, garageUi, garageSet, background;
        bool giftBlack;
        E career, help, fromStore, fromSeason;
        int clicks;
    };
    const E On = E::On, Off = E::Off, K = E::Keep;
    const Case cases[] = {
        {"activeMenu", &H::activeMenu, true, On, Off, Off, Off, On, false, Off, K, Off, Off, 1},
        {"activeLodtracks", &H::activeLodtracks, true, Off, On, Off, Off, On, false, K, K, Off, K, 0},
        {"activeGarageBike", &H::activeGarageBike, true, Off, On, On, On, Off, true, K, K, K, K, 0},
        {"activeGarageDirect", &H::activeGarageDirect, true, Off, On, On, On, Off, true, K, K, On, K, 1},
        {"activeGaragePlayer", &H::activeGaragePlayer, true, Off, On, Off, On, Off, false, K, K, K, K, 1},
        {"activeCareerPane", &H::activeCareerPane, false, Off, On, Off, Off, Off, false, On, K, Off, Off, 1},
        {"activeSeasonPanel", &H::activeSeasonPanel, true, Off, On, Off, Off, Off, false, K, K, Off, On, 1},
        {"activeAskPanel", &H::activeAskPanel, false, Off, On, Off, Off, On, false, K, K, K, K, 0},
        {"helpDlgOpen", &H::helpDlgOpen, true, Off, On, Off, Off, On, false, K, On, K, K, 1},
        {"helpDlgClose", &H::helpDlgClose, true, On, On, Off, Off, On, false, K, Off, K, K, 0},
    };
    // Gives the starting state: false for On, true for Off and Keep. With after() below, On must
    // go from false to true, Off from true to false, and Keep must still be true at the end.
    auto before = [](E e) { return e != E::On; };
    auto after = [](E e) { return e != E::Off; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        mainSceneHandler& hub = m.hub();
        m.set(kMenu, before(c.menu));
        m.set(kExit, before(c.exit));
        m.set(kGarageUi, before(c.garageUi));
        m.set(kGarageSet, before(c.garageSet));
        // The background is switched by the enabled flag of its image component, not by the active
        // flag of an object, so it is set and checked through the hub's own pointer.
        hub.backImg->setEnabled(before(c.background));
        m.set(kCareer, before(c.career));
        m.set(kHelp, before(c.help));
        hub.isFromStore = before(c.fromStore);
        hub.isfromSeason = before(c.fromSeason);
        m.h.component<ui::Image>("Canvas/TopBar/Gift")->sprite = "before";
        fadeInOut::instance->fadein = false;
        // The list of played sounds keeps growing from the start of the scene, so the counts are
        // taken right before the operation and the checks compare the difference.
        const int clicks = m.clicks(), dialogs = m.plays("dialog");

        (hub.*c.op)();

        // The flag was set to false above, so true here can come only from the operation itself.
        EXPECT_EQ(fadeInOut::instance->fadein, c.fade);
        EXPECT_EQ(m.on(kMenu), after(c.menu));
        EXPECT_EQ(m.on(kExit), after(c.exit));
        EXPECT_EQ(m.on(kGarageUi), after(c.garageUi));
        EXPECT_EQ(m.on(kGarageSet), after(c.garageSet));
        EXPECT_EQ(hub.backImg->enabled(), after(c.background));
        EXPECT_EQ(m.sprite("Canvas/TopBar/Gift"), c.giftBlack ? kBlack : kBlue);
        EXPECT_EQ(m.on(kCareer), after(c.career));
        EXPECT_EQ(m.on(kHelp), after(c.help));
        EXPECT_EQ(hub.isFromStore, after(c.fromStore));
        EXPECT_EQ(hub.isfromSeason, after(c.fromSeason));
        EXPECT_EQ(m.clicks() - clicks, c.clicks);
        // The dialog sound follows 0.4 s later, once.
        m.h.seconds(0.35f);
        EXPECT_EQ(m.plays("dialog"), dialogs);
        // Brings the total to 0.45 s, just past the delay of 0.4 s; the further second below shows
        // that the sound does not repeat.
        m.h.seconds(0.1f);
        EXPECT_EQ(m.plays("dialog"), dialogs + 1);
        m.h.seconds(1.f);
        EXPECT_EQ(m.plays("dialog"), dialogs + 1);
    }
}

TEST(Dialogs, ARewardedVideoShowsTheAmountGroupedAndPaysIt) {
    Menu m;
    m.prefs().SetInt("TotalCash", 500);
    // Pays at once: 500 plus 2500 gives 3000 in the store before another frame has run. The top
    // bar needs the frame below to catch up.
    m.hub().rewardedVideoWatched(2500);
    EXPECT_TRUE(m.on("Canvas/RewardClaim"));
    EXPECT_EQ(m.h.text("Canvas/RewardClaim/Amount"), "2,500");
    EXPECT_EQ(m.prefs().GetInt("TotalCash"), 3000);
    m.h.frames(1);
    EXPECT_EQ(m.h.text("Canvas/TopBar/Cash/Value"), "3,000");
    // A zero amount shows nothing at all.
    m.hub().rewardedVideoWatched(0);
    EXPECT_EQ(m.h.text("Canvas/RewardClaim/Amount"), "");
    // The back key cannot close it; its own button does, with a click.
    m.back();
    EXPECT_TRUE(m.on("Canvas/RewardClaim"));
    // The back key must not open the quit question behind the claim dialog either.
    EXPECT_FALSE(m.on("Canvas/QuitPanel"));
    const int clicks = m.clicks();
    ASSERT_TRUE(m.h.click("Canvas/RewardClaim/Claim"));
    EXPECT_FALSE(m.on("Canvas/RewardClaim"));
    EXPECT_EQ(m.clicks(), clicks + 1);
}

TEST(Dialogs, TheNoVideoMessageStaysUpOneAndAHalfSecondsAfterTheLastCall) {
    Menu m;
    m.hub().noVideoFtn();
    m.h.seconds(1.f);
    m.hub().noVideoFtn();
    // This is 2.4 s after the first call but 1.4 s after the second. The first call's 1.5 s are
    // long over, so the message is still up only if the second call started the wait afresh; at
    // 1.6 s it is gone.
    m.h.seconds(1.4f);
    EXPECT_TRUE(m.on("Canvas/NoVideoMsg"));
    m.h.seconds(0.2f);
    EXPECT_FALSE(m.on("Canvas/NoVideoMsg"));
}

TEST(Dialogs, QuitRateAndMoreGamesReachThePlatform) {
    Menu m;
    auto& platform = m.h.world().platform();
    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/Quit"));
    EXPECT_TRUE(m.on("Canvas/QuitPanel"));
    ASSERT_TRUE(m.h.click("Canvas/QuitPanel/Yes"));
    // The harness platform records the request, so the test can go on in the same scene after
    // quitting.
    EXPECT_TRUE(platform.quitRequested);

    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/RateUs"));
    EXPECT_TRUE(m.on("Canvas/RateUsPanel"));
    ASSERT_TRUE(m.h.click("Canvas/RateUsPanel/Rate"));
    EXPECT_FALSE(m.on("Canvas/RateUsPanel"));
    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/MoreGames"));
    // The addresses are recorded in the order of the clicks, first the rating page and then the
    // list of games.
    ASSERT_EQ(platform.openedUrls.size(), 2u);
    EXPECT_EQ(platform.openedUrls[0], "market://details?id=com.brindlefox.velmora.quintaro");
    EXPECT_EQ(platform.openedUrls[1], "market://search?q=pub:Brindlefox");
    // The addresses are settings.
    ::setenv("STUNTBIKE_MORE_GAMES_URL", "https://example.org/games", 1);
    // The variable is set after the scene has started, so it has to be read at the moment of the
    // call. It belongs to the whole process and is removed afterwards so that later tests get the
    // default address.
    m.mm().tryIt();
    ::unsetenv("STUNTBIKE_MORE_GAMES_URL");
    EXPECT_EQ(platform.openedUrls.back(), "https://example.org/games");
}

TEST(Dialogs, TheKnockoutResetSkipsAPlayerNameThatIsOneOfTheGamesKeys) {
    // The player name itself serves as a preference key. "Rider7" gets an entry of its own,
    // "TotalCash" would overwrite the 900 and must be left out, and the empty name must leave the
    // other keys as expected.
    for (const char* name : {"Rider7", "TotalCash", ""}) {
        Menu m;
        m.prefs().SetInt("TotalCash", 900);
        m.prefs().SetString("playerNamee", name);
        m.mm().resetKnockout();
        EXPECT_EQ(m.prefs().GetString("Quillaro"), "nothing");
        EXPECT_EQ(m.prefs().GetString("Tavo"), "nothing");
        EXPECT_EQ(m.prefs().GetString("isKnockOut"), "reset");
        // The fallback of -1 tells a stored 0 from a key that is not there.
        EXPECT_EQ(m.prefs().GetInt("knockOutNo", -1), 0);
        EXPECT_EQ(m.prefs().GetInt("TotalCash"), 900) << name;
        EXPECT_EQ(m.prefs().HasKey("Rider7"), std::string(name) == "Rider7");
    }
}

// ---- mode entries ----

struct Written {
    const char* key;
    const char* text;  // a string value, or null
    int number;        // else an int value
};

TEST(Modes, EachEntryWritesItsKeysAndLeadsOn) {
    struct Case {
        const char* name;
        // A callable instead of a member pointer, because quickRace takes the season number and
        // each row fixes its own.
        std::function<void(mainSceneHandler&)> run;
        std::vector<Written> keys;
        std::vector<const char*> absent;
        bool fade;  // the track panel's screen fades, the ask panel's does not
    };
    // Season 4 also writes the track key with "Four", while season 7 must leave that key absent.
    // The knockout row runs with nothing stored under "isKnockOut", so it takes the way to the
    // track panel and fades.
    const Case cases[] = {
        {"testRide", [](mainSceneHandler& h) { h.testRide(); }, {{"ModeSel", "Test Ride", 0}}, {}, true},
        {"timeTrial", [](mainSceneHandler& h) { h.timeTrial(); }, {{"ModeSel", "Time Attack", 0}}, {}, true},
        {"quickRace(4)", [](mainSceneHandler& h) { h.quickRace(4); },
         {{"ModeSel", "Quick Race", 0}, {"season", nullptr, 4}, {"TracksQuick Race", "Four", 0}}, {}, true},
        {"quickRace(7)", [](mainSceneHandler& h) { h.quickRace(7); },
         {{"ModeSel", "Quick Race", 0}, {"season", nullptr, 7}}, {"TracksQuick Race"}, true},
        {"knockOut", [](mainSceneHandler& h) { h.knockOut(); }, {{"ModeSel", "KnockOut", 0}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        fadeInOut::instance->fadein = false;
        const int clicks = m.clicks();
        c.run(m.hub());
        for (const Written& w : c.keys) {
            // A row with a text is compared as a string, and its number is ignored; a null text
            // turns the check to the integer.
            if (w.text) EXPECT_EQ(m.prefs().GetString(w.key), w.text) << w.key;
            else EXPECT_EQ(m.prefs().GetInt(w.key, -1), w.number) << w.key;
        }
        for (const char* k : c.absent) EXPECT_FALSE(m.prefs().HasKey(k)) << k;
        EXPECT_FALSE(m.on(kMenu));
        EXPECT_TRUE(m.on(kExit));
        EXPECT_FALSE(m.on(kGarageUi));
        EXPECT_EQ(fadeInOut::instance->fadein, c.fade);
        EXPECT_EQ(m.clicks() - clicks, 1);
    }
}

TEST(Modes, KnockoutAsksOnlyWhenARunCanExactlyContinue) {
    for (const char* state : {"continue", "reset", "", "Continue"}) {
        Menu m;
        m.prefs().SetString("isKnockOut", state);
        fadeInOut::instance->fadein = false;
        m.hub().knockOut();
        // The fade tells the two ways apart: the ask panel opens without one, the track panel with
        // one. The comparison is exact, so "Continue" with a capital counts as no run to go on
        // with.
        EXPECT_EQ(fadeInOut::instance->fadein, std::string(state) != "continue") << state;
    }
}

TEST(Modes, TheSetupKeysFollowTheModeAsStoredWithItsBlank) {
    Menu m;
    m.prefs().SetString("ModeSel", "Time Attack");
    m.hub().setLODftn();
    // The key is "Laps" plus the mode exactly as stored, so the blank inside "Time Attack" stays
    // in the key name.
    EXPECT_EQ(m.prefs().GetInt("LapsTime Attack"), 2);
    EXPECT_EQ(m.prefs().GetInt("OpponentsTime Attack"), 9);
    EXPECT_EQ(m.prefs().GetString("DifficultySel"), "Medium");
}

TEST(Modes, ACareerCourseWritesItsSetupAndGoesStraightToTheGarage) {
    Menu m;
    // Starts from a different mode on purpose: if the race keys were built before the new mode was
    // written, "OpponentsQuick Race" would appear.
    m.prefs().SetString("ModeSel", "Quick Race");
    m.hub().activeCareerPane();
    ASSERT_TRUE(m.on(kCareer));
    // Opening the career pane has just cleared this flag, so it is set again after that call.
    m.hub().isFromStore = true;
    m.hub().openCareerDlg(1);
    EXPECT_EQ(m.prefs().GetInt("season"), 1);
    // Courses count from 1 on the screen and from 0 in the store, so course 1 gives level 0.
    EXPECT_EQ(m.prefs().GetInt("level_number", -1), 0);
    EXPECT_EQ(m.prefs().GetString("ModeSel"), "ChampionShip");
    EXPECT_EQ(m.prefs().GetString("DifficultySel"), "Medium");
    // The race keys are those of the mode just written, not the one before.
    EXPECT_EQ(m.prefs().GetInt("OpponentsChampionShip"), 9);
    EXPECT_EQ(m.prefs().GetInt("LapsChampionShip"), 2);
    EXPECT_FALSE(m.prefs().HasKey("OpponentsQuick Race"));
    EXPECT_EQ(m.prefs().GetInt("from_main_menu"), 1);
    EXPECT_FALSE(m.on(kCareer));
    EXPECT_TRUE(m.on(kGarageUi));
    EXPECT_TRUE(m.on(kGarageSet));
    // From here the back key leads to the career pane.
    m.hub().isFromStore = false;
    // Runs the press and the release of the key, so the hub has handled it when the checks follow.
    m.back();
    EXPECT_TRUE(m.on(kCareer));
    EXPECT_FALSE(m.on(kGarageUi));
}

TEST(Modes, TheMainMenuButtonsOpenTheirScreens) {
    struct Case {
        const char* button;
        const char* shows;
        const char* mode;  // "ModeSel" afterwards, or null
    };
    const Case cases[] = {
        {"Career", kCareer, nullptr},
        {"QuickRace", "Canvas/TrackPanel", "Quick Race"},
        {"TimeAttack", "Canvas/TrackPanel", "Time Attack"},
        {"TestRide", "Canvas/TrackPanel", "Test Ride"},
        {"KnockOut", "Canvas/TrackPanel", "KnockOut"},
        {"Seasons", "Canvas/SeasonList", nullptr},
        {"Garage", kGarageUi, nullptr},
        {"Settings", "Canvas/SettingPanel", nullptr},
        {"Help", kHelp, nullptr},
        {"Profile", "Canvas/ProfilePanel", nullptr},
    };
    // Each button gets a new scene because the screens it opens may switch off the main menu panel
    // that holds the other buttons.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Menu m;
        ASSERT_TRUE(m.h.click(std::string(kMenu) + "/" + c.button));
        // The button names and the object paths are those of the scene, so this also checks that
        // each button is wired to its operation.
        EXPECT_TRUE(m.h.active(c.shows));
        if (c.mode) {
            EXPECT_EQ(m.prefs().GetString("ModeSel"), c.mode);
        }
    }
}

}  // namespace

namespace {

TEST(Modes, TheCareerRoadByItsButtonsEndsInTheRide) {
    Menu m;
    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/Career"));
    ASSERT_TRUE(m.h.click("Canvas/CareerPane/Levels/Level1"));
    EXPECT_TRUE(m.on(kGarageUi));
    EXPECT_FALSE(m.on(kCareer));
    ASSERT_TRUE(m.h.click("Canvas/CarSelectionPanel/Start"));
    // The ride starts about one second after the click, so the limit of 1.2 s leaves a little
    // room.
    ASSERT_TRUE(m.h.runUntil([&] { return m.h.activeScene() == "GamePlay"; }, 1.2f));
    EXPECT_EQ(m.prefs().GetInt("level_number", -1), 0);
    EXPECT_EQ(m.prefs().GetString("ModeSel"), "ChampionShip");
    // No bike was stored or stepped to, so the first one was on show; Start writes its index 0,
    // and -1 would mean nothing was written.
    EXPECT_EQ(m.prefs().GetInt("BikeCostume", -1), 0);
}

}  // namespace
