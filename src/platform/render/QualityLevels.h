#pragma once
// The project's table of graphics quality levels, numbered from 0. The level
// in force is RenderSettings::qualityLevel; the renderer reads the settings of
// that level each frame, so a change takes effect at once. Levels 2, 3 and 5
// are the ones the settings panel steps through ("LOW", "MEDIUM", "HIGH").
#include <array>
#include <string_view>

namespace render {

struct QualityLevel {
    std::string_view name;
    bool shadows = true;      // the sun casts shadows
    int shadowMapSize = 768;  // texels along one side of the shadow map
    bool shadowFilter = true; // smooth (filtered) shadow edges instead of one look-up
    float renderScale = 1.f;  // 3D scene drawn at this fraction of the window, then scaled up
    float drawDistance = 400; // metres to the far plane (and the fog's end)
    bool trilinear = true;    // blend between texture mip levels (else the nearest level only)
    float detailScale = 1.f;  // scales the distances at which scenery turns plainer (or goes)
    bool vignette = true;     // the scene's corners darken (the camera's PostProcessing vignette)
    float plainBelowPixels = 0; // round shapes smaller on screen than this (bounding radius, pixels)
                                // are drawn with half their segments (MeshShape::plainCopy)
};

inline constexpr int kQualityLevelCount = 6;

// The table; an index outside it reads as the nearest level.
const QualityLevel& qualityLevel(int index);
const std::array<QualityLevel, kQualityLevelCount>& qualityLevels();

}  // namespace render
