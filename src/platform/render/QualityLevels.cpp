#include "render/QualityLevels.h"

#include <algorithm>

namespace render {

namespace {
// name, shadows, shadow map, filtered, render scale, draw distance
constexpr std::array<QualityLevel, kQualityLevelCount> kLevels = {{
    {"Very Low", false, 256, false, 0.5f, 150.f},
    {"Low-", false, 512, false, 0.6f, 200.f},
    {"LOW", false, 512, false, 0.75f, 250.f},
    {"MEDIUM", true, 512, false, 0.85f, 320.f},
    {"High-", true, 768, true, 1.f, 360.f},
    {"HIGH", true, 768, true, 1.f, 400.f},
}};
}  // namespace

const std::array<QualityLevel, kQualityLevelCount>& qualityLevels() { return kLevels; }

const QualityLevel& qualityLevel(int index) {
    return kLevels[static_cast<size_t>(std::clamp(index, 0, kQualityLevelCount - 1))];
}

}  // namespace render
