// The result panel in the real "GamePlay" scene: titles, buttons, the time
// record, the animated sequence with its count-up and diamonds, and payouts.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "anim/Animator.h"
#include "services/AdManager.h"
#include "gameplay/NumberFormat.h"
#include "gameplay/ResultSequence.h"
#include "gameplay/RideFixture.h"
#include "menus/MainMenu.h"

using ridetest::Ride;

namespace {

// Passed bare where the panel itself is meant. Being a char pointer, it has to be wrapped in
// std::string before a child path is appended with +.
const char* kPanel = "Canvas/CompletePanel";

// Completes the run at once (as the fireworks stage does) after `levelTime` s.
TEST(ResultPanel, TimeRecordKeepsTheLowestTime) {
    // `stored` is the best time on file before the ride, empty for none; `written` says whether a
    // ride of 75 s replaces it.
    struct Case {
        std::optional<float> stored;
        bool written;
    };
    // With nothing stored the first time counts, and 75 beats 80. An equal 75 is no new record,
    // and 70 stays because it is lower.
    const Case cases[] = {{std::nullopt, true}, {80.f, true}, {75.f, false}, {70.f, false}};
    for (const auto& c : cases) {
        Ride r;
        // The course number is part of the record's key, so course 2 reads and writes
        // "time_record2".
        r.h.prefs().SetInt("level_number", 2);
        if (c.stored) r.h.prefs().SetFloat("time_record2", *c.stored);
        r.start();
        r.complete(75.f);
        // The stored value is dereferenced just in the rows that expect no write, and those have
        // one; the empty row expects a write.
        EXPECT_EQ(r.h.prefs().GetFloat("time_record2"), c.written ? 75.f : *c.stored);
        EXPECT_EQ(r.shown(std::string(kPanel) + "/Record"), c.written);
    }
}

TEST(ResultPanel, AFailureShowsTheFailViewAndNeverTouchesTheRecord) {
    Ride r;
    r.start();
    // With no record stored, 10 s would be written as the first one if a failure counted, so the
    // missing key below shows that it does not.
    r.gm().HiddenTimer = 10.f;
    r.gm().LevelFail();
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/BlueTitle"), "Level Fail");
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/WhiteTitle"), "Level Fail");
    EXPECT_FALSE(r.h.prefs().HasKey("time_record0"));
    // activeSelf reads the button's own flag, which is settled as soon as the fail view is set up.
    // Whether Continue is really on screen is checked after the animation.
    EXPECT_FALSE(r.h.find(std::string(kPanel) + "/Buttons/Next")->activeSelf());
    EXPECT_TRUE(r.h.find(std::string(kPanel) + "/Buttons/Continue")->activeSelf());
    // The animation jumps to the fail state instead of counting up.
    auto* an = r.h.component<anim::Animator>(kPanel);
    ASSERT_TRUE(r.h.runUntil([&] { return an->currentState() == "OnStarComplete"; }, 5.f));
    r.h.seconds(1.f);
    EXPECT_TRUE(r.shown(std::string(kPanel) + "/Buttons/Continue"));
}

TEST(ResultPanel, TheFailViewShowsNoStarsNorTimeAndItsMenuPaysTheShownTotal) {
    Ride r;
    // The two stored amounts differ from each other and from the bonuses, so a figure fed from the
    // wrong source shows up in the table below.
    r.h.prefs().SetInt("TotalCash", 700);
    r.h.prefs().SetInt("stars", 20);
    r.start();
    // This flag is static and outlives a single test, so it is reset before the ride that is
    // expected to leave it false.
    MainMenu::isComingFromChamp = false;
    GameManager& gm = r.gm();
    gm.HiddenTimer = 100.f;
    // Five save points are what the 50 expected under SavePointBonus comes from.
    gm.SavePointCounter = 5;
    gm.LevelFail();
    const std::string p = kPanel;
    auto* an = r.h.component<anim::Animator>(kPanel);
    ASSERT_TRUE(r.h.runUntil([&] { return an->currentState() == "OnStarComplete"; }, 1.f))
        << "the fail view comes before the first star";
    r.h.seconds(1.f);
    // A failed run earned no stars and its time counted nothing: neither is shown.
    EXPECT_FALSE(r.shown(p + "/Stars"));
    EXPECT_FALSE(r.shown(p + "/Time"));
    // Every figure shown has its caption.
    ASSERT_TRUE(r.shown(p + "/Bonus"));
    // Each row names a caption node, the figure node beside it and the text expected in the
    // figure. The last two figures are the stored stars and cash, still without this ride's bonus.
    for (auto [caption, figure, value] :
         {std::tuple{"StuntCaption", "StuntBonus", "60"}, std::tuple{"SaveCaption", "SavePointBonus", "50"},
          std::tuple{"AirCaption", "AirBonus", "50"}, std::tuple{"StarsCaption", "Stars", "20"},
          std::tuple{"DiamondsCaption", "Diamonds", "700"}}) {
        SCOPED_TRACE(figure);
        EXPECT_TRUE(r.shown(p + "/Bonus/" + caption));
        EXPECT_FALSE(r.h.text(p + "/Bonus/" + caption).empty());
        EXPECT_EQ(r.h.text(p + "/Bonus/" + figure), value);
    }
    EXPECT_EQ(r.h.text(p + "/Bonus/StarsCaption"), "Your stars");
    EXPECT_EQ(r.h.text(p + "/Bonus/DiamondsCaption"), "Your diamonds");
    // Menu leaves with the total the view shows.
    ASSERT_GT(gm.TotalBonus, 0);
    // Copied before the click, because Menu leaves the scene that the game manager belongs to.
    const int bonus = gm.TotalBonus;
    EXPECT_EQ(r.h.text(p + "/Buttons/Home/Label"), "Menu");
    ASSERT_TRUE(r.h.click(p + "/Buttons/Home"));
    // The payout is in the prefs as soon as the click returns, before a frame has run; the scene
    // change needs the frames below.
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 700 + bonus);
    EXPECT_FALSE(MainMenu::isComingFromChamp);
    r.h.frames(2);
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
}

TEST(ResultPanel, TheCompletionViewShowsItsStarsAndTimeAndItsMenuPaysOnce) {
    Ride r;
    r.start();
    MainMenu::isComingFromChamp = false;
    // 61 s is one minute and one second, so the counter has to end on "01:01".
    r.complete(61.f);
    auto* an = r.h.component<anim::Animator>(kPanel);
    ASSERT_TRUE(r.h.runUntil([&] { return an->currentState() == "ShowButtons"; }, 15.f));
    EXPECT_TRUE(r.shown(std::string(kPanel) + "/Stars"));
    EXPECT_TRUE(r.shown(std::string(kPanel) + "/Time"));
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/Time/Counter"), "01:01");
    const int bonus = r.gm().TotalBonus;
    ASSERT_TRUE(r.h.click(std::string(kPanel) + "/Buttons/Home"));
    r.gm().OnButtonNext();  // a second way out in the same frame pays nothing more
    // No cash was stored beforehand, so the balance is the payout alone; a second payment would
    // make it twice the bonus.
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), bonus);
    EXPECT_TRUE(MainMenu::isComingFromChamp) << "the menu opens at the career, next course open";
    r.h.frames(2);
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
}

TEST(ResultPanel, CompletionRunsTheSequenceAndNextPaysOnceAndLeaves) {
    Ride r;
    r.h.prefs().SetInt("TotalCash", 1000);
    // A saved position for this course is planted so that there is something for the completion to
    // clear.
    r.h.prefs().SetInt("load_data0", 1);
    r.h.prefs().SetString("level_data0", "{}");
    r.start();
    MainMenu::isComingFromChamp = false;
    r.complete(83.f);
    GameManager& gm = r.gm();
    // The default of -1 tells a stored 0 from a missing key: the flag has to be written as 0,
    // while the record itself is removed.
    EXPECT_EQ(r.h.prefs().GetInt("load_data0", -1), 0);  // the saved position is cleared
    EXPECT_FALSE(r.h.prefs().HasKey("level_data0"));
    EXPECT_EQ(r.h.prefs().GetFloat("GameMusic"), 0.2f);
    EXPECT_EQ(r.h.prefs().GetInt("stars"), 10);
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/WhiteTitle"), "Level <color=#FFAE00>Complete</color>");
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/Bonus/Diamonds"), "1,000");  // before the payout
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/Bonus/TotalBonus"), numfmt::n0(gm.TotalBonus));
    // The bonus is drawn at random, so the test holds it to a range, 300 up to but not including
    // 400, and takes the total from the game manager instead of a fixed number.
    EXPECT_GE(gm.TimeBonus, 300);  // under 5 minutes
    EXPECT_LT(gm.TimeBonus, 400);

    auto* an = r.h.component<anim::Animator>(kPanel);
    ASSERT_TRUE(r.h.runUntil([&] { return an->currentState() == "ShowButtons"; }, 15.f));
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/Time/Counter"), "01:23");
    auto* shower = r.h.component<GenrateDiamond>(kPanel);
    // By the time the buttons state is reached, the shower has launched its full number and
    // switched itself off.
    EXPECT_EQ(shower->launched(), shower->NumberOfDiamonds);
    EXPECT_FALSE(shower->enabled());
    r.h.seconds(0.5f);
    ASSERT_TRUE(r.shown(std::string(kPanel) + "/Buttons/Next"));

    const int bonus = gm.TotalBonus;
    ASSERT_TRUE(r.h.click(std::string(kPanel) + "/Buttons/Next"));
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 1000 + bonus);
    EXPECT_TRUE(MainMenu::isComingFromChamp);
    r.h.frames(2);
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
    // Read again after the scene change, so that a payment made while leaving would be noticed
    // too.
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 1000 + bonus);
}

TEST(ResultPanel, DoubleCashByVideoPaysTwiceTheBonusInsteadOfOnce) {
    Ride r;
    r.start();
    r.complete(30.f);
    // Taken before the video starts, since the ride's scene is gone by the time the payout is
    // compared.
    const int bonus = r.gm().TotalBonus;
    ASSERT_GT(bonus, 0);
    r.gm().Dublcoins();
    r.h.frames(1);
    r.gm().OnButtonNext();  // pressed while the video plays: no second payout
    r.h.frames(3);
    // With no cash stored beforehand, one bonus would mean the doubling was lost, and three would
    // mean that Next paid on top of it.
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 2 * bonus);
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
}

TEST(ResultPanel, RevivedFromTheFailViewAndCompletedShowsTheCompletionView) {
    Ride r;
    r.start();
    // The failure fills the panel first, so the completion later has to replace the titles and
    // buttons it left behind.
    r.gm().LevelFail();
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/BlueTitle"), "Level Fail");
    r.gm().OnButtonWatchVideo();
    r.h.frames(2);
    // The revival has to hide the panel again before the ride can be completed on it.
    EXPECT_FALSE(r.shown(kPanel));
    r.complete(50.f);
    EXPECT_EQ(r.h.text(std::string(kPanel) + "/BlueTitle"), "Level Complete");
    EXPECT_TRUE(r.h.find(std::string(kPanel) + "/Buttons/Next")->activeSelf());
    EXPECT_FALSE(r.h.find(std::string(kPanel) + "/Buttons/Continue")->activeSelf());
    // The earlier failure stored nothing, so the completion's 50 s is the first record.
    EXPECT_EQ(r.h.prefs().GetFloat("time_record0"), 50.f);
}

TEST(ResultPanel, ASingleDiamondFliesAtOnceAndTheNextButtonFollowsASecondLater) {
    Ride r;
    r.start();
    r.complete(20.f);
    auto* shower = r.h.component<GenrateDiamond>(kPanel);
    auto* an = r.h.component<anim::Animator>(kPanel);
    // The count is set before the shower is started. One is the smallest shower: the first diamond
    // is also the last, so it launches and the component switches off within one frame.
    shower->NumberOfDiamonds = 1;
    // Called directly, so the test need not wait for the animated sequence to reach this point.
    r.h.component<HandleCompleteAnim>(kPanel)->__EnableDiamondGenrationScript();
    r.h.frames(1);
    EXPECT_EQ(shower->launched(), 1);
    EXPECT_FALSE(shower->enabled());
    engine::GameObject* diamond = r.h.find(std::string(kPanel) + "/EndPoint/Diamond");
    ASSERT_NE(diamond, nullptr);
    // The two waits bracket the one-second delay: the flag is still down after 0.9 s and up after
    // 1.1 s. By then the diamond is looked up by path again, because the pointer found earlier may
    // no longer be used once the object is destroyed.
    r.h.seconds(0.9f);
    EXPECT_FALSE(an->GetBool("showNextBtn"));
    r.h.seconds(0.2f);
    EXPECT_TRUE(an->GetBool("showNextBtn"));
    // The diamond reached its target and is gone.
    EXPECT_EQ(r.h.find(std::string(kPanel) + "/EndPoint/Diamond"), nullptr);
}

}  // namespace
