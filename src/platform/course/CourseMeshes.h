#pragma once
// Meshes of the course's riding surfaces, in the piece's own space: every
// road piece starts at the origin on its riding surface and runs along +Z.
#include <functional>
#include <memory>
#include <string>

#include "render/Mesh.h"

namespace course {

// A curved ramp's height profile at s in 0..1 (0 at the start, 1 at the top):
// "concave" (steepening, the default), "convex" (flattening) or "smooth".
float rampProfile(const std::string& name, float s);

// A slab whose top follows height(s) * rise for s in 0..1 over `length`,
// `thickness` deep: straight ramps (linear), curved ramps, descents (rise < 0).
std::shared_ptr<render::Mesh> slabMesh(float width, float length, float rise, float thickness,
                                       int segments, const std::function<float(float)>& profile);

// A curved road turning by `angleDeg` (positive: to the right) around a
// centre `radius` to the side, its surface tilted by up to `bankDeg` towards
// the centre of the turn (flat at both ends, full bank half-way).
std::shared_ptr<render::Mesh> bankedTurnMesh(float width, float radius, float angleDeg,
                                             float bankDeg, float thickness, int segments);

// Texture coordinates at the scale of the road: on faces turned up, u runs
// across (-0.5 .. 0.5 over a road `width` wide and centred on x = 0) and v
// along (one width per unit); side faces by their length and height.
void roadUvs(render::Mesh& mesh, float width);

// Where a banked turn ends, and its heading there (yaw, degrees), in its own space.
engine::Vec3 bankedTurnExit(float radius, float angleDeg);

}  // namespace course
