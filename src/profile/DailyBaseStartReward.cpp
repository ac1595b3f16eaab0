/*
 * Hands out a series of daily cash rewards and remembers progress in two stored values: how many
 * days have been claimed and when the next claim is due. prepare() loads and repairs both, and has
 * to run before due() or the tile marks are used, since those read the loaded fields. Start()
 * opens the panel by itself when a reward is due, while the main menu can open it at any time.
 * Claiming pays the next day, moves the due time one day on and refreshes the marks.
 */
#include "profile/DailyBaseStartReward.h"

#include <cstdio>
#include <ctime>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "menus/MainMenuSupport.h"

using menu::show;
using menu::store;
namespace chr = std::chrono;

engine::Ref<DailyBaseStartReward> DailyBaseStartReward::_instance;
// Static and kept only in memory: hiding the panel stops Start() from opening it again for the
// rest of the run, for later instances too.
bool DailyBaseStartReward::OnceDailyRewardPanelHide = false;
// When set, it replaces the system time in now(), and so decides both what is due and which times
// are stored.
std::function<DailyBaseStartReward::LocalTime()> DailyBaseStartReward::clock;

// ---- time ----

DailyBaseStartReward::LocalTime DailyBaseStartReward::now() {
    if (clock) return clock();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 become January 2025.
    const chr::year_month_day ymd{chr::year{tm.tm_year + 1900}, chr::month{unsigned(tm.tm_mon + 1)},
                                  chr::day{unsigned(tm.tm_mday)}};
    // tm_sec can be 60 in a leap second; holding it at 59 keeps 23:59:60 from becoming the next
    // day.
    return chr::local_days{ymd} + chr::hours{tm.tm_hour} + chr::minutes{tm.tm_min} +
           chr::seconds{tm.tm_sec < 60 ? tm.tm_sec : 59};
}

std::string DailyBaseStartReward::formatTime(LocalTime t) {
    const auto days = chr::floor<chr::days>(t);
    const chr::year_month_day ymd{days};
    const chr::hh_mm_ss hms{t - days};
    char buf[40];
    // Zero padding gives years of up to four digits the fixed 19-character form that parseTime()
    // insists on.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()));
    return buf;
}

// Returns nothing unless the whole text fits, so prepare() can tell a damaged value from a real
// time.
std::optional<DailyBaseStartReward::LocalTime> DailyBaseStartReward::parseTime(std::string_view s) {
    // Exactly "YYYY-MM-DD HH:MM:SS": 19 characters, digits where digits go.
    static constexpr std::string_view shape = "0000-00-00 00:00:00";
    // Equal lengths also keep shape[i] in range in the loop below.
    if (s.size() != shape.size()) return std::nullopt;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool digit = s[i] >= '0' && s[i] <= '9';
        // A '0' in the shape stands for any digit, other characters for themselves: "2025/03/04
        // 05:06:07" fails at index 4.
        if (shape[i] == '0' ? !digit : s[i] != shape[i]) return std::nullopt;
    }
    // Needs no checks of its own, as the loop above has proved that these positions hold digits.
    auto num = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const chr::year_month_day ymd{chr::year{num(0, 4)}, chr::month{unsigned(num(5, 2))},
                                  chr::day{unsigned(num(8, 2))}};
    const int h = num(11, 2), m = num(14, 2), sec = num(17, 2);
    // ok() catches dates that have the right shape but do not exist, such as 2025-02-30.
    if (!ymd.ok() || h > 23 || m > 59 || sec > 59) return std::nullopt;
    return chr::local_days{ymd} + chr::hours{h} + chr::minutes{m} + chr::seconds{sec};
}

bool DailyBaseStartReward::due() const {
    // Compares calendar days and ignores the time: after a claim at 23:50 on the 1st, the next
    // reward is due from midnight on the 2nd. Missed days leave it due and do not break the
    // series.
    return chr::floor<chr::days>(CurrentDate) >= chr::floor<chr::days>(TargetDate);
}

// ---- the checks ----

void DailyBaseStartReward::prepare(bool onRequest) {
    // Read once, so the comparison and any time written below refer to the same moment.
    CurrentDate = now();
    if (!store().HasKey(keys::DailyRewardCounter)) store().SetInt(keys::DailyRewardCounter, 0);
    if (onRequest) {
        show(RewardTextPanel, false);
        DeactiveDayGlowImgFtn();
    }
    // With nothing stored yet the target becomes today, which makes the first reward due at once.
    if (!store().HasKey(keys::DailyRewardTime))
        store().SetString(keys::DailyRewardTime, formatTime(CurrentDate));

    dailyRewardCounter = store().GetInt(keys::DailyRewardCounter);
    // The counter is used as an index into the day tiles and the cash table, so a value outside
    // the range is replaced both in the store and in the field.
    if (dailyRewardCounter < 0 || dailyRewardCounter > kDays) {
        spdlog::warn("daily reward: stored {} {} is outside 0 to {}; the series starts again at day 1",
                     keys::DailyRewardCounter, dailyRewardCounter, kDays);
        store().SetInt(keys::DailyRewardCounter, 0);
        dailyRewardCounter = 0;
    }
    const std::string stored = store().GetString(keys::DailyRewardTime);
    if (const auto t = parseTime(stored)) {
        TargetDate = *t;
    } else {
        spdlog::warn("daily reward: stored {} \"{}\" is not a date; the reward counts as due and "
                     "the time is written again",
                     keys::DailyRewardTime, stored);
        TargetDate = CurrentDate;
        store().SetString(keys::DailyRewardTime, formatTime(CurrentDate));
    }

    // A full series starts over only when the next reward is due, so on the day of the last claim
    // all its tiles stay marked. This needs TargetDate, hence its place after the parsing.
    if (due() && dailyRewardCounter == kDays) {
        store().SetInt(keys::DailyRewardCounter, 0);
        dailyRewardCounter = store().GetInt(keys::DailyRewardCounter);
    }
}

void DailyBaseStartReward::Start() {
    IsFromMainMenu = false;
    if (!_instance) _instance = this;
    show(DailyRewardPanel, false);
    show(RewardTextPanel, false);

    prepare(false);
    // If a reward is due but the panel was hidden earlier in this run, neither branch applies and
    // the panel stays closed, as set above.
    if (due() && !OnceDailyRewardPanelHide) {
        spdlog::info("daily reward: target date and current date are equal");
        show(DailyRewardPanel, true);
        ActiveDayGlowImgFtn();
    } else if (!due()) {
        spdlog::info("daily reward: target date in greater");
        show(DailyRewardPanel, false);
    }
    // The marks are cleared first because the next call only adds them; a series that has just
    // started over must show none.
    DeactiveDayClaimedImgFtn();
    ActiveDayClaimedImgFtn();
}

void DailyBaseStartReward::ShowDailyRewardFromMainMenu() {
    IsFromMainMenu = true;
    show(CrossBtnOfDailyRewardObj, true);
    WhenPanelTrueFtn();
}

void DailyBaseStartReward::WhenPanelTrueFtn() {
    prepare(true);
    if (due() && !OnceDailyRewardPanelHide) {
        show(DailyRewardPanel, true);
        ActiveDayGlowImgFtn();
    } else if (!due()) {
        spdlog::info("daily reward: target date in greater");
        show(DailyRewardPanel, false);
        if (ClaimBtnObj) ClaimBtnObj->interactable = false;
    }
    // Opened on request, the panel is shown whether or not a reward is due; due() affects only the
    // glow and the claim button.
    show(DailyRewardPanel, true);
    DeactiveDayClaimedImgFtn();
    ActiveDayClaimedImgFtn();
}

void DailyBaseStartReward::ClaimDailyRewardBtn() {
    // The counter holds the days already claimed, so the next one is one higher: at 2, day 3 is
    // paid from kDayCash[2] and 3 is stored.
    if (dailyRewardCounter >= 0 && dailyRewardCounter < kDays) dayReward(dailyRewardCounter + 1);
    // dayReward() writes only the store, so the field is read back before the marks are drawn from
    // it.
    dailyRewardCounter = store().GetInt(keys::DailyRewardCounter);
    ActiveDayClaimedImgFtn();
    DeactiveDayGlowImgFtn();
    if (ClaimBtnObj) ClaimBtnObj->interactable = false;
    show(RewardTextPanel, true);
    // Takes the time afresh instead of using CurrentDate, since the panel may have stood open past
    // midnight.
    store().SetString(keys::DailyRewardTime, formatTime(now() + chr::days{1}));
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->coinPurPlay();
}

void DailyBaseStartReward::HideDailyRewardPanelsBtnFtn() {
    show(DailyRewardPanel, false);
    show(RewardTextPanel, false);
    OnceDailyRewardPanelHide = true;
}

// ---- the seven days ----

void DailyBaseStartReward::dayReward(int day) {
    // `day` counts from 1 and must lie within 1 to kDays, while the cash table counts from 0.
    store().SetInt(keys::DailyRewardCounter, day);
    SetCoinsValue(kDayCash[day - 1]);
}

// These pay a fixed day whatever the counter says and, unlike ClaimDailyRewardBtn(), leave the due
// time and the tile marks alone.
void DailyBaseStartReward::Day1Reward() { dayReward(1); }
void DailyBaseStartReward::Day2Reward() { dayReward(2); }
void DailyBaseStartReward::Day3Reward() { dayReward(3); }
void DailyBaseStartReward::Day4Reward() { dayReward(4); }
void DailyBaseStartReward::Day5Reward() { dayReward(5); }
void DailyBaseStartReward::Day6Reward() { dayReward(6); }
void DailyBaseStartReward::Day7Reward() { dayReward(7); }

void DailyBaseStartReward::SetCoinsValue(int value) {
    store().SetInt(keys::TotalCash, menu::addCash(store().GetInt(keys::TotalCash), value));
    // The cash is stored even when there is no text to show it. The message calls the amount
    // diamonds, though it is kept under TotalCash.
    if (rewardDisplayText)
        rewardDisplayText->text = "You have received " + menu::groupedOrEmpty(value) + " diamonds.";
}

// ---- the tiles' marks ----

void DailyBaseStartReward::ActiveDayClaimedImgFtn() {
    // A counter of 3 marks tiles 0 to 2. The second limit covers a panel with fewer tiles than
    // days claimed.
    for (int i = 0; i < dailyRewardCounter && i < int(DayClaimedImg.size()); ++i)
        show(DayClaimedImg[size_t(i)], true);
}

void DailyBaseStartReward::DeactiveDayClaimedImgFtn() {
    for (const auto& img : DayClaimedImg) show(img, false);
}

void DailyBaseStartReward::ActiveDayGlowImgFtn() {
    DeactiveDayGlowImgFtn();
    // The counter is also the index of the next tile to claim: at 2, the third tile glows. With
    // the whole series claimed, none does.
    if (dailyRewardCounter >= 0 && dailyRewardCounter < kDays &&
        dailyRewardCounter < int(DayGlowImg.size()))
        show(DayGlowImg[size_t(dailyRewardCounter)], true);
}

void DailyBaseStartReward::DeactiveDayGlowImgFtn() {
    for (const auto& img : DayGlowImg) show(img, false);
}
