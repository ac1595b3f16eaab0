#include "profile/ProfileTypes.h"

#include "engine/Registry.h"
#include "profile/DailyBaseStartReward.h"

void registerProfileTypes(engine::Registry& reg) {
    // ---- rider profile ----

    // ---- daily reward ----
    {
        using D = DailyBaseStartReward;
        reg.add<D>("DailyBaseStartReward")
            .field("dailyRewardCounter", &D::dailyRewardCounter)
            .field("DailyRewardPanel", &D::DailyRewardPanel)
            .field("DayClaimedImg", &D::DayClaimedImg)
            .field("DayGlowImg", &D::DayGlowImg)
            .field("rewardDisplayText", &D::rewardDisplayText)
            .field("RewardTextPanel", &D::RewardTextPanel)
            .field("CrossBtnOfDailyRewardObj", &D::CrossBtnOfDailyRewardObj)
            .field("ClaimBtnObj", &D::ClaimBtnObj)
            .field("IsFromMainMenu", &D::IsFromMainMenu)
            .op("ShowDailyRewardFromMainMenu", &D::ShowDailyRewardFromMainMenu)
            .op("WhenPanelTrueFtn", &D::WhenPanelTrueFtn)
            .op("ClaimDailyRewardBtn", &D::ClaimDailyRewardBtn)
            .op("HideDailyRewardPanelsBtnFtn", &D::HideDailyRewardPanelsBtnFtn)
            .op("Day1Reward", &D::Day1Reward)
            .op("Day2Reward", &D::Day2Reward)
            .op("Day3Reward", &D::Day3Reward)
            .op("Day4Reward", &D::Day4Reward)
            .op("Day5Reward", &D::Day5Reward)
            .op("Day6Reward", &D::Day6Reward)
            .op("Day7Reward", &D::Day7Reward)
            .op("SetCoinsValue", &D::SetCoinsValue);
    }
}
