/*
 * Reads the two stored costume numbers once at Start and puts the matching texture on three
 * renderers each for rider and bike. Numbers outside a list are replaced by 0, and unset renderers
 * are skipped.
 */
#include "garage/playerCostume.h"

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"

namespace {

// A stored index outside its list wears the first costume.
int inList(int i, size_t size, const char* what) {
    if (i >= 0 && static_cast<size_t>(i) < size) return i;
    spdlog::error("costume: stored {} costume {} is not one of the {}; wearing costume 0", what, i, size);
    return 0;
}

void dress(const engine::Ref<render::MeshRenderer>& r, const std::string& texture) {
    if (r) r->material.mainTexture = texture;
}

}  // namespace

void playerCostume::Start() {
    auto& prefs = world().prefs();
    bikerTextNo = prefs.GetInt(keys::BikerCostume, 0);
    bikeTextNo = prefs.GetInt(keys::BikeCostume, 0);
    // An empty list is skipped before inList, whose fallback of 0 would index past its end. The
    // number then stays as stored.
    if (!bikerText.empty()) {
        bikerTextNo = inList(bikerTextNo, bikerText.size(), "rider");
        const std::string& t = bikerText[static_cast<size_t>(bikerTextNo)];
        dress(bikerRend, t);
        dress(ragDollBikerRend, t);
        dress(bikerCopyRend, t);
    }
    if (!bikeText.empty()) {
        bikeTextNo = inList(bikeTextNo, bikeText.size(), "bike");
        const std::string& t = bikeText[static_cast<size_t>(bikeTextNo)];
        dress(bikeRend, t);
        dress(ragDollBikeRend, t);
        dress(bikeCopyRend, t);
    }
}
