#pragma once
// Where to draw an object that the physics world moves. Physics steps are a
// fixed 0.02 s while frames come at their own pace (60 a second on most
// screens), so a body's pose changes on five frames of six and stands still
// on the sixth: drawn as it is, a fast bike judders. This component keeps the
// pose from before the latest physics step and blends towards the pose after
// it by how far the clock has gone into the next step: the drawn pose runs
// one step behind the simulation and moves evenly from frame to frame.
//
// The renderer draws the object and everything below it at the blended pose;
// a follow camera aims at it. The physics pose is never touched. A jump
// further than `snapDistance` within one step (a respawn) is drawn at once.
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class World;
}

namespace render {

class InterpolatedPose : public engine::Component {
public:
    float snapDistance = 5.f;  // metres in one step

    // The pose to draw now.
    engine::Vec3 position() const;
    engine::Quat rotation() const;
    // Turns the object's current world pose into the drawn one: applied to
    // the world matrix of anything at or below the object.
    glm::mat4 drawOffset() const;
    // Draws the current pose from now on (after the object was placed).
    void snap();

    // The component on this object, added when missing.
    static InterpolatedPose& on(engine::GameObject& go);
    // The same, looked for only when `cache` holds none or another object's
    // (for a caller that asks about one object every frame).
    static InterpolatedPose& on(engine::GameObject& go, engine::Ref<InterpolatedPose>& cache);

    void Start() override { snap(); }
    void FixedUpdate() override;

private:
    // How far into the coming step the clock is, 0..1.
    float blend() const;
    engine::Vec3 fromPos_{0.f};
    engine::Quat fromRot_{1.f, 0.f, 0.f, 0.f};
    bool have_ = false;
};

// The draw offsets of every live InterpolatedPose of a World, taken once a
// frame by the renderer.
class DrawPoses {
public:
    explicit DrawPoses(engine::World& world);
    // The offset for an object: that of the nearest interpolated object at or
    // above it, identity for everything else.
    glm::mat4 offsetFor(const engine::GameObject& go) const;

private:
    std::vector<std::pair<const engine::GameObject*, glm::mat4>> offsets_;
};

}  // namespace render
