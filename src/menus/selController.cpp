/*
 * Steps mode, difficulty, laps and opponents up and down, and saves each step to the preference
 * store at once. Start first writes a quick race setup; nextAfterMode then replaces the mode panel
 * with the panels the chosen mode needs, and backToMode undoes that. Lap and opponent counts go
 * under the keys of the mode stored at the time of the press, so the mode has to be chosen before
 * them. LoadGamePlay passes on nothing but the scene name.
 */
#include "menus/selController.h"

#include <array>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/NumberFormat.h"
#include "prefs/PrefsStore.h"

namespace {

prefs::PrefsStore& store() { return engine::World::current().prefs(); }

void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void say(const engine::Ref<ui::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

// The order the screen steps through the modes.
constexpr std::array<std::string_view, 5> kModes = {keys::mode::TestRide, keys::mode::TimeAttack,
                                                     keys::mode::QuickRace, keys::mode::ChampionShip,
                                                     keys::mode::KnockOut};
// The two difficulty steppers test positions 0, 1 and 2 in this list, so a change of order here
// needs one there too.
constexpr std::array<std::string_view, 3> kDifficulties = {
    keys::difficulty::Easy, keys::difficulty::Medium, keys::difficulty::Hard};

// Gives -1 for a value not in the list, which the steppers treat as no step possible.
template <size_t N>
int indexOf(const std::array<std::string_view, N>& list, std::string_view v) {
    for (size_t i = 0; i < N; ++i)
        if (list[i] == v) return static_cast<int>(i);
    return -1;
}

std::string currentMode() { return store().GetString(keys::ModeSel); }

}  // namespace

// Overwrites the stored mode, difficulty and quick race counts on each start, so an earlier choice
// of these does not survive. Counts stored for the other modes are not touched.
void selController::Start() {
    laps = 1;
    opponents = 9;
    say(lapsText, "1");
    say(oppText, "9");
    difficulty = std::string(keys::difficulty::Easy);
    mode = std::string(keys::mode::QuickRace);
    say(difficultyText, difficulty);
    say(modeText, mode);
    auto& s = store();
    s.SetString(keys::ModeSel, keys::mode::QuickRace);
    s.SetInt(keys::withMode(keys::Laps, keys::mode::QuickRace), 1);
    s.SetInt(keys::withMode(keys::Opponents, keys::mode::QuickRace), 9);
    s.SetString(keys::DifficultySel, keys::difficulty::Easy);
    s.Save();
}

void selController::setMode(const std::string& m) {
    mode = m;
    say(modeText, mode);
    store().SetString(keys::ModeSel, mode);
    store().Save();
}

void selController::modePlus() {
    const int i = indexOf(kModes, mode);
    if (i < 0 || i + 1 >= static_cast<int>(kModes.size())) return;
    if (i == 0) show(mode_minus, true);
    // Hides plus when the step lands on the last mode: from index 3, i + 1 is 4, which equals the
    // size 5 minus 1.
    if (i + 1 == static_cast<int>(kModes.size()) - 1) show(mode_plus, false);
    setMode(std::string(kModes[static_cast<size_t>(i + 1)]));
}

void selController::modeMinus() {
    const int i = indexOf(kModes, mode);
    if (i <= 0) return;
    if (i == 1) show(mode_minus, false);
    // Leaving the last mode makes a further step up possible again, so plus comes back.
    if (i == static_cast<int>(kModes.size()) - 1) show(mode_plus, true);
    setMode(std::string(kModes[static_cast<size_t>(i - 1)]));
}

void selController::setDifficulty(const std::string& d) {
    difficulty = d;
    say(difficultyText, difficulty);
    store().SetString(keys::DifficultySel, difficulty);
    store().Save();
}

// The middle step moves to an end and hides the button that would go past it. At Hard, or with an
// unknown value, the press does nothing.
void selController::difficultyPlus() {
    const int i = indexOf(kDifficulties, difficulty);
    if (i == 0) {
        show(diff_minus, true);
        setDifficulty(std::string(keys::difficulty::Medium));
    } else if (i == 1) {
        show(diff_plus, false);
        setDifficulty(std::string(keys::difficulty::Hard));
    }
}

void selController::difficultyMinus() {
    const int i = indexOf(kDifficulties, difficulty);
    if (i == 2) {
        show(diff_plus, true);
        setDifficulty(std::string(keys::difficulty::Medium));
    } else if (i == 1) {
        show(diff_minus, false);
        setDifficulty(std::string(keys::difficulty::Easy));
    }
}

void selController::storeLaps() {
    say(lapsText, numfmt::n0(laps));
    store().SetInt(keys::withMode(keys::Laps, currentMode()), laps);
    store().Save();
}

void selController::storeOpponents() {
    say(oppText, numfmt::n0(opponents));
    store().SetInt(keys::withMode(keys::Opponents, currentMode()), opponents);
    store().Save();
}

// Keeps laps between 1 and 10. At 9 a press gives 10 and hides plus; at 10 the count stays and the
// same value is stored again.
void selController::lapsPlus() {
    if (laps <= 9) {
        ++laps;
        show(laps_minus, true);
    }
    if (laps == 10) show(laps_plus, false);
    storeLaps();
}

void selController::lapsMinus() {
    if (laps > 1) {
        --laps;
        show(laps_plus, true);
    }
    if (laps == 1) show(laps_minus, false);
    storeLaps();
}

// Works like lapsPlus with a range of 1 to 11: the last step is from 10 to 11, after which plus is
// hidden.
void selController::OppPlus() {
    if (opponents <= 10) {
        ++opponents;
        show(opp_minus, true);
    }
    if (opponents == 11) show(opp_plus, false);
    storeOpponents();
}

void selController::OppMinus() {
    if (opponents > 1) {
        --opponents;
        show(opp_plus, true);
    }
    if (opponents == 1) show(opp_minus, false);
    storeOpponents();
}

void selController::nextAfterMode() {
    const std::string m = currentMode();
    if (m == keys::mode::TestRide) {
        show(LapsPanel, true);
        show(diffPanel, false);
        show(OppPanel, false);
        // The opponents panel is hidden in this mode, so the count is fixed here at 0 and replaces
        // whatever was stored.
        store().SetInt(keys::withMode(keys::Opponents, m), 0);
    } else if (m == keys::mode::TimeAttack || m == keys::mode::QuickRace ||
               m == keys::mode::KnockOut) {
        show(LapsPanel, true);
        show(diffPanel, true);
        show(OppPanel, true);
    } else if (m == keys::mode::ChampionShip) {
        show(LapsPanel, true);
        show(diffPanel, true);
        show(OppPanel, false);
        // Championship hides the opponents panel too, and its count is fixed at 11, the top of the
        // range OppPlus allows.
        store().SetInt(keys::withMode(keys::Opponents, m), 11);
    }
    show(modePanel, false);
    show(NextBtn, false);
    show(playBtn, true);
    show(BackBtn, true);
}

// Hides all three setup panels whatever the mode, since nextAfterMode opens a different set for
// different modes. The choices already stored are kept.
void selController::backToMode() {
    show(modePanel, true);
    show(NextBtn, true);
    show(LapsPanel, false);
    show(diffPanel, false);
    show(OppPanel, false);
    show(playBtn, false);
    show(BackBtn, false);
}

void selController::LoadGamePlay() { engine::SceneManager::LoadScene("GamePlay"); }
