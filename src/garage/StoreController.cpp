/*
 * Runs the costume screen: the step buttons move the bike and rider indexes, and updateCostume
 * then dresses the preview, stores both choices and refreshes the figures. Opening the screen
 * takes the same path, so what is shown and what is stored change together.
 */
#include "garage/StoreController.h"

#include <spdlog/spdlog.h>

#include "engine/SceneManager.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "gameplay/NumberFormat.h"
#include "prefs/PrefsStore.h"

namespace {

// The texture at i, or an empty path (plain colour) when the list has no such entry.
std::string pick(const std::vector<std::string>& list, int i, const char* what) {
    // The constants that bound the indexes are separate from the list lengths, so a short list can
    // miss an entry.
    if (i >= 0 && static_cast<size_t>(i) < list.size()) return list[static_cast<size_t>(i)];
    spdlog::warn("costume store: no {} texture {} among {}", what, i, list.size());
    return {};
}

void show(const engine::Ref<ui::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}

}  // namespace

// Costume 0 shows 250 and costume 9 shows 2500. Adding 1LL widens the sum first, so even the
// largest int does not overflow.
std::string StoreController::power(int n) { return numfmt::n0((n + 1LL) * 250) + " cc"; }
std::string StoreController::braking(int n) { return numfmt::n0((n + 1LL) * 4) + " %"; }
std::string StoreController::turning(int n) { return numfmt::n0((n + 1LL) * 5) + " %"; }
std::string StoreController::fuel(int n) { return numfmt::n0((n + 1LL) * 8) + " %"; }
std::string StoreController::engineOil(int n) { return numfmt::n0((n + 1LL) * 6) + " %"; }

void StoreController::Start() {
    started_ = true;
    updateCostume();
}

void StoreController::OnEnable() {
    // An enable before Start does nothing, so the first opening does not store the choice twice.
    if (started_) updateCostume();
}

void StoreController::nextBikeTex() {
    // The two indexes step together but wrap at their own counts: from 0 and 0, five steps lead to
    // bike 0 and rider 5.
    bikeTextNo = bikeTextNo >= kBikeCostumes - 1 ? 0 : bikeTextNo + 1;
    bikerTextNo = bikerTextNo >= kBikerCostumes - 1 ? 0 : bikerTextNo + 1;
    updateCostume();
}

void StoreController::PrevBikeTex() {
    bikeTextNo = bikeTextNo <= 0 ? kBikeCostumes - 1 : bikeTextNo - 1;
    bikerTextNo = bikerTextNo <= 0 ? kBikerCostumes - 1 : bikerTextNo - 1;
    updateCostume();
}

void StoreController::updateCostume() {
    const std::string bike = pick(bikeText, bikeTextNo, "bike");
    const std::string biker = pick(bikerText, bikerTextNo, "rider");
    if (bikerRend) bikerRend->material.mainTexture = biker;
    if (bikeRend) bikeRend->material.mainTexture = bike;
    if (bikerSwatch) bikerSwatch->sprite = biker;
    if (bikeSwatch) bikeSwatch->sprite = bike;

    auto& prefs = world().prefs();
    // Stored even when a texture was missing and the preview fell back to a plain colour.
    prefs.SetInt(keys::BikerCostume, bikerTextNo);
    prefs.SetInt(keys::BikeCostume, bikeTextNo);

    // The figures follow the rider's index, not the bike's: rider 3 shows 1000 cc, 16 %, 20 %, 32
    // % and 24 %.
    const int n = bikerTextNo;
    show(textBikePower, power(n));
    show(Brakingtext, braking(n));
    show(TurningText, turning(n));
    show(FuelTanktext, fuel(n));
    show(EngineOiltext, engineOil(n));
}

void StoreController::GotoModeSel() {
    engine::SceneManager::LoadScene("Selection");
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->buttonClickYes();
}
