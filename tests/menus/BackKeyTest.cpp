// The back key in the real "MainMenu" scene: one table of the screen and
// panels set up, and where one press leads.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "menus/HubFixture.h"

using hubtest::Menu;

namespace {

// Several rows meet the conditions of more than one rule, and their expectations show which rule
// wins. With both login and profile open, the main menu closes the login and keeps the profile,
// while away from the menu the profile goes and the login stays. Reordering the key's checks would
// break such a pair even though each panel still closes when it is open alone.
TEST(BackKey, EachRuleActsFirstWhereItsConditionHolds) {
    struct Case {
        const char* name;
        std::function<void(Menu&)> setup;
        std::vector<std::pair<const char*, bool>> expect;  // objects switched on / off afterwards
        // Both sound counts are what the one press adds, not totals, so opening the quit question
        // is one click plus one dialog sound.
        int clicks;
        int dialogSounds;
    };
    // Builds a setup for the garage rows. The inner lambda copies both flags because it runs long
    // after this call has returned. The flags are written after the garage is opened, so the key
    // press sees these values whatever opening it stored.
    auto garage = [](bool store, bool season) {
        return [=](Menu& m) {
            m.hub().activeGarageBike();
            m.hub().isFromStore = store;
            m.hub().isfromSeason = season;
        };
    };
    // The setups that capture by reference read these paths when the loop runs them, so the paths
    // must live as long as the table.
    const char* menu = "Canvas/MainMenuPanel";
    const char* career = "Canvas/CareerPane";
    const char* garageUi = "Canvas/CarSelectionPanel";
    const char* quit = "Canvas/QuitPanel";
    const char* settings = "Canvas/SettingPanel";
    const char* privacy = "Canvas/PrivacyPanel";
    const char* profile = "Canvas/ProfilePanel";
    const char* login = "Canvas/LoginPanel";
    const char* help = "Canvas/HelpDlg";
    const char* track = "Canvas/TrackPanel";
    const Case cases[] = {
        {"1 privacy over the settings: only the privacy panel closes",
         [](Menu& m) { m.hub().opensetting(); m.hub().OnBtnPrivcyPolicy(); },
         {{privacy, false}, {settings, true}}, 1, 0},
        {"3 rate-us closes without a sound", [](Menu& m) { m.hub().OnButtonRateUs(); },
         {{"Canvas/RateUsPanel", false}, {quit, false}}, 0, 0},
        {"4 settings close with a click", [](Menu& m) { m.hub().opensetting(); },
         {{settings, false}, {quit, false}}, 1, 0},
        {"5 the main menu opens the quit question", [](Menu&) {},
         {{quit, true}, {menu, true}}, 1, 1},
        {"5 a second press closes it", [](Menu& m) { m.mm().openQuit(); }, {{quit, false}}, 1, 0},
        {"5 login before profile", [&](Menu& m) { m.set(login, true); m.set(profile, true); },
         {{login, false}, {profile, true}, {quit, false}}, 1, 0},
        {"5 then the profile", [&](Menu& m) { m.set(profile, true); },
         {{profile, false}, {quit, false}}, 1, 0},
        {"6 profile away from the menu closes silently",
         [&](Menu& m) { m.hub().activeLodtracks(); m.set(profile, true); m.set(login, true); },
         {{profile, false}, {login, true}}, 0, 0},
        {"7 login away from the menu closes silently",
         [&](Menu& m) { m.hub().activeLodtracks(); m.set(login, true); }, {{login, false}}, 0, 0},
        {"8 garage over the career pane goes back to the career pane",
         [&](Menu& m) { m.hub().activeCareerPane(); m.hub().activeGarageBike(); },
         {{career, true}, {garageUi, false}, {menu, false}}, 1, 0},
        {"9 the career pane goes to the main menu", [](Menu& m) { m.mm().careerOpen(); },
         {{career, false}, {menu, true}}, 1, 0},
        {"9 a track panel over the career pane goes to the main menu",
         [&](Menu& m) { m.mm().careerOpen(); m.hub().testRide(); m.set(track, true); },
         {{career, false}, {menu, true}}, 1, 0},
        {"10 the garage for browsing goes to the main menu", garage(true, true),
         {{garageUi, false}, {menu, true}}, 1, 0},
        {"10 the garage after a season goes to the track list", garage(false, true),
         {{garageUi, false}, {menu, false}, {career, false}, {"Canvas/TopBar/QuitBtnObj", true}}, 0, 0},
        {"10 any other garage goes to the career pane", garage(false, false),
         {{garageUi, false}, {career, true}}, 1, 0},
        {"11 the help dialog goes to the main menu", [](Menu& m) { m.hub().helpDlgOpen(); },
         {{help, false}, {menu, true}}, 0, 0},
        {"11 a lone track panel stays", [&](Menu& m) { m.hub().testRide(); m.set(track, true); },
         {{track, true}, {menu, false}}, 0, 0},
        {"the reward claim blocks the key",
         [](Menu& m) { m.hub().opensetting(); m.hub().rewardedVideoWatched(10); },
         {{settings, true}, {"Canvas/RewardClaim", true}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each row keeps panels, flags and stored values of one row out of the
        // next.
        Menu m;
        c.setup(m);
        m.h.seconds(1.f);  // let the screens' own dialog sounds play first
        // The baseline is taken after the wait, so sounds from the setup, such as those of opening
        // the settings, are not charged to the key.
        const int clicks = m.clicks(), dialogs = m.plays("dialog");
        m.back();
        for (const auto& [path, on] : c.expect) EXPECT_EQ(m.on(path), on) << path;
        EXPECT_EQ(m.clicks() - clicks, c.clicks);
        EXPECT_EQ(m.plays("dialog") - dialogs, c.dialogSounds);
    }
}

// The presses share one scene, so each acts on what the one before it left: two panels close one
// at a time, and the third press finds the bare main menu.
TEST(BackKey, PrivacyOverSettingsThenTheSettingsThenTheQuitQuestion) {
    Menu m;
    m.hub().opensetting();
    m.hub().OnBtnPrivcyPolicy();
    m.back();
    EXPECT_FALSE(m.on("Canvas/PrivacyPanel"));
    EXPECT_TRUE(m.on("Canvas/SettingPanel"));
    m.back();
    EXPECT_FALSE(m.on("Canvas/SettingPanel"));
    // Closing the settings must use up the press; if it fell through to the main menu's rule, the
    // quit question would already be open here.
    EXPECT_FALSE(m.on("Canvas/QuitPanel"));
    m.back();
    EXPECT_TRUE(m.on("Canvas/QuitPanel"));
    // Only a release counts: a key held down does nothing more.
    m.h.holdKey(engine::Key::Escape);
    // A counted press would close the open question, so its staying open over these frames shows
    // that holding the key does not act.
    m.h.frames(3);
    EXPECT_TRUE(m.on("Canvas/QuitPanel"));
}

}  // namespace
