/*
 * Fills the menu's profile texts, drop-down and dialog fields from the preference store and writes
 * the player's edits straight back to it. Start shows the time played and the country at once; the
 * name and age follow a second later in ShowLoginDlg, which also stores their defaults. Edits
 * store first and then show what the store returns, so text and store agree. A country index runs
 * through showCountry to both flags and the caption, with a blank flag standing in when no picture
 * can be had.
 */
#include "profile/LoginInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "profile/PictureFile.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Text.h"

engine::Ref<LoginInfo> LoginInfo::instance;

namespace {

// The position is the stored country index, so this order must match the drop-down and the flags
// list: 0 is Australia, 12 is USA.
constexpr std::array<const char*, LoginInfo::kCountries> kCountryNames = {
    "Australia", "Brazil", "China",  "England",  "France", "Germany", "India",
    "Italy",     "Japan",  "Pakistan", "Russia", "Spain",  "USA"};

// Both defaults are stored as ordinary values, and fillFields compares against them to leave a
// field empty. Changing either text would make values already stored look like the player's own.
constexpr const char* kGuest = "Guest";
constexpr const char* kNoAge = "N/A";

prefs::PrefsStore& store() { return engine::World::current().prefs(); }

void click() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->buttonClickYes();
}

void setText(const engine::Ref<ui::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

// The stored time played; a value that is not a time (negative, not a
// number, beyond any play time) counts as none.
float storedPlayedTime() {
    const float t = store().GetFloat(keys::TotalTimePlayed, 0.f);
    // isfinite is needed because NaN fails both comparisons. The upper bound also keeps the
    // milliseconds of formatPlayedTime, at most about 1e15, well inside a long long.
    if (!std::isfinite(t) || t < 0.f || t > 1e12f) {
        spdlog::warn("profile: stored time played {} is not a time; counting from 0", t);
        return 0.f;
    }
    return t;
}

// A flag file name is one plain word: it never leaves the flag folder.
bool plainName(const std::string& s) {
    // Dots and slashes are outside the accepted set, so "au" passes while "../au" and "au.png" do
    // not; flagSprite adds the extension itself.
    if (s.empty() || s.size() > 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// A neutral grey card with a darker edge, the size of a flag.
std::shared_ptr<engine::PixelImage> noFlagPicture() {
    auto img = std::make_shared<engine::PixelImage>();
    img->width = 16;
    img->height = 11;
    img->smooth = false;
    img->rgba.resize(16 * 11 * 4);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 10;
            const unsigned char v = edge ? 120 : 170;
            unsigned char* p = img->rgba.data() + (y * 16 + x) * 4;
            p[0] = p[1] = v;
            // Blue is 10 above the other channels, giving 130 on the edge and 180 inside, both
            // within a byte.
            p[2] = static_cast<unsigned char>(v + 10);
            p[3] = 255;
        }
    return img;
}

}  // namespace

void LoginInfo::Start() {
    instance = this;
    // The call is made by name, so this text must change together with the method's name.
    Invoke("ShowLoginDlg", 1.f);
    isApplicationPause = false;

    timerFormatted = formatPlayedTime(storedPlayedTime());
    setText(totalTimePlayed, timerFormatted);

    int country = store().GetInt(keys::CountryName, kDefaultCountry);
    if (ui::Dropdown* d = myDropDown.get()) {
        d->setValue(country);
        // The index is read back from the control, so what gets stored and shown is what the
        // drop-down really holds after setValue.
        country = d->value;
    }
    store().SetInt(keys::CountryName, country);
    showCountry(country);

    StartCoroutine(ShowPlayedTime(1.f));
}

void LoginInfo::OnDestroy() {
    // Clears the shared reference only while it still points here; another instance that has since
    // started keeps its own.
    if (instance == this) instance.reset();
}

void LoginInfo::ShowLoginDlg() {
    if (store().GetString(keys::Login) != "done") {
        if (loginDlg) loginDlg->SetActive(true);
        // The mark is set as soon as the dialog has been offered, not when the player fills it in,
        // so closing it untouched still counts.
        store().SetString(keys::Login, "done");
    }
    const std::string name = store().GetString(keys::PlayerName);
    if (!name.empty()) {
        setText(playerName, name);
    } else {
        setText(playerName, kGuest);
        store().SetString(keys::PlayerName, kGuest);
    }
    // Read back after the default has been stored, so the temporary name is "Guest" rather than
    // empty on a first start.
    store().SetString(keys::TempPlayerName, store().GetString(keys::PlayerName));
    const std::string age = store().GetString(keys::PlayerAge);
    if (!age.empty()) {
        setText(Age, age);
    } else {
        setText(Age, kNoAge);
        store().SetString(keys::PlayerAge, kNoAge);
    }
    fillFields();
    click();
}

void LoginInfo::showLOginDlgBtn() {
    fillFields();
    if (loginDlg) loginDlg->SetActive(true);
    if (GameMusicSetter::instance.get()) {
        click();
        StartCoroutine(dialogSoundAfter(0.3f));
    }
}

engine::Routine LoginInfo::dialogSoundAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    // The instance is looked up again after the wait, because the object seen before it may be
    // gone by now.
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->dlgSoundPlay();
}

void LoginInfo::crossBtn() {
    if (loginDlg) loginDlg->SetActive(false);
    click();
}

void LoginInfo::Name(std::string name) {
    // Clearing the name brings the default back, so an empty name is never stored here.
    store().SetString(keys::PlayerName, name.empty() ? kGuest : name);
    store().SetString(keys::TempPlayerName, store().GetString(keys::PlayerName));
    setText(playerName, store().GetString(keys::PlayerName));
}

void LoginInfo::riderAge(std::string age) {
    store().SetString(keys::PlayerAge, age.empty() ? kNoAge : age);
    setText(Age, store().GetString(keys::PlayerAge));
}

void LoginInfo::onCountryValueChange() {
    // Without a drop-down the choice falls back to the default country, index 12.
    const int value = myDropDown ? myDropDown->value : kDefaultCountry;
    store().SetInt(keys::CountryName, value);
    showCountry(value);
    click();
}

std::string LoginInfo::getcountryname(int num) {
    // Index 12 and everything outside the range share the second branch, so 12, 13 and -1 all give
    // "USA".
    return num >= 0 && num < kCountries - 1 ? kCountryNames[static_cast<size_t>(num)] : kCountryNames.back();
}

void LoginInfo::Country(std::string) {}

engine::Routine LoginInfo::ShowPlayedTime(float time) {
    co_await engine::WaitForSeconds{time};
    store().SetFloat(keys::TotalTimePlayed, storedPlayedTime() + 1.f);
}

std::string LoginInfo::formatPlayedTime(float seconds) {
    // Rounds to whole milliseconds first, then cuts down to seconds. 3725.4 s becomes 3725400 ms
    // and "01h:02m:05s"; 90000 s is 25 hours and shows "01h:00m:00s".
    const long long ms = std::llround(static_cast<double>(std::max(seconds, 0.f)) * 1000.0);
    const long long h = ms / 3'600'000 % 24, m = ms / 60'000 % 60, s = ms / 1000 % 60;
    return fmt::format("{:02}h:{:02}m:{:02}s", h, m, s);
}

std::string LoginInfo::flagSprite(int index) {
    engine::Assets& assets = world().assets();
    // The blank flag is registered before any check, since each failing path below returns its
    // name.
    if (!assets.image(kNoFlag)) assets.putImage(kNoFlag, noFlagPicture());
    if (index < 0 || index >= static_cast<int>(flags.size())) {
        spdlog::warn("profile: no flag is set for country {} ({} flags); showing the blank one", index, flags.size());
        return kNoFlag;
    }
    const std::string& code = flags[static_cast<size_t>(index)];
    if (!plainName(code)) {
        spdlog::warn("profile: flag name '{}' of country {} is not a plain file name; showing the blank one", code,
                     index);
        return kNoFlag;
    }
    const std::string name = "mem:flag/" + code;
    // Only a loaded flag is kept under its name. A failed one is tried again at the next call.
    if (assets.image(name)) return name;
    const std::filesystem::path file = std::filesystem::path(flagFolder) / (code + ".png");
    picture::Limits small;
    small.maxFileBytes = 1u << 20;
    small.maxPixels = 512 * 512;
    // Zero turns scaling off in shrink, so the flag keeps its own size.
    small.maxSide = 0;
    small.smooth = false;  // a 16 x 11 flag drawn large keeps its hard edges
    std::string err;
    auto img = picture::load(file, err, small);
    if (!img) {
        spdlog::warn("profile: flag of {}: {}; showing the blank one", getcountryname(index), err);
        return kNoFlag;
    }
    assets.putImage(name, std::move(img));
    return name;
}

// For an index out of range the two parts differ: -1 shows the blank flag beside the last
// country's name.
void LoginInfo::showCountry(int index) {
    const std::string sprite = flagSprite(index);
    if (profileFlag) profileFlag->sprite = sprite;
    if (dialogFlag) dialogFlag->sprite = sprite;
    setText(countryName, getcountryname(index));
}

void LoginInfo::fillFields() {
    // The defaults stay as the fields' hints, so confirming an untouched field keeps them.
    const std::string name = store().GetString(keys::PlayerName);
    const std::string age = store().GetString(keys::PlayerAge);
    // A field being typed in is left alone, so refreshing the dialog does not wipe the player's
    // input.
    if (ui::InputField* f = nameField.get(); f && !f->isFocused()) f->setText(name == kGuest ? "" : name);
    if (ui::InputField* f = ageField.get(); f && !f->isFocused()) f->setText(age == kNoAge ? "" : age);
}
