/*
 * Pairs text names with pointers to members of four components, so that the engine's registry
 * knows their fields and operations by name. One call to registerProfileTypes enters them all; the
 * local aliases only shorten the member pointers. The compiler checks the pointers but not the
 * strings: renaming a member breaks the build here, while changing a string still compiles and
 * silently changes the name the registry holds. A member added to one of these components stays
 * unregistered until it gets its own entry.
 */
#include "profile/ProfileTypes.h"

#include "engine/Registry.h"
#include "profile/DailyBaseStartReward.h"
#include "profile/LoginInfo.h"
#include "profile/PickerController.h"
#include "profile/carryPic.h"
#include "ui/Button.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

void registerProfileTypes(engine::Registry& reg) {
    // ---- rider profile ----
    {
        using L = LoginInfo;
        // The strings repeat the members' exact spelling, odd capitals included ("Age",
        // "showLOginDlgBtn"), so tidying one up would change the registered name.
        reg.add<L>("LoginInfo")
            .field("loginDlg", &L::loginDlg)
            .field("playerName", &L::playerName)
            .field("totalTimePlayed", &L::totalTimePlayed)
            .field("Age", &L::Age)
            .field("countryName", &L::countryName)
            .field("myDropDown", &L::myDropDown)
            .field("profileFlag", &L::profileFlag)
            .field("flags", &L::flags)
            .field("flagFolder", &L::flagFolder)
            .field("dialogFlag", &L::dialogFlag)
            .field("nameField", &L::nameField)
            .field("ageField", &L::ageField)
            .op("ShowLoginDlg", &L::ShowLoginDlg)
            .op("showLOginDlgBtn", &L::showLOginDlgBtn)
            .op("crossBtn", &L::crossBtn)
            .op("Name", &L::Name)
            .op("riderAge", &L::riderAge)
            .op("onCountryValueChange", &L::onCountryValueChange)
            .op("Country", &L::Country);
        using P = PickerController;
        // The picker's panel, rows and labels are registered as fields, and paging, choosing a row
        // and closing as operations.
        reg.add<P>("PickerController")
            .field("imageRenderer", &P::imageRenderer)
            .field("menuImg", &P::menuImg)
            .field("showProfImg", &P::showProfImg)
            .field("pickerPanel", &P::pickerPanel)
            .field("pickerRows", &P::pickerRows)
            .field("pickerFolder", &P::pickerFolder)
            .field("pickerPage", &P::pickerPage)
            .field("pickerEmpty", &P::pickerEmpty)
            .op("OnPressShowPicker", &P::OnPressShowPicker)
            .op("LoadImage", &P::LoadImage)
            .op("settingHere", &P::settingHere)
            .op("closePicker", &P::closePicker)
            .op("nextPage", &P::nextPage)
            .op("prevPage", &P::prevPage)
            .op("pickRow", &P::pickRow);
        // compDlgPic and failDlgPic are left out on purpose of this list's job: setProfPic fills
        // them at run time from the dialogs of the current ride.
        reg.add<carryPic>("carryPic")
            .field("profilePic", &carryPic::profilePic)
            .op("setProfPic", &carryPic::setProfPic);
    }

    // ---- daily reward ----
    {
        using D = DailyBaseStartReward;
        // Each day has its own operation, so the number in the string and in the pointer must
        // agree; a mismatched pair would still compile when both methods have the same signature.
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
