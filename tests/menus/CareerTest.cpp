// The career pane, the season list, the knockout question and the loading
// card in the real "MainMenu" scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "menus/MainMenu.h"
#include "menus/MenuFixture.h"
#include "menus/seasonLoading.h"
#include "ui/Image.h"
#include "ui/UiLayout.h"

using menutest::Menu;

namespace {

// Level numbers start at 1 and the stored progress at 0, so a level is open when its number less
// one is at most the progress. Progress 0 opens just Level1, and 16 opens all 17.
TEST(Career, LevelsAboveTheProgressAreLockedAndIgnorePresses) {
    Menu m;
    m.start();
    for (int progress : {0, 3, 16}) {
        SCOPED_TRACE(progress);
        m.h.prefs().SetInt("GtTrackNo", progress);
        // The progress is stored before the pane is reopened, so the locks checked below belong to
        // this round's value.
        m.reopen("CareerPane");
        for (int n = 1; n <= 17; ++n) {
            const std::string level = "CareerPane/Levels/Level" + std::to_string(n);
            // For progress 3, Level4 gives 3 <= 3 and is open, while Level5 gives 4 <= 3 and is
            // locked.
            const bool open = n - 1 <= progress;
            EXPECT_EQ(m.self(level + "/Lock"), !open) << n;
            EXPECT_EQ(m.pressable(level), open) << n;
        }
    }
    // A press on an open level starts that career course.
    m.h.prefs().SetInt("GtTrackNo", 3);
    // The loop ended with every level open, so the pane must be opened again for progress 3 to
    // lock Level5.
    m.reopen("CareerPane");
    EXPECT_FALSE(m.click("CareerPane/Levels/Level5"));
    ASSERT_TRUE(m.click("CareerPane/Levels/Level4"));
    // The same press stores two countings: the season is the level's own number, 4, and
    // level_number is its index from 0, 3.
    EXPECT_EQ(m.stored("season"), 4);
    EXPECT_EQ(m.stored("level_number"), 3);
    EXPECT_EQ(m.storedText("ModeSel"), "ChampionShip");
    EXPECT_FALSE(m.self("CareerPane"));
}

TEST(Career, WithNothingStoredOnlyTheFirstSeasonIsOpen) {
    Menu m;
    m.start();
    m.reopen("SeasonList");
    EXPECT_FALSE(m.self("SeasonList/Season1/Lock"));
    EXPECT_TRUE(m.pressable("SeasonList/Season1"));
    for (int n = 2; n <= 6; ++n) {
        const std::string s = "SeasonList/Season" + std::to_string(n);
        EXPECT_TRUE(m.self(s + "/Lock")) << n;
        EXPECT_FALSE(m.pressable(s)) << n;
    }
    // An open season's button keeps the setting the scene gave it.
    m.h.component<ui::Button>("Canvas/SeasonList/Season1")->interactable = false;
    // The stored value is an index from 0, so 2 opens Season1 to Season3 and leaves Season4
    // locked.
    m.h.prefs().SetInt("seasonUnlock", 2);
    m.reopen("SeasonList");
    // Season1 is unlocked but was switched off by hand above. Opening the list must not switch it
    // back on, so unlocking may not simply set every open button to pressable.
    EXPECT_FALSE(m.pressable("SeasonList/Season1"));
    EXPECT_FALSE(m.self("SeasonList/Season3/Lock"));
    EXPECT_TRUE(m.self("SeasonList/Season4/Lock"));
}

TEST(Career, TheKnockoutQuestionContinuesOrRestartsByMode) {
    struct Case {
        const char* mode;
        bool toGarage;      // continue
        bool resetsKnockout, resetsCareer;  // restart
    };
    // Continue leads to the garage for the knockout and the championship. Restart clears just the
    // progress of the stored mode, and a quick race has neither a garage step nor anything to
    // clear.
    const Case cases[] = {{"KnockOut", true, true, false},
                          {"ChampionShip", true, false, true},
                          {"Quick Race", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Menu m;
        mainSceneHandler& hub = m.start();
        m.h.prefs().SetString("ModeSel", c.mode);
        m.go("AskPanel")->SetActive(true);
        ASSERT_TRUE(m.click("AskPanel/Continue"));
        EXPECT_FALSE(m.self("AskPanel"));
        ASSERT_TRUE(hub.CarSelectionPanel);
        EXPECT_EQ(hub.CarSelectionPanel->activeSelf(), c.toGarage);

        // Continue may have left the garage open, so the main menu is brought back before the
        // question is asked a second time.
        hub.activeMenu();
        // Both seeds differ from what a restart writes, 0 and "reset", so a wrong reset and a
        // missing one both show.
        m.h.prefs().SetInt("GtTrackNo", 5);
        m.h.prefs().SetString("isKnockOut", "continue");
        m.go("AskPanel")->SetActive(true);
        ASSERT_TRUE(m.click("AskPanel/Restart"));
        EXPECT_FALSE(m.self("AskPanel"));
        EXPECT_EQ(m.storedText("isKnockOut"), c.resetsKnockout ? "reset" : "continue");
        EXPECT_EQ(m.stored("GtTrackNo"), c.resetsCareer ? 0 : 5);
        if (c.resetsKnockout || c.resetsCareer) {
            EXPECT_TRUE(m.shown("TrackPanel"));
        }
    }
}

// Riders' results are stored under their bare names, in the same store as the game's own values.
// The player's entry is cleared the same way, which is why a player called "TotalCash" must be
// skipped: clearing that entry would overwrite the cash.
TEST(Career, RestartingAKnockoutClearsEveryRiderAndThePlayersOwnEntry) {
    const char* riders[] = {"Quillaro", "Marvane", "Bercan", "Teodrin", "Dolric", "Fennick", "Kazuro",
                            "Pellam",   "Ivrel",   "Rho-tan", "Orlen",  "Ketzu",  "Tavo"};
    struct Case {
        const char* name;
        bool written;  // "nothing" stored under the name
    };
    // A name that is empty or one of the game's own keys is never used as a key.
    const Case cases[] = {{"Mira", true}, {"", false}, {"TotalCash", false}, {"LapsKnockOut", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        m.start();
        // These seeds tell the outcomes apart: the cash must stay at 500, the knockout number must
        // fall from 4 to 0, and the laps must go from 3 to the default of 1.
        m.h.prefs().SetInt("TotalCash", 500);
        m.h.prefs().SetInt("LapsKnockOut", 3);
        m.h.prefs().SetInt("knockOutNo", 4);
        m.h.prefs().SetString("playerNamee", c.name);
        m.h.prefs().SetString("ModeSel", "KnockOut");
        m.go("AskPanel")->SetActive(true);
        ASSERT_TRUE(m.click("AskPanel/Restart"));
        for (const char* r : riders) EXPECT_EQ(m.storedText(r), "nothing") << r;
        EXPECT_EQ(m.storedText("isKnockOut"), "reset");
        EXPECT_EQ(m.stored("knockOutNo"), 0);
        EXPECT_EQ(m.stored("TotalCash"), 500);
        EXPECT_EQ(m.stored("LapsKnockOut"), 1);  // the track panel's knockout defaults
        if (c.written) {
            EXPECT_EQ(m.storedText(c.name), "nothing");
        } else if (std::string(c.name).empty()) {
            // An empty name must not create an entry under the empty key. For the name
            // "TotalCash", the check on the 500 above does the same work.
            EXPECT_FALSE(m.h.prefs().HasKey(""));
        }
    }
}

// The card fills itself from the store when it is switched on, so the settings must be written
// before each switch to active. The second half repeats this with values the card has no picture
// or badge for.
TEST(Career, TheLoadingCardShowsTheSeasonsSettings) {
    Menu m;
    m.start();
    std::string err;
    auto t = m.h.world().assets().load<engine::Template>("templates/menus/loading_card.json", err);
    ASSERT_TRUE(t) << err;
    engine::GameObject* card = m.h.world().Instantiate(*t, &m.h.find("Canvas")->transform());
    ASSERT_NE(card, nullptr);
    auto* fill = card->GetComponent<seasonLoading>();
    ASSERT_NE(fill, nullptr);
    auto* picture = fill->backImg.get();
    ASSERT_NE(picture, nullptr);
    // Kept so that the later check can prove the season's picture differs from the one the
    // template starts with; otherwise an unfilled card could pass.
    const std::string before = picture->sprite;

    m.h.prefs().SetInt("season", 3);
    m.h.prefs().SetString("DifficultySel", "Hard");
    m.h.prefs().SetString("ModeSel", "Quick Race");
    // The laps and opponents keys end in the mode's name, space included, so each mode has its own
    // pair.
    m.h.prefs().SetInt("LapsQuick Race", 4);
    m.h.prefs().SetInt("OpponentsQuick Race", 7);
    card->SetActive(true);
    EXPECT_EQ(picture->sprite, fill->s3);
    EXPECT_NE(fill->s3, before);
    const engine::GameObject* titles[] = {fill->t1.get(), fill->t2.get(), fill->t3.get(),
                                          fill->t4.get(), fill->t5.get(), fill->t6.get()};
    // Seasons count from 1 and this array from 0, so season 3 must light index 2 and no other
    // title.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(titles[i]->activeSelf(), i == 2) << i;
    EXPECT_TRUE(fill->hard->activeSelf());
    EXPECT_FALSE(fill->easy->activeSelf());
    EXPECT_FALSE(fill->medium->activeSelf());
    EXPECT_EQ(fill->racers->text, "7");
    EXPECT_EQ(fill->laps->text, "4");

    // Another season, difficulty or mode leaves the picture and badges alone
    // and shows zeros for keys that are not there.
    m.h.prefs().SetInt("season", 9);
    m.h.prefs().SetString("DifficultySel", "Insane");
    m.h.prefs().SetString("ModeSel", "Drift");
    // The card is already on, so it has to go off and on again to read the changed settings. Mode
    // "Drift" has no laps or opponents stored, hence the zeros.
    card->SetActive(false);
    card->SetActive(true);
    EXPECT_EQ(picture->sprite, fill->s3);
    EXPECT_EQ(fill->racers->text, "0");
    EXPECT_EQ(fill->laps->text, "0");
}

// The panels' buttons must be reachable by a finger: inside the screen and
// not under the menu's top bar or another panel.
TEST(Career, EveryPanelButtonIsReachableByThePointer) {
    // Each button's rectangle must lie inside a 1280 by 720 screen, and a hit test at its centre
    // must return that same button. Anything lying over it would make the hit test return
    // something else.
    Menu m;
    mainSceneHandler& hub = m.start();
    // Progress 16 opens all 17 levels and season index 5 all six seasons, so no lock affects the
    // result.
    m.h.prefs().SetInt("GtTrackNo", 16);
    m.h.prefs().SetInt("seasonUnlock", 5);
    hub.activeMenu();
    m.h.frames(1);
    struct Screen {
        const char* panel;
        std::vector<std::string> buttons;
    };
    std::vector<Screen> screens = {
        {"TrackPanel", {"Play", "Next", "Prev", "Back", "Reward", "Laps/Plus", "Opponents/Plus",
                        "Opponents/Minus", "Difficulty/Easy", "Difficulty/Medium", "Difficulty/Hard"}},
        {"CareerPane", {"Back"}},
        {"SeasonList", {"Back"}},
        {"AskPanel", {"Continue", "Restart"}},
    };
    // The indices follow the order of the list above: 1 is the career pane and 2 the season list.
    // Inserting a screen before them means changing these too.
    for (int n = 1; n <= 17; ++n) screens[1].buttons.push_back("Levels/Level" + std::to_string(n));
    for (int n = 1; n <= 6; ++n) screens[2].buttons.push_back("Season" + std::to_string(n));
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.panel);
        m.go("MainMenuPanel")->SetActive(false);
        m.reopen(s.panel);
        // Switched on after the panel has opened, so that opening cannot undo it, and before the
        // layout is taken, because the layout is a snapshot.
        if (std::string(s.panel) == "TrackPanel") m.go("TrackPanel/Laps/Plus")->SetActive(true);
        const ui::UiLayout layout = ui::layoutUi(m.h.world(), 1280, 720);
        for (const std::string& b : s.buttons) {
            engine::GameObject* go = m.go(std::string(s.panel) + "/" + b);
            const ui::UiElement* e = layout.find(go);
            ASSERT_NE(e, nullptr) << b;
            EXPECT_GE(e->rect.x, 0.f) << b;
            EXPECT_GE(e->rect.y, 0.f) << b;
            EXPECT_LE(e->rect.x + e->rect.w, 1280.f) << b;
            EXPECT_LE(e->rect.y + e->rect.h, 720.f) << b;
            EXPECT_EQ(ui::buttonAt(layout, e->rect.x + e->rect.w * 0.5f, e->rect.y + e->rect.h * 0.5f),
                      go->GetComponent<ui::Button>())
                << b;
        }
        // Left open, this panel could cover the buttons of the next one.
        m.go(s.panel)->SetActive(false);
    }
}

}  // namespace
