// The seven-day reward in the real "MainMenu" scene, on a clock the tests
// move: the series, its restart, refused second claims, bad stored values,
// the back key and the gift button.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/GameTypes.h"
#include "foundation/PrefKeys.h"
#include "menus/MainMenu.h"
#include "menus/mainSceneHandler.h"
#include "prefs/PrefsStore.h"
#include "profile/DailyBaseStartReward.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "ui/UiLayout.h"

using namespace std::chrono;
using D = DailyBaseStartReward;

namespace {

const std::string kRoot = "Canvas/DailyReward/DailyRewardPanel";
const std::string kPanel = kRoot;
const std::string kClaim = kRoot + "/Frame/Claim";
const std::string kClose = kRoot + "/Frame/Close";
const std::string kText = kRoot + "/Frame/RewardTextPanel";
const std::string kOk = kText + "/Box/Ok";
const std::string kMessage = kText + "/Box/Message";
const std::string kGift = "Canvas/TopBar/Gift";
const std::string kQuit = "Canvas/QuitPanel";

std::string tile(int day, const char* part) {
    return kRoot + "/Frame/Days/Day" + std::to_string(day) + "/" + part;
}

// 1 March 2027 at 10:00, plus whole days.
D::LocalTime day(int n, hours at = 10h) {
    return local_days{year{2027} / March / 1} + days{n} + at;
}

D::LocalTime g_now;

engine::testing::Harness::Options options() {
    engine::testing::Harness::Options o;
    o.registerTypes = registerGameTypes;
    return o;
}

class DailyReward : public ::testing::Test {
protected:
    engine::testing::Harness h{options()};

    void SetUp() override {
        g_now = day(0);
        D::clock = [] { return g_now; };
        D::OnceDailyRewardPanelHide = false;
        MainMenu::isComingFromChamp = false;
    }
    void TearDown() override {
        D::clock = nullptr;
        D::OnceDailyRewardPanelHide = false;
    }

    // The menu scene starts at this time, in the running app.
    void menuAt(D::LocalTime t) {
        g_now = t;
        ASSERT_TRUE(h.loadScene("MainMenu"));
        h.frames(1);
    }
    // A new launch of the app at this time: the store is read again from
    // its file and the closed-once flag is gone.
    void launchAt(D::LocalTime t) {
        h.relaunch();
        D::OnceDailyRewardPanelHide = false;
        menuAt(t);
    }

    D& reward() {
        EXPECT_NE(D::_instance.get(), nullptr);
        return *D::_instance;
    }
    int cash() { return h.prefs().GetInt(keys::TotalCash); }
    int counter() { return h.prefs().GetInt(keys::DailyRewardCounter, -100); }
    std::string storedTime() { return h.prefs().GetString(keys::DailyRewardTime); }
    bool on(const std::string& path) { return h.find(path) && h.find(path)->activeSelf(); }
    bool claimable() {
        auto* b = h.component<ui::Button>(kClaim);
        return b && b->interactable;
    }
    // Tiles (1-based) whose mark is switched on.
    std::vector<int> marked(const char* part) {
        std::vector<int> out;
        for (int d = 1; d <= 7; ++d)
            if (on(tile(d, part))) out.push_back(d);
        return out;
    }
    // A pointer click at the button's centre: it lands only when nothing
    // else lies on top of the button there.
    bool tap(const std::string& path) {
        engine::GameObject* go = h.find(path);
        if (!go || !go->activeInHierarchy()) return false;
        const ui::UiLayout layout = ui::layoutUi(h.world(), 1280, 720);
        const ui::UiElement* e = layout.find(go);
        if (!e) return false;
        ui::Button* b = ui::buttonAt(layout, e->rect.x + e->rect.w / 2, e->rect.y + e->rect.h / 2);
        if (b != go->GetComponent<ui::Button>()) return false;
        const bool clicked = h.click(path);
        h.frames(1);
        return clicked;
    }
    void back() {
        h.tapKey(engine::Key::Escape);
        h.frames(1);
    }
};

TEST_F(DailyReward, SevenClaimsOnSevenDaysThenTheSeriesStartsAgain) {
    const int cash[] = {300, 600, 900, 1200, 1500, 2000, 3000};
    const char* shown[] = {"300", "600", "900", "1,200", "1,500", "2,000", "3,000"};
    int total = 0;
    for (int d = 1; d <= 8; ++d) {
        SCOPED_TRACE("day " + std::to_string(d));
        const int series = d <= 7 ? d : 1;
        launchAt(day(d - 1));
        // The panel opens by itself with today's tile lit and the earlier
        // days marked claimed.
        ASSERT_TRUE(on(kPanel));
        EXPECT_FALSE(on(kClose));
        EXPECT_EQ(marked("Glow"), std::vector<int>{series});
        std::vector<int> claimed;
        for (int k = 1; k < series; ++k) claimed.push_back(k);
        EXPECT_EQ(marked("Claimed"), claimed);
        EXPECT_EQ(counter(), series - 1);

        ASSERT_TRUE(tap(kClaim));
        total += cash[series - 1];
        EXPECT_EQ(this->cash(), total);
        EXPECT_EQ(counter(), series);
        EXPECT_EQ(h.text(kMessage), std::string("You have received ") + shown[series - 1] + " diamonds.");
        EXPECT_EQ(storedTime(), D::formatTime(day(d)));
        claimed.push_back(series);
        EXPECT_EQ(marked("Claimed"), claimed);
        EXPECT_TRUE(marked("Glow").empty());
        EXPECT_FALSE(claimable());
        EXPECT_TRUE(on(kText));

        ASSERT_TRUE(tap(kOk));
        EXPECT_FALSE(on(kPanel));
        EXPECT_FALSE(on(kText));
        EXPECT_TRUE(D::OnceDailyRewardPanelHide);
        if (d == 7) {
            // Later on the seventh day the full series stays on show.
            launchAt(day(6, 22h));
            EXPECT_FALSE(on(kPanel));
            ASSERT_TRUE(tap(kGift));
            EXPECT_EQ(marked("Claimed"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
            EXPECT_FALSE(claimable());
            EXPECT_EQ(counter(), 7);
        }
    }
}

TEST_F(DailyReward, MissedDaysKeepTheSeriesAndTimeOfDayDoesNotCount) {
    launchAt(day(0, 23h));
    ASSERT_TRUE(tap(kClaim));
    // Two minutes later it is the next calendar day: due again.
    launchAt(day(1, 0h) + 1min);
    ASSERT_TRUE(on(kPanel));
    ASSERT_TRUE(tap(kClaim));
    ASSERT_EQ(cash(), 900);
    // Four days away, then back: day 3 of the series, not day 1.
    launchAt(day(6));
    ASSERT_TRUE(on(kPanel));
    EXPECT_EQ(marked("Glow"), std::vector<int>{3});
    EXPECT_EQ(marked("Claimed"), (std::vector<int>{1, 2}));
    ASSERT_TRUE(tap(kClaim));
    EXPECT_EQ(cash(), 1800);
    EXPECT_EQ(counter(), 3);
}

TEST_F(DailyReward, ASecondClaimOnTheSameDayIsRefused) {
    launchAt(day(0, 9h));
    ASSERT_TRUE(tap(kClaim));
    EXPECT_FALSE(tap(kClaim));  // the button is spent
    ASSERT_TRUE(tap(kOk));

    // Later that day, and with the device's date set back: no panel at
    // start, and the gift opens it with the claim button off.
    for (D::LocalTime t : {day(0, 23h) + 59min, day(-3)}) {
        SCOPED_TRACE(D::formatTime(t));
        launchAt(t);
        EXPECT_FALSE(on(kPanel));
        ASSERT_TRUE(tap(kGift));
        EXPECT_TRUE(on(kPanel));
        EXPECT_TRUE(on(kClose));
        EXPECT_TRUE(marked("Glow").empty());
        EXPECT_EQ(marked("Claimed"), std::vector<int>{1});
        EXPECT_FALSE(tap(kClaim));
        EXPECT_EQ(cash(), 300);
        EXPECT_EQ(counter(), 1);
        EXPECT_EQ(storedTime(), D::formatTime(day(1, 9h)));
        ASSERT_TRUE(tap(kClose));
        EXPECT_FALSE(on(kPanel));
    }
}

TEST_F(DailyReward, BadStoredValuesStartSafely) {
    struct Case {
        const char* name;
        const char* time;  // nullptr: not stored
        int counter;       // -100: not stored
        int litTile;
        int expectCash;
    };
    const Case cases[] = {
        {"first start", nullptr, -100, 1, 300},
        {"another culture's form", "03/01/2027 10:00:00 AM", 2, 3, 900},
        {"not a date", "tomorrow", 4, 5, 1500},
        {"no such day", "2027-02-30 10:00:00", 0, 1, 300},
        {"no such hour", "2027-03-05 24:00:00", 0, 1, 300},
        {"trailing text", "2027-03-05 10:00:00 ", 0, 1, 300},
        {"empty", "", 6, 7, 3000},
        {"counter too large", "2027-03-01 08:00:00", 99, 1, 300},
        {"counter negative", "2027-03-01 08:00:00", -1, 1, 300},
        {"series done", "2027-02-27 08:00:00", 7, 1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.prefs().DeleteAll();
        if (c.time) h.prefs().SetString(keys::DailyRewardTime, c.time);
        if (c.counter != -100) h.prefs().SetInt(keys::DailyRewardCounter, c.counter);
        launchAt(day(0));
        // Due, with the stored time in the one form and readable again.
        ASSERT_TRUE(on(kPanel));
        EXPECT_EQ(storedTime(), c.time && D::parseTime(c.time) ? c.time : D::formatTime(day(0)));
        EXPECT_TRUE(D::parseTime(storedTime()).has_value());
        EXPECT_EQ(counter(), c.litTile - 1);
        EXPECT_EQ(marked("Glow"), std::vector<int>{c.litTile});
        EXPECT_EQ(int(marked("Claimed").size()), c.litTile - 1);
        ASSERT_TRUE(tap(kClaim));
        EXPECT_EQ(cash(), c.expectCash);
        EXPECT_EQ(counter(), c.litTile);
    }
}

TEST_F(DailyReward, TheFormOfTheStoredTimeReadsBack) {
    for (D::LocalTime t : {day(0), day(-59, 0h), day(365, 23h) + 59min + 59s}) {
        const std::string s = D::formatTime(t);
        EXPECT_EQ(s.size(), 19u) << s;
        ASSERT_TRUE(D::parseTime(s)) << s;
        EXPECT_EQ(*D::parseTime(s), t) << s;
    }
    EXPECT_EQ(D::formatTime(day(0) + 5min + 7s), "2027-03-01 10:05:07");
    EXPECT_EQ(D::formatTime(day(365, 0h)), "2028-02-29 00:00:00");
    EXPECT_FALSE(D::parseTime("2027-02-29 10:00:00"));
    EXPECT_FALSE(D::parseTime("2027-3-01 10:00:00x"));
}

TEST_F(DailyReward, ClosedOnceItWaitsForTheGiftButtonForTheRestOfTheRun) {
    launchAt(day(0));
    ASSERT_TRUE(on(kPanel));
    ASSERT_TRUE(tap(kClaim));
    ASSERT_TRUE(tap(kOk));
    // The next day in the same run: due, but the panel stays shut.
    menuAt(day(1));
    EXPECT_FALSE(on(kPanel));
    // On request it opens with the claim on and no tile lit.
    ASSERT_TRUE(tap(kGift));
    EXPECT_TRUE(on(kPanel));
    EXPECT_TRUE(marked("Glow").empty());
    EXPECT_TRUE(claimable());
    ASSERT_TRUE(tap(kClaim));
    EXPECT_EQ(cash(), 900);
}

TEST_F(DailyReward, TheBackKeyClosesOnlyAPanelOpenedFromTheGiftButton) {
    launchAt(day(0));
    ASSERT_TRUE(on(kPanel));
    ASSERT_FALSE(reward().IsFromMainMenu);
    // Opened by itself: the key does nothing at all, the quit question
    // behind it included; nor once the reward text shows.
    back();
    EXPECT_TRUE(on(kPanel));
    EXPECT_FALSE(on(kQuit));
    ASSERT_TRUE(tap(kClaim));
    back();
    EXPECT_TRUE(on(kPanel));
    EXPECT_TRUE(on(kText));
    EXPECT_FALSE(on(kQuit));
    ASSERT_TRUE(tap(kOk));

    // From the gift button: the key shuts the panel and its close button.
    ASSERT_TRUE(tap(kGift));
    EXPECT_TRUE(reward().IsFromMainMenu);
    EXPECT_TRUE(on(kPanel));
    EXPECT_TRUE(on(kClose));
    back();
    EXPECT_FALSE(on(kPanel));
    EXPECT_FALSE(on(kClose));
    EXPECT_FALSE(reward().IsFromMainMenu);
    EXPECT_FALSE(on(kQuit));
    // With nothing on top any more, the key reaches the main menu again.
    back();
    EXPECT_TRUE(on(kQuit));
}

}  // namespace
