#pragma once
// The seven-day login reward of the menu scene. When the menu starts on a
// day on which a reward is due, the panel with the seven day tiles opens by
// itself; the player claims the day's cash, which goes into the cash balance
// at once. Days are counted by claims, not by the calendar: a missed day
// keeps the series, and after the seventh claim the series starts again at
// day 1 on the next due day. The menu's gift button opens the same panel.
//
// The next due moment is stored as local time in one fixed text form,
// "YYYY-MM-DD HH:MM:SS", whatever the device's language. A stored text that
// does not read back counts as due and is written again; a stored counter
// outside 0 to 7 starts the series again at day 1.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Button.h"
#include "ui/Text.h"

class DailyBaseStartReward : public engine::Component {
public:
    // Wall-clock time of the device's zone, to the second.
    using LocalTime = std::chrono::local_seconds;

    static engine::Ref<DailyBaseStartReward> _instance;
    // Set when the player closes the panel; for the rest of this run the
    // panel no longer opens by itself when the menu starts. Not stored.
    static bool OnceDailyRewardPanelHide;

    LocalTime CurrentDate{};
    LocalTime TargetDate{};
    int dailyRewardCounter = 0;
    engine::Ref<engine::GameObject> DailyRewardPanel;
    std::vector<engine::Ref<engine::GameObject>> DayClaimedImg;  // one per day tile
    std::vector<engine::Ref<engine::GameObject>> DayGlowImg;     // one per day tile
    engine::Ref<ui::Text> rewardDisplayText;
    engine::Ref<engine::GameObject> RewardTextPanel;
    engine::Ref<engine::GameObject> CrossBtnOfDailyRewardObj;
    engine::Ref<ui::Button> ClaimBtnObj;
    bool IsFromMainMenu = false;

    void Start() override;

    void ShowDailyRewardFromMainMenu();
    void WhenPanelTrueFtn();
    void ClaimDailyRewardBtn();
    void HideDailyRewardPanelsBtnFtn();

    void Day1Reward();
    void Day2Reward();
    void Day3Reward();
    void Day4Reward();
    void Day5Reward();
    void Day6Reward();
    void Day7Reward();
    void SetCoinsValue(int value);

    void ActiveDayClaimedImgFtn();
    void DeactiveDayClaimedImgFtn();
    void ActiveDayGlowImgFtn();
    void DeactiveDayGlowImgFtn();

    // Cash of each day of the series, day 1 first.
    static constexpr int kDays = 7;
    static constexpr int kDayCash[kDays] = {300, 600, 900, 1200, 1500, 2000, 3000};

    // The clock the reward reads. Empty: the device's local time. Tests set
    // a fixed time here.
    static std::function<LocalTime()> clock;
    static LocalTime now();

    // The stored text form and its reading; nullopt for anything that is not
    // exactly a valid date and time in that form.
    static std::string formatTime(LocalTime t);
    static std::optional<LocalTime> parseTime(std::string_view text);

    // The next claim is due: the current calendar date is on or after the
    // target's (time of day does not count).
    bool due() const;

private:
    // Steps the start check and the open-on-request check share.
    void prepare(bool onRequest);
    void dayReward(int day);
};
