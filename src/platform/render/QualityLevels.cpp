#include "render/QualityLevels.h"

#include <algorithm>

namespace render {

namespace {
// name, shadows, shadow map, filtered, render scale, draw distance, trilinear, detail scale, vignette,
// plain below (pixels)
//
// Measured on llvmpipe (the GamePlay scene at 1280x720): the pixels' shading
// runs on its threads, the triangles' (vertex work and set-up) on the
// drawing thread, where the bike's 11,000 go once per camera (fewer where its
// parts are drawn plain) and its plain copy once more into the shadow map.
// The levels the settings panel offers draw at full
// scale (a smaller render scale saves about what stretching the picture back
// over the window costs there); they save by their shadows (no shadow map to
// draw, no look-ups), one mip level per texture look-up instead of two, the
// draw distance, plainer props sooner and, below MEDIUM, no vignette (it is
// worked into every pixel the scene draws). Every level draws round shapes
// that are small on screen with half their segments, the lower levels up to
// bigger sizes (the bike and its rider are most of a frame's triangles, and
// llvmpipe sets each triangle up on the drawing thread). The two lowest
// levels are for machines where pixels cost more.
constexpr std::array<QualityLevel, kQualityLevelCount> kLevels = {{
    {"Very Low", false, 256, false, 0.5f, 150.f, false, 0.5f, false, 120.f},
    {"Low-", false, 512, false, 0.75f, 200.f, false, 0.6f, false, 120.f},
    {"LOW", false, 512, false, 1.f, 250.f, false, 0.6f, false, 90.f},
    {"MEDIUM", true, 512, false, 1.f, 320.f, true, 0.8f, true, 60.f},
    {"High-", true, 768, true, 1.f, 360.f, true, 1.f, true, 50.f},
    {"HIGH", true, 768, true, 1.f, 400.f, true, 1.f, true, 40.f},
}};
}  // namespace

const std::array<QualityLevel, kQualityLevelCount>& qualityLevels() { return kLevels; }

const QualityLevel& qualityLevel(int index) {
    return kLevels[static_cast<size_t>(std::clamp(index, 0, kQualityLevelCount - 1))];
}

}  // namespace render
