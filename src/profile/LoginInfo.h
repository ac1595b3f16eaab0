#pragma once
// The rider profile of the menu scene: name, age, country (with its flag) and
// the time played, kept in the preference store; the entry dialog opens by
// itself on the first start.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace ui {
class Dropdown;
class Image;
class InputField;
class Text;
}  // namespace ui

class LoginInfo : public engine::Component {
public:
    // The countries of the drop-down, in its order; any other index is the last.
    static constexpr int kCountries = 13;
    static constexpr int kDefaultCountry = 12;
    // Where the flag pictures are looked for by default: <folder>/<code>.png.
    static constexpr const char* kFlagFolder = "/usr/share/flags/countries/16x11";
    // The picture shown for a country whose flag cannot be loaded.
    static constexpr const char* kNoFlag = "mem:flag/none";

    std::string timerFormatted;
    engine::Ref<engine::GameObject> loginDlg;
    engine::Ref<ui::Text> playerName;
    engine::Ref<ui::Text> totalTimePlayed;
    engine::Ref<ui::Text> Age;
    engine::Ref<ui::Text> countryName;
    static engine::Ref<LoginInfo> instance;
    engine::Ref<ui::Dropdown> myDropDown;
    engine::Ref<ui::Image> profileFlag;
    // One flag per country, as the file name of its picture without ".png"
    // ("au", "england", ...), in the drop-down's order.
    std::vector<std::string> flags;
    bool isApplicationPause = false;

    // The folder the flag pictures come from.
    std::string flagFolder = kFlagFolder;
    // The entry dialog's own flag and its text fields (shown with the stored
    // values when the dialog opens).
    engine::Ref<ui::Image> dialogFlag;
    engine::Ref<ui::InputField> nameField;
    engine::Ref<ui::InputField> ageField;

    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override { isApplicationPause = paused; }
    void OnApplicationFocus(bool focused) override { isApplicationPause = !focused; }

    void ShowLoginDlg();
    void showLOginDlgBtn();
    void crossBtn();
    void Name(std::string name);
    void riderAge(std::string age);
    void onCountryValueChange();
    static std::string getcountryname(int num);
    void Country(std::string namee);
    engine::Routine ShowPlayedTime(float time);

    // "HHh:MMm:SSs" of a number of seconds (whole days are not shown).
    static std::string formatPlayedTime(float seconds);
    // The sprite name of the flag of a country index (loaded on first use),
    // or kNoFlag when there is none.
    std::string flagSprite(int index);

private:
    engine::Routine dialogSoundAfter(float seconds);
    void showCountry(int index);
    void fillFields();
};
