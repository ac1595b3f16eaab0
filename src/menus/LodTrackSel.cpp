/*
 * Fills the track panel from the stored race mode and writes the player's choices back to the
 * store. After a visit to the main menu, OnEnable applies the mode's defaults through LodChecker,
 * then lays a season's track over them. The arrows go through browseTo, the plus and minus buttons
 * through storeLaps and storeOpponents, and the difficulty buttons through chooseDifficulty. The
 * chosen track has no member of its own: it is whichever picture is switched on, set by showTrack
 * and found again by currentTrack.
 */
#include "menus/LodTrackSel.h"

#include <array>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "gameplay/NumberFormat.h"
#include "menus/mainSceneHandler.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace {

prefs::PrefsStore& store() { return engine::World::current().prefs(); }

void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void say(const engine::Ref<ui::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

void click() {
    if (GameMusicSetter* m = GameMusicSetter::instance.get()) m->buttonClickYes();
}

// Every button inside a section responds to presses or ignores them.
void usable(const engine::Ref<engine::GameObject>& section, bool on) {
    if (!section) return;
    for (ui::Button* b : section->GetComponentsInChildren<ui::Button>(/*includeInactive=*/true))
        b->interactable = on;
}

// The index is the track number less one: track 5 reads entry 4, 5.3 km.
constexpr std::array<std::string_view, 6> kBrowseDistance = {
    "Track Distance: 2.4 km", "Track Distance: 3.6 km", "Track Distance: 3.4 km",
    "Track Distance: 4.2 km", "Track Distance: 5.3 km", "Track Distance: 3.6 km"};
// On a season entry the fourth track's text has two blanks before the unit.
constexpr std::array<std::string_view, 6> kSeasonDistance = {
    "Track Distance: 2.4 km", "Track Distance: 3.6 km", "Track Distance: 3.4 km",
    "Track Distance: 4.2  km", "Track Distance: 5.3 km", "Track Distance: 3.6 km"};

// Read anew at each call, so a value is filed under the mode stored at that moment.
std::string currentMode() { return store().GetString(keys::ModeSel); }

// Starting values of one mode and what the player may change there.
struct ModeDefaults {
    std::string_view mode;
    int laps, opponents;
    bool lapsSectionOn;
    // When false, both buttons keep the state they had.
    bool lapsStepsKnown;  // laps_plus on, laps_minus off
    bool diffSectionOn;   // off also clears the three marks
    // When true, OppPanel and opp_plus are switched on; when false, both stay as they were.
    // opp_minus is not set from this table.
    bool oppSectionKnown;
    bool lapsUsable, diffUsable, oppUsable;
};
// TimeAttack, for example, starts with 5 laps and 9 opponents, hides the laps section and leaves
// difficulty and opponents open to change; TestRide starts with 1 lap and 0 opponents and lets
// only the laps be changed.
constexpr std::array<ModeDefaults, 5> kModeDefaults = {{
    {keys::mode::TestRide, 1, 0, true, true, false, false, true, false, false},
    {keys::mode::TimeAttack, 5, 9, false, false, true, true, false, true, true},
    {keys::mode::QuickRace, 1, 9, true, true, true, true, true, true, true},
    {keys::mode::ChampionShip, 1, 11, true, true, true, false, true, true, false},
    {keys::mode::KnockOut, 1, 9, true, true, true, true, true, true, true},
}};

}  // namespace

void LodTrackSel::OnEnable() {
    mainSceneHandler* hub = mainSceneHandler::instance.get();
    if (!hub) spdlog::warn("track panel: no menu hub in the scene; the panel keeps its values");
    if (hub && hub->isFromMainMenu) {
        // Both writes come before LodChecker, which reads the difficulty back; the stored first
        // track matches the picture LodChecker ends on.
        store().SetString(keys::DifficultySel, keys::difficulty::Easy);
        store().SetString(keys::withMode(keys::Tracks, currentMode()), keys::track::Names[0]);
        LodChecker();
        // Cleared so that the next enabling does not reset the player's choices, until MainMenu
        // raises it again.
        hub->isFromMainMenu = false;
    }
    bool wroteDistance = false;
    const int season = store().GetInt(keys::Season, 0);
    // Has to follow LodChecker, whose last step shows track 1 and would replace the season's
    // picture.
    if (hub && hub->isfromSeason) {
        show(trackNext, false);
        show(trackPrev, false);
        // Also guards the table index below: season 4 reads entry 3, while a number outside the
        // range leaves the pictures alone and gets the first browse text.
        if (season >= 1 && season <= 6) {
            showTrack(season);
            say(distanceText, std::string(kSeasonDistance[static_cast<size_t>(season - 1)]));
            wroteDistance = true;
        }
    }
    selectName(season);
    if (!wroteDistance) say(distanceText, std::string(kBrowseDistance[0]));
}

void LodTrackSel::markDifficulty(int chosen) {
    show(easySelct, chosen == 0);
    show(mediumSelct, chosen == 1);
    show(hardSelct, chosen == 2);
}

void LodTrackSel::LodChecker() {
    const std::string d = store().GetString(keys::DifficultySel);
    if (d == keys::difficulty::Medium) {
        markDifficulty(1);
    } else if (d == keys::difficulty::Hard) {
        markDifficulty(2);
    } else {
        // An unknown value is replaced in the store too, so later readers find the same difficulty
        // the mark shows.
        if (d != keys::difficulty::Easy) {
            spdlog::info("track panel: difficulty '{}' is none of the three; using Easy", d);
            store().SetString(keys::DifficultySel, keys::difficulty::Easy);
        }
        markDifficulty(0);
    }

    const std::string m = currentMode();
    for (const ModeDefaults& md : kModeDefaults) {
        // A mode missing from the table leaves laps, opponents and the sections unchanged.
        if (md.mode != m) continue;
        laps = md.laps;
        opponents = md.opponents;
        say(lapsText, std::to_string(laps));
        say(oppText, std::to_string(opponents));
        store().SetInt(keys::withMode(keys::Laps, m), laps);
        store().SetInt(keys::withMode(keys::Opponents, m), opponents);
        show(LapsPanel, md.lapsSectionOn);
        if (md.lapsStepsKnown) {
            show(laps_plus, true);
            show(laps_minus, false);
        }
        show(diffPanel, md.diffSectionOn);
        if (!md.diffSectionOn) markDifficulty(-1);
        if (md.oppSectionKnown) {
            show(OppPanel, true);
            show(opp_plus, true);
        }
        usable(LapsPanel, md.lapsUsable);
        usable(diffPanel, md.diffUsable);
        usable(OppPanel, md.oppUsable);
        break;
    }
    showTrack(1);
}

// A number outside 1 to 6 gives an empty reference, which show() ignores.
engine::Ref<engine::GameObject> LodTrackSel::trackObject(int num) const {
    switch (num) {
        case 1: return track1;
        case 2: return track2;
        case 3: return track3;
        case 4: return track4;
        case 5: return track5;
        case 6: return track6;
        default: return {};
    }
}

int LodTrackSel::currentTrack() const {
    // activeSelf looks at the picture's own flag, so the answer holds even while the panel around
    // it is hidden.
    for (int k = 1; k <= 6; ++k)
        if (auto t = trackObject(k); t && t->activeSelf()) return k;
    return 0;
}

void LodTrackSel::showTrack(int num) {
    for (int k = 1; k <= 6; ++k) show(trackObject(k), k == num);
}

// num must be 1 to 6, as it indexes both tables unchecked at num - 1.
void LodTrackSel::browseTo(int num) {
    showTrack(num);
    say(distanceText, std::string(kBrowseDistance[static_cast<size_t>(num - 1)]));
    selectName(num);
    store().SetString(keys::withMode(keys::Tracks, currentMode()),
                      keys::track::Names[static_cast<size_t>(num - 1)]);
}

void LodTrackSel::trackNextFtn() {
    // With no picture on, k is 0 and the press only clicks; otherwise 6 wraps round to 1.
    if (const int k = currentTrack(); k > 0) browseTo(k == 6 ? 1 : k + 1);
    click();
}

void LodTrackSel::trackPrevFtn() {
    if (const int k = currentTrack(); k > 0) browseTo(k == 1 ? 6 : k - 1);
    click();
}

void LodTrackSel::selectName(int num) {
    // Entry 0 belongs to track 1; a number with no entry, such as 0, switches off all the names.
    for (size_t i = 0; i < tname.size(); ++i) show(tname[i], static_cast<int>(i) + 1 == num);
}

void LodTrackSel::storeLaps() {
    say(lapsText, numfmt::n0(laps));
    store().SetInt(keys::withMode(keys::Laps, currentMode()), laps);
    store().Save();
    click();
}

void LodTrackSel::storeOpponents() {
    say(oppText, numfmt::n0(opponents));
    store().SetInt(keys::withMode(keys::Opponents, currentMode()), opponents);
    store().Save();
    click();
}

void LodTrackSel::lapsPlus() {
    // These buttons keep laps within 1 to 10: 9 becomes 10 and hides plus, and a further call just
    // stores 10 again.
    if (laps <= 9) {
        ++laps;
        show(laps_minus, true);
        if (laps == 10) show(laps_plus, false);
    }
    storeLaps();
}

void LodTrackSel::lapsMinus() {
    if (laps > 1) {
        --laps;
        show(laps_plus, true);
        if (laps == 1) show(laps_minus, false);
    }
    storeLaps();
}

void LodTrackSel::OppPlus() {
    // The same scheme with a top of 11: 10 becomes 11 and hides plus.
    if (opponents <= 10) {
        ++opponents;
        show(opp_minus, true);
        if (opponents == 11) show(opp_plus, false);
    }
    storeOpponents();
}

void LodTrackSel::OppMinus() {
    if (opponents > 1) {
        --opponents;
        show(opp_plus, true);
        if (opponents == 1) show(opp_minus, false);
    }
    storeOpponents();
}

// chosen must be 0 to 2 here; -1, which markDifficulty accepts, would index outside names.
void LodTrackSel::chooseDifficulty(int chosen) {
    static constexpr std::array<std::string_view, 3> names = {
        keys::difficulty::Easy, keys::difficulty::Medium, keys::difficulty::Hard};
    store().SetString(keys::DifficultySel, names[static_cast<size_t>(chosen)]);
    markDifficulty(chosen);
    // The chosen button shows only its mark; the others their plain background.
    const std::array<engine::Ref<engine::GameObject>, 3> marks = {easySelct, mediumSelct, hardSelct};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* mark = marks[static_cast<size_t>(i)].get();
        engine::Transform* parent = mark ? mark->transform().parent() : nullptr;
        if (!parent) continue;
        if (auto* bg = parent->gameObject().GetComponent<ui::Image>()) bg->setEnabled(i != chosen);
    }
    click();
}

void LodTrackSel::easySel() { chooseDifficulty(0); }
void LodTrackSel::mediumSel() { chooseDifficulty(1); }
void LodTrackSel::hardSel() { chooseDifficulty(2); }

void LodTrackSel::playbtnFtn() {
    if (mainSceneHandler* hub = mainSceneHandler::instance.get())
        hub->activeGarageBike();
    else
        spdlog::warn("track panel: no menu hub in the scene; play does nothing");
    click();
}

void LodTrackSel::rewardClick(int cash) {
    if (mainSceneHandler* hub = mainSceneHandler::instance.get())
        hub->openRewardClaim(cash, "rewardcash");
    else
        spdlog::warn("track panel: no menu hub in the scene; the reward offer does nothing");
    click();
}
