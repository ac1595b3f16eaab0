// The settings in the real "MainMenu" scene: sound and music toggles with
// their exact values, the overall volume, the control scheme, the graphics
// quality and withdrawing the privacy consent.
#include <gtest/gtest.h>

#include "audio/AudioSystem.h"
#include "menus/HubFixture.h"
#include "render/RenderSettings.h"

using hubtest::Menu;

namespace {

constexpr const char* kLeft = "left";  // a picture the toggle must not touch

TEST(Settings, TogglesSwitchOnlyBetweenTheirTwoValuesAndClickAsEachOneDoes) {
    // The enumerators index buttons[] below, so the two must keep the same order.
    enum Which { MenuSound, MenuMusic, PanelSound, PanelMusic };
    struct Case {
        const char* name;
        Which which;
        float sounds, music;            // stored before
        float soundsAfter, musicAfter;  // stored after
        const char* sprite;             // the toggle's picture afterwards
        int clicks;
        float volume;  // the overall volume afterwards
    };
    // The menu's music button clicks according to the sound value, even when it changes nothing:
    // with sound 1 a music value of 0.2 stays as it is and one click is still heard. The panel's
    // music button is silent in every row. The last row expects volume 1 although the stored sound
    // is 0, because neither opening the panel nor a music click that matches no known value
    // applies the volume.
    const Case cases[] = {
        {"menu sound on clicks", MenuSound, 0, 0, 1, 0, "sprites/sound_on.png", 1, 1},
        {"menu sound off is silent", MenuSound, 1, 0, 0, 0, "sprites/sound_off.png", 0, 0},
        {"menu sound leaves other values", MenuSound, 0.5f, 0, 0.5f, 0, kLeft, 0, 1},
        {"menu music on clicks with sound on", MenuMusic, 1, 0, 1, 0.5f, "sprites/music_on.png", 1, 1},
        {"menu music off clicks with sound on", MenuMusic, 1, 0.5f, 1, 0, "sprites/music_off.png", 1, 1},
        {"menu music is silent with sound off", MenuMusic, 0, 0.5f, 0, 0, "sprites/music_off.png", 0, 0},
        {"menu music leaves 0.2", MenuMusic, 1, 0.2f, 1, 0.2f, kLeft, 1, 1},
        {"panel sound on clicks", PanelSound, 0, 0.5f, 1, 0.5f, "sprites/sound_on.png", 1, 1},
        {"panel sound off is silent", PanelSound, 1, 0, 0, 0, "sprites/sound_off.png", 0, 0},
        {"panel music never clicks", PanelMusic, 1, 0, 1, 0.5f, "sprites/music_on.png", 0, 1},
        {"panel music off", PanelMusic, 0, 0.5f, 0, 0, "sprites/music_off.png", 0, 0},
        {"panel music leaves 0.2", PanelMusic, 0, 0.2f, 0, 0.2f, kLeft, 0, 1},
    };
    const char* buttons[] = {"Canvas/MainMenuPanel/Sound", "Canvas/MainMenuPanel/Music",
                             "Canvas/SettingPanel/Sound", "Canvas/SettingPanel/Music"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        // The values are stored after the menu has been built, so the menu's own buttons have to
        // read them at the click and not from a copy taken at the start.
        m.prefs().SetFloat("GameSounds", c.sounds);
        m.prefs().SetFloat("GameMusic", c.music);
        // The panel is opened before the picture is overwritten, so that whatever opening draws on
        // the toggles cannot replace kLeft and spoil the rows that expect it untouched.
        if (c.which == PanelSound || c.which == PanelMusic) m.hub().opensetting();
        const std::string button = buttons[c.which];
        m.h.component<ui::Image>(button)->sprite = kLeft;
        // Counted after the panel is open, so that only the sound of the button under test enters
        // the difference.
        const int clicks = m.clicks();
        ASSERT_TRUE(m.h.click(button));
        EXPECT_EQ(m.prefs().GetFloat("GameSounds"), c.soundsAfter);
        EXPECT_EQ(m.prefs().GetFloat("GameMusic"), c.musicAfter);
        EXPECT_EQ(m.sprite(button), c.sprite);
        EXPECT_EQ(m.clicks() - clicks, c.clicks);
        EXPECT_EQ(audio::AudioListener::volume(), c.volume);
    }
}

TEST(Settings, ClosingThePanelShowsItsChangesOnTheMenuToggles) {
    Menu m;
    m.prefs().SetFloat("GameSounds", 1.f);
    m.prefs().SetFloat("GameMusic", 0.5f);
    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/Settings"));
    EXPECT_EQ(m.sprite("Canvas/SettingPanel/Sound"), "sprites/sound_on.png");
    // Both toggles start on, so these two clicks store 0 for each. The volume follows at once,
    // while the pictures on the main menu are refreshed only by Close.
    ASSERT_TRUE(m.h.click("Canvas/SettingPanel/Sound"));
    ASSERT_TRUE(m.h.click("Canvas/SettingPanel/Music"));
    EXPECT_EQ(audio::AudioListener::volume(), 0.f);
    EXPECT_EQ(m.sprite("Canvas/MainMenuPanel/Sound"), "sprites/sound_on.png");  // not yet
    ASSERT_TRUE(m.h.click("Canvas/SettingPanel/Close"));
    EXPECT_FALSE(m.on("Canvas/SettingPanel"));
    EXPECT_EQ(m.sprite("Canvas/MainMenuPanel/Sound"), "sprites/sound_off.png");
    EXPECT_EQ(m.sprite("Canvas/MainMenuPanel/Music"), "sprites/music_off.png");
}

TEST(Settings, QualityStepsThroughLowMediumHighAndLeavesOtherLevels) {
    struct Case {
        int level;
        int after;
        const char* label;  // the button's label afterwards
    };
    // The cycle runs 2, 3, 5 and back to 2, so it passes over 4. From 0 or 4 a click changes
    // neither the level nor the label, but it still makes its sound.
    const Case cases[] = {{2, 3, "MEDIUM"}, {3, 5, "HIGH"}, {5, 2, "LOW"}, {0, 0, "as before"},
                          {4, 4, "as before"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Menu m;
        // A reference into the shared settings object: the assignment sets the level the button
        // starts from, and the check after the click reads the button's result through the same
        // reference.
        int& level = render::RenderSettings::get().qualityLevel;
        level = c.level;
        m.hub().opensetting();
        // Replaces the text drawn on opening. A level outside the cycle must leave these words
        // standing, which a label redrawn by the click would not.
        m.h.component<ui::Text>("Canvas/SettingPanel/Quality/Label")->text = "as before";
        const int clicks = m.clicks();
        ASSERT_TRUE(m.h.click("Canvas/SettingPanel/Quality"));
        EXPECT_EQ(level, c.after);
        EXPECT_EQ(m.h.text("Canvas/SettingPanel/Quality/Label"), c.label);
        EXPECT_EQ(m.clicks(), clicks + 1);
        // The step changes the live setting and does not save it under this key.
        EXPECT_FALSE(m.prefs().HasKey("QualityLevel"));
    }
    // A full round from LOW, and the panel's label when it opens.
    Menu m;
    int& level = render::RenderSettings::get().qualityLevel;
    level = 2;
    m.hub().opensetting();
    EXPECT_EQ(m.h.text("Canvas/SettingPanel/Quality/Label"), "LOW");
    // The handler is called directly here. Three calls lead 2 to 3, 3 to 5 and 5 to 2, which
    // closes the round.
    for (const char* label : {"MEDIUM", "HIGH", "LOW"}) {
        m.hub().OnButtonQualitySetting();
        EXPECT_EQ(m.h.text("Canvas/SettingPanel/Quality/Label"), label);
    }
    EXPECT_EQ(level, 2);
}

TEST(Settings, TheControlButtonSwapsTiltAndButtonsOnly) {
    struct Case {
        const char* stored;
        const char* after;
        const char* sprite;
    };
    // The picture shows the scheme switched to, not the one left behind. An unknown scheme such as
    // Joystick keeps both its stored text and its picture, yet the click is still heard.
    const Case cases[] = {{"Tilt", "Buttons", "sprites/control_buttons.png"},
                          {"Buttons", "Tilt", "sprites/control_tilt.png"},
                          {"Joystick", "Joystick", kLeft}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Menu m;
        m.prefs().SetString("BikeControl", c.stored);
        m.hub().opensetting();
        m.h.component<ui::Image>("Canvas/SettingPanel/Control")->sprite = kLeft;
        const int clicks = m.clicks();
        ASSERT_TRUE(m.h.click("Canvas/SettingPanel/Control"));
        EXPECT_EQ(m.prefs().GetString("BikeControl"), c.after);
        EXPECT_EQ(m.sprite("Canvas/SettingPanel/Control"), c.sprite);
        EXPECT_EQ(m.clicks(), clicks + 1);
    }
}

TEST(Settings, TheGhostButtonSwitchesTheBestRunsGhostOffAndOnAgain) {
    struct Case {
        const char* name;
        int stored;  // -1: nothing stored
        const char* shown;
        int after;
        const char* shownAfter;
    };
    // Only a stored 0 counts as off. With 7 stored the label reads ON, and the click therefore
    // stores 0, not 1.
    const Case cases[] = {{"nothing stored is on", -1, "GHOST: ON", 0, "GHOST: OFF"},
                          {"off", 0, "GHOST: OFF", 1, "GHOST: ON"},
                          {"any other value is on", 7, "GHOST: ON", 0, "GHOST: OFF"}};
    const std::string button = "Canvas/SettingPanel/Ghost";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu is built without starting it, so that the stored value, or its absence, is in
        // place before the menu first runs.
        Menu m(false);
        if (c.stored >= 0) m.prefs().SetInt("ghostOn", c.stored);
        m.start();
        m.hub().opensetting();
        m.h.frames(1);
        EXPECT_EQ(m.h.text(button + "/Label"), c.shown);
        const int clicks = m.clicks();
        ASSERT_TRUE(m.h.click(button));
        // The default of -1 keeps a missing key from passing as a stored 0.
        EXPECT_EQ(m.prefs().GetInt("ghostOn", -1), c.after);
        EXPECT_EQ(m.h.text(button + "/Label"), c.shownAfter);
        EXPECT_EQ(m.clicks(), clicks + 1);
    }
}

TEST(Settings, TheControlDialogOpensWithItsSoundAndCloses) {
    Menu m;
    m.hub().opensetting();
    const int clicks = m.clicks(), dialogs = m.plays("dialog");
    ASSERT_TRUE(m.h.click("Canvas/SettingPanel/ControlInfo"));
    EXPECT_TRUE(m.on("Canvas/ControlPanel"));
    EXPECT_EQ(m.clicks(), clicks + 1);
    // The click sounds at once, but the dialog's own sound comes later: it is still missing after
    // 0.25 s and has played once by 0.35 s, so its delay must lie between the two.
    m.h.seconds(0.25f);
    EXPECT_EQ(m.plays("dialog"), dialogs);
    m.h.seconds(0.1f);
    EXPECT_EQ(m.plays("dialog"), dialogs + 1);
    ASSERT_TRUE(m.h.click("Canvas/ControlPanel/Close"));
    EXPECT_FALSE(m.on("Canvas/ControlPanel"));
}

TEST(Settings, WithdrawingConsentLoadsTheSplashAtOnce) {
    Menu m;
    m.prefs().SetInt("PPStr", 1);
    m.hub().opensetting();
    ASSERT_TRUE(m.h.click("Canvas/SettingPanel/Privacy"));
    EXPECT_TRUE(m.on("Canvas/PrivacyPanel"));
    ASSERT_TRUE(m.h.click("Canvas/PrivacyPanel/Withdraw"));
    // Withdrawing writes 0 and does not delete the key; with a deleted key the default of -1 would
    // be returned and the check would fail.
    EXPECT_EQ(m.prefs().GetInt("PPStr", -1), 0);
    // One frame is enough for the new scene to be active, so no timed delay may come before the
    // load.
    m.h.frames(1);
    EXPECT_EQ(m.h.activeScene(), "Splash");
}

}  // namespace
