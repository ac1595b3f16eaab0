#include "render/QualityLevels.h"

#include <algorithm>

namespace render {

namespace {
// name, shadows, shadow map, filtered, render scale, draw distance
//
// Measured on llvmpipe (the GamePlay scene at 1280x720): a smaller render
// scale saves about what stretching the picture back over the window costs
// there, so the levels the settings panel offers draw at full scale and save
// by their shadows (no shadow map to draw, no look-ups) and a shorter draw
// distance; the two lowest levels are for machines where pixels cost more.
constexpr std::array<QualityLevel, kQualityLevelCount> kLevels = {{
    {"Very Low", false, 256, false, 0.5f, 150.f},
    {"Low-", false, 512, false, 0.75f, 200.f},
    {"LOW", false, 512, false, 1.f, 250.f},
    {"MEDIUM", true, 512, false, 1.f, 320.f},
    {"High-", true, 768, true, 1.f, 360.f},
    {"HIGH", true, 768, true, 1.f, 400.f},
}};
}  // namespace

const std::array<QualityLevel, kQualityLevelCount>& qualityLevels() { return kLevels; }

const QualityLevel& qualityLevel(int index) {
    return kLevels[static_cast<size_t>(std::clamp(index, 0, kQualityLevelCount - 1))];
}

}  // namespace render
