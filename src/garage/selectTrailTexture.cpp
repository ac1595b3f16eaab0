/*
 * Draws one index at Start and passes it to paint for bike, rider and helmet in turn.
 */
#include "garage/selectTrailTexture.h"

#include <spdlog/spdlog.h>

#include "engine/Random.h"

namespace {

void paint(const std::vector<engine::Ref<render::MeshRenderer>>& shared, const std::vector<std::string>& textures,
           int i, const char* what) {
    // Each list is checked by itself: index 4 with 3 helmet textures leaves the helmet as it is,
    // while longer lists still apply.
    if (i >= static_cast<int>(textures.size())) {
        spdlog::warn("trail bike: no {} texture {} among {}; left as it is", what, i, textures.size());
        return;
    }
    for (const auto& r : shared)
        if (r) r->material.mainTexture = textures[static_cast<size_t>(i)];
}

}  // namespace

void selectTrailTexture::Start() {
    chosen_ = engine::Random::Range(0, kLooks);
    paint(bikemat, bikeText, chosen_, "bike");
    paint(bikermat, bikerText, chosen_, "rider");
    paint(helmetmat, helmetText, chosen_, "helmet");
}
