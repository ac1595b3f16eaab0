// The track panel in the real "MainMenu" scene: the defaults each mode brings,
// browsing the six tracks, a season's one track, the steps at their ends,
// the difficulty buttons and the way on to the garage.
#include <gtest/gtest.h>

#include <string>

#include "menus/LodTrackSel.h"
#include "menus/MenuFixture.h"
#include "ui/Image.h"

using menutest::Menu;

namespace {

// The fixture's go, self, text and click take paths below the canvas, whereas h.component needs
// the full path with "Canvas/" in front.
const std::string P = "TrackPanel/";

// Adds the track panel's own steps to the menu fixture. Call start() first, then open(); sel stays
// null until open() has run, so a test that reaches the panel by clicks cannot use it.
struct Panel : Menu {
    LodTrackSel* sel = nullptr;

    // Opens the panel as the given route would. The mode and both flags must be set before
    // reopen(), because the panel reads them as it is shown. With fromMainMenu the mode's defaults
    // are written; without it the values from before are kept. It has to return void for ASSERT_NE
    // to compile.
    void open(const char* mode, bool fromMainMenu, bool fromSeason = false) {
        mainSceneHandler& m = hub();
        h.prefs().SetString("ModeSel", mode);
        m.isFromMainMenu = fromMainMenu;
        m.isfromSeason = fromSeason;
        reopen("TrackPanel");
        sel = h.component<LodTrackSel>("Canvas/TrackPanel");
        ASSERT_NE(sel, nullptr);
    }
    // Finds the one picture that is switched on, and gives 0 when there is none. With pictures 2
    // and 5 on, the result goes from 0 to 2 and then to -1; a third one leaves it at -1, since -1
    // counts as true as well.
    int track() {
        int on = 0;
        for (int k = 1; k <= 6; ++k)
            if (self(P + "Picture/Track" + std::to_string(k))) on = on ? -1 : k;
        return on;  // -1: more than one
    }
    // Works like track() but on the name labels. The two are read separately because they can
    // differ: a season outside the range leaves a picture on and no name.
    int name() {
        int on = 0;
        for (int k = 1; k <= 6; ++k)
            if (self(P + "Names/Name" + std::to_string(k))) on = on ? -1 : k;
        return on;
    }
    // Tells whether a section's buttons can be used, and records a failure when they disagree. A
    // section without buttons fails too, since all stays true and any stays false. The true
    // argument brings in the buttons of hidden sections, which several modes have.
    bool sectionUsable(const std::string& s) {
        bool all = true, any = false;
        for (auto* b : go(P + s)->GetComponentsInChildren<ui::Button>(true)) {
            all = all && b->interactable;
            any = any || b->interactable;
        }
        EXPECT_EQ(all, any) << s << " is partly usable";
        return all;
    }
};

TEST(TrackPanel, EachModeFromTheMainMenuBringsItsDefaults) {
    struct Case {
        const char* mode;
        int laps, opp;
        bool lapsOn, diffOn, oppOn;  // sections switched on afterwards
        // One lap is the lower end, so Plus is on and Minus off. Time Attack shows the reverse
        // because that is how the loop sets the buttons beforehand: it leaves them alone. A false
        // oppPlus likewise means untouched.
        bool lapsPlus, lapsMinus, oppPlus;
        bool lapsUsable, diffUsable, oppUsable;
    };
    // Before each entry the sections and step buttons are set against the
    // table, so that "left alone" shows.
    const Case cases[] = {
        {"Test Ride", 1, 0, true, false, false, true, false, false, true, false, false},
        {"Time Attack", 5, 9, false, true, true, false, true, true, false, true, true},
        {"Quick Race", 1, 9, true, true, true, true, false, true, true, true, true},
        {"ChampionShip", 1, 11, true, true, false, true, false, false, true, true, false},
        {"KnockOut", 1, 9, true, true, true, true, false, true, true, true, true},
    };
    // One panel serves all the rows, so each entry begins with what the last one left behind. That
    // is why the loop first puts the parts it checks into a known state.
    Panel p;
    p.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Something other than Easy, so that the check for Easy proves the entry wrote it.
        p.h.prefs().SetString("DifficultySel", "Hard");
        p.go(P + "Opponents")->SetActive(false);
        p.go(P + "Opponents/Plus")->SetActive(false);
        p.go(P + "Laps/Plus")->SetActive(false);
        p.go(P + "Laps/Minus")->SetActive(true);
        // If opening did not switch this picture off, track() would give 3, or -1 with the first
        // picture on beside it.
        p.go(P + "Picture/Track3")->SetActive(true);
        p.open(c.mode, /*fromMainMenu=*/true);
        const std::string m = c.mode;
        EXPECT_EQ(p.stored("Laps" + m), c.laps);
        EXPECT_EQ(p.stored("Opponents" + m), c.opp);
        EXPECT_EQ(p.storedText("DifficultySel"), "Easy");
        EXPECT_EQ(p.storedText("Tracks" + m), "First");
        EXPECT_EQ(p.text(P + "Laps/Value"), std::to_string(c.laps));
        EXPECT_EQ(p.text(P + "Opponents/Value"), std::to_string(c.opp));
        EXPECT_EQ(p.self(P + "Laps"), c.lapsOn);
        EXPECT_EQ(p.self(P + "Difficulty"), c.diffOn);
        EXPECT_EQ(p.self(P + "Opponents"), c.oppOn);
        EXPECT_EQ(p.self(P + "Laps/Plus"), c.lapsPlus);
        EXPECT_EQ(p.self(P + "Laps/Minus"), c.lapsMinus);
        EXPECT_EQ(p.self(P + "Opponents/Plus"), c.oppPlus);
        EXPECT_EQ(p.sectionUsable("Laps"), c.lapsUsable);
        EXPECT_EQ(p.sectionUsable("Difficulty"), c.diffUsable);
        EXPECT_EQ(p.sectionUsable("Opponents"), c.oppUsable);
        // Easy is marked, except where the difficulty section is off.
        EXPECT_EQ(p.self(P + "Difficulty/Easy/Mark"), c.diffOn);
        EXPECT_FALSE(p.self(P + "Difficulty/Medium/Mark"));
        EXPECT_FALSE(p.self(P + "Difficulty/Hard/Mark"));
        EXPECT_EQ(p.track(), 1);
        EXPECT_EQ(p.text(P + "Distance"), "Track Distance: 2.4 km");
        // Opening uses the flag up. The defaults thus come once for each entry from the main menu,
        // and a later reopening does not overwrite what the player has chosen.
        EXPECT_FALSE(p.hub().isFromMainMenu);
    }
}

TEST(TrackPanel, TheModeDefaultsMarkTheStoredDifficultyAndRepairABadOne) {
    Panel p;
    p.start();
    // Opened without the main menu flag, and LodChecker() is then called by hand, so the stored
    // difficulty is read as it is and not reset to Easy first.
    p.open("Quick Race", false);
    p.h.prefs().SetString("DifficultySel", "Hard");
    p.sel->LodChecker();
    EXPECT_TRUE(p.self(P + "Difficulty/Hard/Mark"));
    EXPECT_FALSE(p.self(P + "Difficulty/Easy/Mark"));
    // An unknown word is replaced in the prefs as well as on the buttons, so later readers find
    // Easy.
    p.h.prefs().SetString("DifficultySel", "Insane");
    p.sel->LodChecker();
    EXPECT_EQ(p.storedText("DifficultySel"), "Easy");
    EXPECT_TRUE(p.self(P + "Difficulty/Easy/Mark"));
    EXPECT_FALSE(p.self(P + "Difficulty/Hard/Mark"));
    // A mode outside the five changes no value but still shows track 1.
    p.sel->laps = 7;
    // Picture 5 is put on in place of picture 1, so the result of 1 can only come from
    // LodChecker() switching both.
    p.go(P + "Picture/Track1")->SetActive(false);
    p.go(P + "Picture/Track5")->SetActive(true);
    p.h.prefs().SetString("ModeSel", "Drift");
    p.sel->LodChecker();
    EXPECT_EQ(p.sel->laps, 7);
    EXPECT_EQ(p.track(), 1);
}

TEST(TrackPanel, BrowsingWrapsAroundAndStoresTheTrackForTheMode) {
    Panel p;
    p.start();
    p.open("Time Attack", true);
    EXPECT_TRUE(p.shown(P + "Next"));
    EXPECT_TRUE(p.shown(P + "Prev"));
    // The entry starts at track 1, so one step back has to wrap round to 6, and the next step
    // forward wraps to 1 again.
    ASSERT_TRUE(p.click(P + "Prev"));
    EXPECT_EQ(p.track(), 6);
    EXPECT_EQ(p.name(), 6);
    EXPECT_EQ(p.text(P + "Distance"), "Track Distance: 3.6 km");
    EXPECT_EQ(p.storedText("TracksTime Attack"), "Six");
    ASSERT_TRUE(p.click(P + "Next"));
    EXPECT_EQ(p.track(), 1);
    EXPECT_EQ(p.storedText("TracksTime Attack"), "First");
    EXPECT_EQ(p.text(P + "Distance"), "Track Distance: 2.4 km");
    // Entry i belongs to track i + 2. The stored words mix two forms, First and Second but Three,
    // Four and Six, and the check compares them exactly.
    const char* names[] = {"Second", "Three", "Four"};
    const char* distances[] = {"3.6", "3.4", "4.2"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.click(P + "Next"));
        EXPECT_EQ(p.track(), i + 2);
        EXPECT_EQ(p.name(), i + 2);
        EXPECT_EQ(p.storedText("TracksTime Attack"), names[i]);
        EXPECT_EQ(p.text(P + "Distance"), std::string("Track Distance: ") + distances[i] + " km");
    }
    // The track goes under the mode stored at the moment of the move.
    p.h.prefs().SetString("ModeSel", "KnockOut");
    // The panel still shows track 4, so one step back gives 3. It is stored under KnockOut, while
    // Time Attack keeps the Four from its own last move.
    ASSERT_TRUE(p.click(P + "Prev"));
    EXPECT_EQ(p.storedText("TracksKnockOut"), "Three");
    EXPECT_EQ(p.storedText("TracksTime Attack"), "Four");

    // With no picture on, a move changes nothing.
    for (int k = 1; k <= 6; ++k) p.go(P + "Picture/Track" + std::to_string(k))->SetActive(false);
    // The current track is taken from the picture that is on, not from the stored word. Without a
    // picture there is nothing to step from, so the stored Three stays.
    ASSERT_TRUE(p.click(P + "Next"));
    EXPECT_EQ(p.track(), 0);
    EXPECT_EQ(p.storedText("TracksKnockOut"), "Three");
}

TEST(TrackPanel, ASeasonEntryShowsThatSeasonsTrackOnly) {
    Panel p;
    p.start();
    // The season has to be stored before the panel opens, as the track is chosen while opening.
    p.h.prefs().SetInt("season", 4);
    p.open("Quick Race", true, /*fromSeason=*/true);
    EXPECT_FALSE(p.self(P + "Next"));
    EXPECT_FALSE(p.self(P + "Prev"));
    EXPECT_EQ(p.track(), 4);
    EXPECT_EQ(p.name(), 4);
    // The season's text has two spaces before "km" where browsing to the same track gives one, and
    // the comparison is exact.
    EXPECT_EQ(p.text(P + "Distance"), "Track Distance: 4.2  km");

    // A season outside 1 to 6 keeps the picture, switches every name off and
    // shows the first track's distance.
    p.h.prefs().SetInt("season", 7);
    p.open("Quick Race", false, true);
    EXPECT_EQ(p.track(), 4);
    EXPECT_EQ(p.name(), 0);
    EXPECT_EQ(p.text(P + "Distance"), "Track Distance: 2.4 km");
}

TEST(TrackPanel, ASeasonButtonLeadsToTheTrackPanelWithItsTrack) {
    Panel p;
    mainSceneHandler& m = p.start();
    m.activeSeasonPanel();
    p.go("SeasonList")->SetActive(true);
    ASSERT_TRUE(p.click("SeasonList/Season1"));
    EXPECT_FALSE(p.self("SeasonList"));
    EXPECT_TRUE(p.self("TrackPanel"));
    EXPECT_EQ(p.stored("season"), 1);
    // The season button writes the mode too, so the panel opens as a Quick Race whatever mode was
    // chosen before.
    EXPECT_EQ(p.storedText("ModeSel"), "Quick Race");
    EXPECT_EQ(p.track(), 1);
    EXPECT_FALSE(p.self(P + "Next"));

    // Out through the top bar and into a mode from the main menu: the track
    // can be browsed again.
    ASSERT_TRUE(p.click("TopBar/QuitBtnObj"));
    p.h.frames(1);
    ASSERT_TRUE(p.click("MainMenuPanel/TimeAttack"));
    EXPECT_TRUE(p.shown(P + "Next"));
    EXPECT_TRUE(p.shown(P + "Prev"));
}

TEST(TrackPanel, StepsStopAtTheirEndsAndStillWriteFlushAndClick) {
    Panel p;
    p.start();
    p.open("Quick Race", true);
    // Quick Race starts at 1 lap, so nine steps reach the upper end of 10, where Plus switches
    // itself off.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(p.click(P + "Laps/Plus")) << i;
    EXPECT_EQ(p.text(P + "Laps/Value"), "10");
    EXPECT_FALSE(p.self(P + "Laps/Plus"));
    EXPECT_TRUE(p.self(P + "Laps/Minus"));
    // The pref is changed behind the panel's back. At the end of the range the value no longer
    // moves, but the step still writes its own 10 over this 2, flushes it and plays its sound. It
    // is called directly because the button is now hidden.
    p.h.prefs().SetInt("LapsQuick Race", 2);
    size_t before = p.sounds();
    p.sel->lapsPlus();
    EXPECT_EQ(p.flushedInt("LapsQuick Race"), 10);
    EXPECT_EQ(p.sounds(), before + 1);

    // Quick Race starts with 9 opponents, so two steps reach the upper end of 11.
    ASSERT_TRUE(p.click(P + "Opponents/Plus"));
    ASSERT_TRUE(p.click(P + "Opponents/Plus"));
    EXPECT_FALSE(p.self(P + "Opponents/Plus"));
    p.h.prefs().SetInt("OpponentsQuick Race", 3);
    before = p.sounds();
    p.sel->OppPlus();
    EXPECT_EQ(p.sel->opponents, 11);
    EXPECT_EQ(p.text(P + "Opponents/Value"), "11");
    EXPECT_EQ(p.flushedInt("OpponentsQuick Race"), 11);
    EXPECT_EQ(p.sounds(), before + 1);

    // Ten steps lead from 11 down to 1, the lower end. Minus then hides itself, Plus is back, and
    // the direct call below must not go under 1.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(p.click(P + "Opponents/Minus")) << i;
    EXPECT_EQ(p.stored("OpponentsQuick Race"), 1);
    EXPECT_FALSE(p.self(P + "Opponents/Minus"));
    EXPECT_TRUE(p.self(P + "Opponents/Plus"));
    p.sel->OppMinus();
    EXPECT_EQ(p.sel->opponents, 1);

    // Opening again without the main menu keeps the values and the track.
    ASSERT_TRUE(p.click(P + "Next"));
    // The reopened panel must show the 10 laps and track 2 from before, not the defaults of 1 lap
    // and track 1.
    p.open("Quick Race", false);
    EXPECT_EQ(p.sel->laps, 10);
    EXPECT_EQ(p.track(), 2);
}

TEST(TrackPanel, ADifficultyButtonMarksItselfAndShowsTheOthersPlain) {
    Panel p;
    p.start();
    // KnockOut is one of the modes whose difficulty buttons are usable. It opens on Easy, so the
    // first pass presses the button that is already marked.
    p.open("KnockOut", true);
    const char* buttons[] = {"Easy", "Medium", "Hard"};
    for (int chosen = 0; chosen < 3; ++chosen) {
        SCOPED_TRACE(buttons[chosen]);
        ASSERT_TRUE(p.click(P + "Difficulty/" + buttons[chosen]));
        EXPECT_EQ(p.storedText("DifficultySel"), buttons[chosen]);
        for (int i = 0; i < 3; ++i) {
            const std::string b = P + "Difficulty/" + buttons[i];
            EXPECT_EQ(p.self(b + "/Mark"), i == chosen) << buttons[i];
            // The chosen button has its mark on and its own image off; the other two are the
            // reverse. Checking all three after each click shows that the previous choice was
            // undone.
            EXPECT_EQ(p.h.component<ui::Image>("Canvas/" + b)->enabled(), i != chosen) << buttons[i];
        }
    }
}

TEST(TrackPanel, PlayOpensTheGarage) {
    Panel p;
    p.start();
    p.open("Quick Race", true);
    // The defaults from the entry are enough; nothing has to be chosen before Play.
    ASSERT_TRUE(p.click(P + "Play"));
    EXPECT_TRUE(p.self("CarSelectionPanel"));
}

}  // namespace
