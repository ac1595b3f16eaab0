#pragma once
// The meshes of the props that stand around a course, at scale 1, standing on
// the origin (y up, footprint round the Y axis). A shape has one or more
// parts (trunk and crown, slab and containers), each drawn with its own
// material, and one or more variants (buildings of different sizes).
#include <memory>
#include <string_view>
#include <vector>

#include "render/Mesh.h"

namespace course {

struct PropShape {
    // parts[variant][part]
    std::vector<std::vector<std::shared_ptr<const render::Mesh>>> variants;
    // Seen from further than farDistance: a plainer mesh per part (null: the
    // part is not drawn that far away; an empty list: always the full one).
    std::vector<std::shared_ptr<const render::Mesh>> farParts;
    float farDistance = 0.f;
    float radius = 1.f;  // footprint, metres at scale 1 (the largest variant's)
    size_t parts() const { return variants.empty() ? 0 : variants.front().size(); }
};

// The shape by name (Theme.h lists the names); made once and kept. Unknown
// names give an empty shape.
const PropShape& propShape(std::string_view name);

// A street light's pole, 1 m tall (scaled to reach from the ground up), and its head.
const render::Mesh& streetLightPole();

// Crowd stands for one side of a finish: `length` along the road, tiers
// rising away from it (local +X), with a base reaching `depth` metres down
// from the lowest tier. Parts: the structure, the crowd on the tiers.
std::vector<std::shared_ptr<render::Mesh>> standMeshes(float length, float depth);

// A finish arch over a road `width` wide: posts and a banner (part 0), the
// chequered banner faces and the line on the road (part 1).
std::vector<std::shared_ptr<render::Mesh>> finishArchMeshes(float width);

}  // namespace course
