#pragma once
// Arrow strips painted on a course: a thin strip of chevrons a few
// centimetres above the riding surface of every ramp and kicker that goes
// up, and along every speed zone ("SpeedZone..." or a zone with a
// "SpeedCheckPoint"). The strip is drawn only (no collider, no shadow), so
// the ride is the same with or without it. When the game has registered a
// "MoveBoxArrow" scroller, the strip gets one and its chevrons run forward.
#include <functional>
#include <memory>
#include <string>

#include "course/CourseData.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace course {

inline constexpr const char* kArrowDecalName = "ArrowDecal";
inline constexpr const char* kArrowScroller = "MoveBoxArrow";
inline constexpr float kArrowScrollSpeed = 1.2f;  // texture repeats per second
inline constexpr float kArrowLift = 0.03f;        // metres above the surface (its top)
inline constexpr float kArrowThickness = 0.01f;

bool wantsArrowDecal(const Piece& p);

// The strip: a slab `kArrowThickness` deep whose top is `lift` above a
// surface `width` across, `length` along +Z, rising by profile(s) * rise.
// u runs 0..1 across, v along the surface (one strip width per unit).
std::shared_ptr<render::Mesh> arrowStripMesh(float width, float length, float rise, int segments,
                                             const std::function<float(float)>& profile, float lift);

// The strip's look: lit chevrons on a dark band.
const render::Material& arrowMaterial();

// Adds the strip as a child of the piece's object; null when the piece takes none.
engine::GameObject* addArrowDecal(engine::World& world, engine::GameObject& piece, const Piece& p,
                                  const std::string& file);

}  // namespace course
