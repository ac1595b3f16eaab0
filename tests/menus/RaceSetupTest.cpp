// The mode selection screen of the real "Selection" scene: its start values,
// the step buttons at their ends, the mode steps, the detail sections each
// mode opens, and play.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/GameOptions.h"
#include "foundation/GameTypes.h"
#include "menus/selController.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

namespace {

namespace fs = std::filesystem;

// Plays through the race setup screen: a mode is picked, Next opens the detail sections, the step
// buttons change laps, opponents and difficulty, and Play loads the race. Each step is checked in
// up to three places: the label, the live store, and a copy of the database file that shows
// whether the value was flushed. Keys for laps and opponents are built from the prefix and the
// mode stored at that moment, so several tests change "ModeSel" behind the screen's back. Steps at
// the ends are called on the controller directly, since the button is hidden there.
engine::testing::Harness::Options options() { return testsupport::gameOptions(); }

struct Selection {
    engine::testing::Harness h{options()};
    // Null until start() has found the controller; it points into the loaded scene and is not
    // owned here.
    selController* sc = nullptr;

    // Preferences that the screen should find at its start must be written before this call. The
    // asserts need a void function, and a failure here ends only start(), not the test that called
    // it.
    void start() {
        ASSERT_TRUE(h.loadScene("Selection"));
        h.frames(1);
        sc = h.component<selController>("SelController");
        ASSERT_NE(sc, nullptr);
    }
    bool shown(const std::string& p) { return h.active("Canvas/" + p); }
    std::string shows(const std::string& p) { return h.text("Canvas/" + p + "/Value"); }
    int stored(const std::string& key) { return h.prefs().GetInt(key, -1); }

    // What a copy of the database file alone (without its log) holds: only
    // what was flushed.
    prefs::PrefsStore::Value flushed(const std::string& key) {
        h.prefs().waitForSave();  // the fold of the last save runs on a worker
        const fs::path copy = h.dataDir() / "flushed-copy";
        // Clears the copy of an earlier call. Without this the second call in a test would fail,
        // since copy_file does not overwrite an existing file by default.
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy_file(h.prefs().path(), copy / "prefs.db");
        auto store = prefs::PrefsStore::open(copy / "prefs.db");
        // Reads by the stored type, so the result also carries that type: an integer 1 does not
        // equal a text "1", and an absent key gives the text "<missing>".
        const auto type = store->typeOf(key);
        if (!type) return std::string("<missing>");
        if (*type == prefs::PrefsStore::Type::Int) return store->GetInt(key);
        if (*type == prefs::PrefsStore::Type::Float) return store->GetFloat(key);
        return store->GetString(key);
    }
};

using V = prefs::PrefsStore::Value;

TEST(RaceSetup, StartShowsQuickRaceDefaultsWritesThemAndFlushes) {
    Selection s;
    // Two values from before: the laps of another mode must survive the start, while the 3
    // opponents of Quick Race are replaced by the default of 9.
    s.h.prefs().SetInt("LapsTime Attack", 4);
    s.h.prefs().SetInt("OpponentsQuick Race", 3);
    s.start();
    EXPECT_EQ(s.flushed("ModeSel"), V(std::string("Quick Race")));
    EXPECT_EQ(s.flushed("LapsQuick Race"), V(1));
    EXPECT_EQ(s.flushed("OpponentsQuick Race"), V(9));
    EXPECT_EQ(s.flushed("DifficultySel"), V(std::string("Easy")));
    EXPECT_EQ(s.stored("LapsTime Attack"), 4);
    EXPECT_EQ(s.shows("ModePanel"), "Quick Race");
    EXPECT_EQ(s.shows("LapsPanel"), "1");
    EXPECT_EQ(s.shows("OppPanel"), "9");
    EXPECT_EQ(s.shows("DiffPanel"), "Easy");

    // The screen opens on the mode section, with the step buttons the start
    // values allow.
    EXPECT_TRUE(s.shown("ModePanel"));
    EXPECT_TRUE(s.shown("Next"));
    for (const char* p : {"LapsPanel", "OppPanel", "DiffPanel", "Play", "Back"}) EXPECT_FALSE(s.shown(p)) << p;
    EXPECT_TRUE(s.shown("ModePanel/Plus"));
    EXPECT_TRUE(s.shown("ModePanel/Minus"));
    ASSERT_TRUE(s.h.click("Canvas/Next"));
    // One lap and Easy are the lowest values, so their minus buttons are hidden; 9 opponents lie
    // between 1 and 11, so both buttons show.
    EXPECT_TRUE(s.shown("LapsPanel/Plus"));
    EXPECT_FALSE(s.shown("LapsPanel/Minus"));
    EXPECT_TRUE(s.shown("OppPanel/Plus"));
    EXPECT_TRUE(s.shown("OppPanel/Minus"));
    EXPECT_TRUE(s.shown("DiffPanel/Plus"));
    EXPECT_FALSE(s.shown("DiffPanel/Minus"));
}

TEST(RaceSetup, StepsStopAtTheirEndsAndStillWriteTheValue) {
    Selection s;
    s.start();
    ASSERT_TRUE(s.h.click("Canvas/Next"));

    // Nine steps from the default of 1 reach the top, 10.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(s.h.click("Canvas/LapsPanel/Plus")) << i;
    EXPECT_EQ(s.shows("LapsPanel"), "10");
    EXPECT_FALSE(s.shown("LapsPanel/Plus"));
    EXPECT_TRUE(s.shown("LapsPanel/Minus"));
    EXPECT_EQ(s.flushed("LapsQuick Race"), V(10));
    // At the end nothing changes, but the value is written (and flushed) again.
    s.h.prefs().SetInt("LapsQuick Race", 3);
    // The plus button is hidden at 10, so the step is called directly. The 3 written just above is
    // overwritten by the 10 the controller holds, which proves that the write took place.
    s.sc->lapsPlus();
    EXPECT_EQ(s.sc->laps, 10);
    EXPECT_EQ(s.shows("LapsPanel"), "10");
    EXPECT_EQ(s.flushed("LapsQuick Race"), V(10));

    // Eight steps down from 9 end at 1, the lowest number of opponents.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(s.h.click("Canvas/OppPanel/Minus")) << i;
    EXPECT_EQ(s.shows("OppPanel"), "1");
    EXPECT_FALSE(s.shown("OppPanel/Minus"));
    s.h.prefs().SetInt("OpponentsQuick Race", 5);
    s.sc->OppMinus();
    EXPECT_EQ(s.sc->opponents, 1);
    EXPECT_EQ(s.flushed("OpponentsQuick Race"), V(1));
    // Back up to the top: the minus button returns, the plus one goes at 11.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(s.h.click("Canvas/OppPanel/Plus")) << i;
    // Ten steps up from 1 give 11.
    EXPECT_EQ(s.stored("OpponentsQuick Race"), 11);
    EXPECT_FALSE(s.shown("OppPanel/Plus"));
    EXPECT_TRUE(s.shown("OppPanel/Minus"));

    // The values go under the mode stored at the moment of writing.
    s.h.prefs().SetString("ModeSel", "KnockOut");
    // The controller still holds 10 laps, so one step down writes 9 under the new mode, and the
    // Quick Race entry keeps its 10.
    ASSERT_TRUE(s.h.click("Canvas/LapsPanel/Minus"));
    EXPECT_EQ(s.stored("LapsKnockOut"), 9);
    EXPECT_EQ(s.stored("LapsQuick Race"), 10);

    // Difficulty: Easy, Medium, Hard and back, no wrap-around.
    ASSERT_TRUE(s.h.click("Canvas/DiffPanel/Plus"));
    EXPECT_EQ(s.flushed("DifficultySel"), V(std::string("Medium")));
    EXPECT_TRUE(s.shown("DiffPanel/Minus"));
    ASSERT_TRUE(s.h.click("Canvas/DiffPanel/Plus"));
    EXPECT_EQ(s.shows("DiffPanel"), "Hard");
    EXPECT_FALSE(s.shown("DiffPanel/Plus"));
    // A further step at Hard changes nothing; the same is checked at Easy below.
    s.sc->difficultyPlus();
    EXPECT_EQ(s.sc->difficulty, "Hard");
    ASSERT_TRUE(s.h.click("Canvas/DiffPanel/Minus"));
    EXPECT_TRUE(s.shown("DiffPanel/Plus"));
    ASSERT_TRUE(s.h.click("Canvas/DiffPanel/Minus"));
    EXPECT_EQ(s.flushed("DifficultySel"), V(std::string("Easy")));
    EXPECT_FALSE(s.shown("DiffPanel/Minus"));
    s.sc->difficultyMinus();
    EXPECT_EQ(s.sc->difficulty, "Easy");
}

TEST(RaceSetup, ModeStepsWalkTheFiveModesWithoutWrapping) {
    Selection s;
    s.start();
    // The screen starts on Quick Race, the third of the five modes, so two steps down reach the
    // first.
    ASSERT_TRUE(s.h.click("Canvas/ModePanel/Minus"));
    EXPECT_EQ(s.shows("ModePanel"), "Time Attack");
    EXPECT_TRUE(s.shown("ModePanel/Minus"));
    ASSERT_TRUE(s.h.click("Canvas/ModePanel/Minus"));
    EXPECT_EQ(s.flushed("ModeSel"), V(std::string("Test Ride")));
    EXPECT_FALSE(s.shown("ModePanel/Minus"));
    s.sc->modeMinus();
    EXPECT_EQ(s.sc->mode, "Test Ride");

    // The rest of the order from Test Ride upwards; after the last one the plus button has to be
    // gone.
    const char* up[] = {"Time Attack", "Quick Race", "ChampionShip", "KnockOut"};
    for (const char* m : up) {
        ASSERT_TRUE(s.h.click("Canvas/ModePanel/Plus")) << m;
        EXPECT_EQ(s.shows("ModePanel"), m);
        EXPECT_EQ(s.flushed("ModeSel"), V(std::string(m)));
        EXPECT_TRUE(s.shown("ModePanel/Minus")) << m;
    }
    EXPECT_FALSE(s.shown("ModePanel/Plus"));
    s.sc->modePlus();
    EXPECT_EQ(s.sc->mode, "KnockOut");
    ASSERT_TRUE(s.h.click("Canvas/ModePanel/Minus"));
    EXPECT_EQ(s.shows("ModePanel"), "ChampionShip");
    EXPECT_TRUE(s.shown("ModePanel/Plus"));
}

TEST(RaceSetup, NextOpensTheSectionsOfTheStoredModeAndBackReturns) {
    struct Case {
        const char* mode;
        bool laps, diff, opp;
        int oppKey;  // "Opponents" + mode afterwards (5 before)
    };
    // Next also sets the opponents for the modes without that section: 0 for Test Ride and 11 for
    // ChampionShip. The other three keep the 5 stored before.
    const Case cases[] = {
        {"Test Ride", true, false, false, 0},  {"Time Attack", true, true, true, 5},
        {"Quick Race", true, true, true, 5},   {"ChampionShip", true, true, false, 11},
        {"KnockOut", true, true, true, 5},
    };
    // One screen serves all the rows, so each row has to end with Back, which brings the Next
    // button back for the following one.
    Selection s;
    s.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string key = std::string("Opponents") + c.mode;
        // Written straight to the store and not by the mode buttons, so the sections that open
        // show that Next goes by the stored mode.
        s.h.prefs().SetString("ModeSel", c.mode);
        s.h.prefs().SetInt(key, 5);
        ASSERT_TRUE(s.h.click("Canvas/Next"));
        EXPECT_EQ(s.shown("LapsPanel"), c.laps);
        EXPECT_EQ(s.shown("DiffPanel"), c.diff);
        EXPECT_EQ(s.shown("OppPanel"), c.opp);
        EXPECT_EQ(s.stored(key), c.oppKey);
        EXPECT_FALSE(s.shown("ModePanel"));
        EXPECT_FALSE(s.shown("Next"));
        EXPECT_TRUE(s.shown("Play"));
        EXPECT_TRUE(s.shown("Back"));
        ASSERT_TRUE(s.h.click("Canvas/Back"));
        EXPECT_TRUE(s.shown("ModePanel"));
        EXPECT_TRUE(s.shown("Next"));
        for (const char* p : {"LapsPanel", "OppPanel", "DiffPanel", "Play", "Back"}) EXPECT_FALSE(s.shown(p)) << p;
    }
    // A mode outside the five leaves the sections as they were.
    s.h.prefs().SetString("ModeSel", "Drift");
    ASSERT_TRUE(s.h.click("Canvas/Next"));
    // The last Back closed the sections, and an unknown mode opens none of them, but the screen
    // still moves on to Play.
    for (const char* p : {"LapsPanel", "OppPanel", "DiffPanel"}) EXPECT_FALSE(s.shown(p)) << p;
    EXPECT_TRUE(s.shown("Play"));
}

TEST(RaceSetup, PlayLoadsTheRace) {
    Selection s;
    s.start();
    // Play is hidden while the mode section is open, so Next has to come first.
    ASSERT_TRUE(s.h.click("Canvas/Next"));
    ASSERT_TRUE(s.h.click("Canvas/Play"));
    // Gives the load that Play asks for a frame to take place before the scene name is read.
    s.h.frames(1);
    EXPECT_EQ(s.h.activeScene(), "GamePlay");
}

}  // namespace
