/*
 * Checks the rider profile in the real menu scene: the entry dialog, name and age, country and
 * flag, and the time played. Input goes in through clicks, typed text, dropdown values or stored
 * preferences, and the tests then compare the preferences with what the panels show. Preferences
 * that the menu should find on loading are set before start(). Timed behaviour is checked by
 * stepping the harness to just before and just after the one second mark.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "profile/ProfileFixture.h"
#include "ui/Dropdown.h"
#include "ui/InputField.h"
#include "ui/UiLayout.h"
#include "ui/UiPointer.h"

using profiletest::Profile;

namespace {

const std::string kLogin = "Canvas/LoginPanel";
const std::string kProfile = "Canvas/ProfilePanel";

TEST(Profile, FirstStartOpensTheEntryDialogOnceWithTheDefaults) {
    Profile p;
    p.start();
    // The dialog opens one second after the start: still closed at 0.9 s, open at 1.1 s.
    p.h.seconds(0.9f);
    EXPECT_FALSE(p.h.active(kLogin));
    p.h.seconds(0.2f);
    EXPECT_TRUE(p.h.active(kLogin));
    // The mark is written when the dialog opens, before Done is pressed.
    EXPECT_EQ(p.stored("login"), "done");
    EXPECT_EQ(p.stored("playerNamee"), "Guest");
    EXPECT_EQ(p.stored("tempPlayerName"), "Guest");
    EXPECT_EQ(p.stored("playerAge"), "N/A");
    // The fallback of -1 is no valid country, so a missing entry cannot pass for the default, 12
    // (USA).
    EXPECT_EQ(p.h.prefs().GetInt("countryName", -1), 12);
    EXPECT_EQ(p.h.text(kProfile + "/Name"), "Guest");
    EXPECT_EQ(p.h.text(kProfile + "/Age"), "N/A");
    EXPECT_EQ(p.h.text(kProfile + "/Country"), "USA");
    // The fields stay empty, with the defaults as their hints.
    EXPECT_EQ(p.h.component<ui::InputField>(kLogin + "/NameField")->text, "");
    EXPECT_TRUE(p.h.active(kLogin + "/NameField/Hint"));

    EXPECT_TRUE(p.h.click(kLogin + "/Done"));
    EXPECT_FALSE(p.h.active(kLogin));
    // The preferences outlive the relaunch, so the "login" mark keeps the dialog shut, even well
    // past its one second delay.
    p.h.relaunch();
    p.start();
    p.h.seconds(3.f);
    EXPECT_FALSE(p.h.active(kLogin));
    // The profile's edit button opens it on request.
    EXPECT_TRUE(p.h.click("Canvas/MainMenuPanel/Profile"));
    EXPECT_TRUE(p.h.click(kProfile + "/Edit"));
    EXPECT_TRUE(p.h.active(kLogin));
}

// Typing goes through the pointer and the field, as the window backend drives them.
struct Typing {
    // Borrowed, so the Profile must outlive this helper.
    Profile& p;
    ui::UiPointer pointer;
    void pressOn(const std::string& path) {
        // Laid out anew for each press, because panels open and close between presses and an old
        // layout would give wrong positions.
        const auto layout = ui::layoutUi(p.h.world(), 1280, 720);
        const ui::UiElement* e = layout.find(p.h.find(path));
        ASSERT_NE(e, nullptr) << path;
        // Down and up at the same point, the centre of the element, make one click.
        pointer.down(layout, e->rect.x + e->rect.w / 2, e->rect.y + e->rect.h / 2);
        pointer.up(layout, e->rect.x + e->rect.w / 2, e->rect.y + e->rect.h / 2);
    }
    // Replaces the field's text and leaves the field focused. The edit is still open afterwards:
    // the value is stored once return or a press elsewhere ends it.
    void enter(const std::string& field, const std::string& typed) {
        pressOn(kLogin + "/" + field);
        auto* f = p.h.component<ui::InputField>(kLogin + "/" + field);
        // Also guards the loop below: backspace acts on the focused field, so if another one had
        // the focus, this text would never become empty and the loop would not end.
        ASSERT_TRUE(f->isFocused()) << field;
        while (!f->text.empty()) ui::InputField::backspaceInFocused();
        ui::InputField::typeInFocused(typed);
    }
};

TEST(Profile, NameAndAgeAreKeptWhenTheirEditEnds) {
    Profile p;
    p.h.prefs().SetString("login", "done");
    p.start();
    p.h.seconds(1.1f);
    ASSERT_TRUE(p.h.click("Canvas/MainMenuPanel/Profile"));
    ASSERT_TRUE(p.h.click(kProfile + "/Edit"));
    Typing t{p, {}};

    t.enter("NameField", "Rhea");
    ui::InputField::returnInFocused();
    EXPECT_EQ(p.stored("playerNamee"), "Rhea");
    EXPECT_EQ(p.stored("tempPlayerName"), "Rhea");
    EXPECT_EQ(p.h.text(kProfile + "/Name"), "Rhea");

    // The age takes digits only; a press on another field ends the name's edit.
    t.enter("AgeField", "2x7y");
    // Pressing the name field ends the age's edit, which stores "27" from "2x7y". The name is
    // emptied here, but its own edit stays open until Done is pressed.
    t.enter("NameField", "");
    EXPECT_EQ(p.stored("playerAge"), "27");
    EXPECT_EQ(p.h.text(kProfile + "/Age"), "27");
    // Closing the dialog ends the edit: an empty name is the guest.
    t.pressOn(kLogin + "/Done");
    EXPECT_FALSE(p.h.active(kLogin));
    EXPECT_EQ(p.stored("playerNamee"), "Guest");
    EXPECT_EQ(p.stored("tempPlayerName"), "Guest");
    EXPECT_EQ(p.h.text(kProfile + "/Name"), "Guest");

    ASSERT_TRUE(p.h.click(kProfile + "/Edit"));
    // An emptied age goes back to "N/A", just as an emptied name goes back to "Guest".
    t.enter("AgeField", "");
    ui::InputField::returnInFocused();
    EXPECT_EQ(p.stored("playerAge"), "N/A");
    EXPECT_EQ(p.h.text(kProfile + "/Age"), "N/A");
    // A name the player typed is shown in the field when the dialog opens again.
    p.h.prefs().SetString("playerNamee", "Kai");
    // The dialog is closed and opened again because the field takes over the stored name on
    // opening.
    ASSERT_TRUE(p.h.click(kLogin + "/Done"));
    ASSERT_TRUE(p.h.click(kProfile + "/Edit"));
    EXPECT_EQ(p.h.component<ui::InputField>(kLogin + "/NameField")->text, "Kai");
}

TEST(Profile, EachCountryShowsItsNameAndItsOwnFlag) {
    Profile p;
    p.h.prefs().SetString("login", "done");
    p.start();
    struct Case {
        int index;
        const char* name;
        const char* flag;
    };
    const Case cases[] = {{0, "Australia", "au"}, {1, "Brazil", "br"},  {2, "China", "cn"},
                          {3, "England", "england"}, {4, "France", "fr"}, {5, "Germany", "de"},
                          {6, "India", "in"},   {7, "Italy", "it"},    {8, "Japan", "jp"},
                          {9, "Pakistan", "pk"}, {10, "Russia", "ru"}, {11, "Spain", "es"},
                          {12, "USA", "us"}};
    auto* dd = p.h.component<ui::Dropdown>(kLogin + "/Country");
    // Thirteen countries, with indexes 0 to 12 matching the cases above.
    ASSERT_EQ(dd->options.size(), 13u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dd->options[static_cast<size_t>(c.index)], c.name);
        // Moves to another country first, so the next call is a real change even if that country
        // was already selected. USA goes by way of Australia, the others by way of USA.
        dd->setValue(c.index == 12 ? 0 : 12);
        dd->setValue(c.index);
        EXPECT_EQ(p.h.prefs().GetInt("countryName", -1), c.index);
        EXPECT_EQ(p.h.text(kProfile + "/Country"), c.name);
        EXPECT_EQ(LoginInfo::getcountryname(c.index), c.name);
        const std::string sprite = std::string("mem:flag/") + c.flag;
        EXPECT_EQ(p.flag(), sprite);
        EXPECT_EQ(p.h.component<ui::Image>(kLogin + "/Flag")->sprite, sprite);
        // The package's small flag, kept as it is for hard-edged scaling.
        auto img = p.h.world().assets().image(sprite);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, 16);
        EXPECT_EQ(img->height, 11);
        EXPECT_FALSE(img->smooth);
    }
    // The name lookup answers "USA" for an index off either end of the list.
    EXPECT_EQ(LoginInfo::getcountryname(13), "USA");
    EXPECT_EQ(LoginInfo::getcountryname(-1), "USA");
}

TEST(Profile, AStoredCountryOutsideTheListIsBroughtBackAndWritten) {
    // Stored values are clamped to 0..12: 40 becomes 12 (USA) and -3 becomes 0 (Australia), unlike
    // the name lookup, which gives USA for a negative index.
    const std::pair<int, int> cases[] = {{40, 12}, {-3, 0}, {5, 5}};
    for (auto [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        Profile p;
        p.h.prefs().SetInt("countryName", stored);
        p.start();
        // Reads the preference itself, so correcting just the display would not be enough.
        EXPECT_EQ(p.h.prefs().GetInt("countryName", -1), shown);
        EXPECT_EQ(p.h.text(kProfile + "/Country"), LoginInfo::getcountryname(shown));
    }
}

TEST(Profile, ACountryWithoutAFlagShowsTheBlankOne) {
    Profile p;
    p.h.prefs().SetString("login", "done");
    // A flag folder holding only the USA's flag, and a broken file for France.
    std::filesystem::copy_file(std::string(LoginInfo::kFlagFolder) + "/us.png", p.pics / "us.png");
    std::ofstream(p.pics / "fr.png") << "not a picture";
    // The folder is swapped after the scene is built but before its first frame, so the first flag
    // shown already comes from it.
    p.start([&] { p.login().flagFolder = p.pics.string(); });
    EXPECT_EQ(p.flag(), "mem:flag/us");
    auto* dd = p.h.component<ui::Dropdown>(kLogin + "/Country");
    // Australia (0) has no file here and France (4) has one that cannot be decoded. Both get the
    // blank flag, and the country's name still follows.
    for (int i : {0, 4}) {
        dd->setValue(i);
        EXPECT_EQ(p.flag(), LoginInfo::kNoFlag) << i;
        EXPECT_EQ(p.h.text(kProfile + "/Country"), LoginInfo::getcountryname(i));
    }
    auto blank = p.h.world().assets().image(LoginInfo::kNoFlag);
    ASSERT_NE(blank, nullptr);
    // The blank flag is a complete image, with four bytes for each of its pixels.
    EXPECT_EQ(blank->rgba.size(), static_cast<size_t>(blank->width * blank->height * 4));
    // A flag list shorter than the countries, and a name that would leave the folder.
    p.login().flags = {"../../etc/passwd"};
    // Index 0 now leads to the name with "../" in it, while index 7 below has no entry in the list
    // of one.
    dd->setValue(0);
    EXPECT_EQ(p.flag(), LoginInfo::kNoFlag);
    dd->setValue(7);
    EXPECT_EQ(p.flag(), LoginInfo::kNoFlag);
}

TEST(Profile, TimePlayedIsShownAndGrowsOneSecondAfterTheStart) {
    struct Case {
        float stored;
        const char* shown;
        float after;
    };
    // 3725 s is 1 h, 2 min and 5 s. 90000 s is 25 h, of which the whole day is dropped, leaving
    // 01h. 59.9996 s is rounded to a full minute for display, but the stored value keeps its
    // fraction and grows to 60.9996.
    const Case cases[] = {
        {0.f, "00h:00m:00s", 1.f},
        {3725.f, "01h:02m:05s", 3726.f},
        {90000.f, "01h:00m:00s", 90001.f},  // whole days are not shown
        {59.9996f, "00h:01m:00s", 60.9996f},
        {-20.f, "00h:00m:00s", 1.f},  // not a time: counted from 0
        {std::numeric_limits<float>::quiet_NaN(), "00h:00m:00s", 1.f},
        {std::numeric_limits<float>::infinity(), "00h:00m:00s", 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Profile p;
        p.h.prefs().SetString("login", "done");
        p.h.prefs().SetFloat("totalTimePlayed", c.stored);
        p.start();
        EXPECT_EQ(p.h.text(kProfile + "/Time"), c.shown);
        EXPECT_EQ(p.login().timerFormatted, c.shown);
        p.h.seconds(0.9f);
        // Until the first second has passed, a valid time must be stored unchanged. Negative and
        // non-finite values are left out here, and NaN could not be compared anyway, as it equals
        // nothing.
        if (std::isfinite(c.stored) && c.stored >= 0.f) {
            EXPECT_FLOAT_EQ(p.h.prefs().GetFloat("totalTimePlayed", -1.f), c.stored);
        }
        // 1.1 s in total passes the one second mark once, so exactly 1 is added.
        p.h.seconds(0.2f);
        EXPECT_FLOAT_EQ(p.h.prefs().GetFloat("totalTimePlayed", -1.f), c.after);
        // The shown text is not updated while the menu is open.
        EXPECT_EQ(p.h.text(kProfile + "/Time"), c.shown);
    }
}

}  // namespace
