/*
 * Binds names to the members of the collider, character and body types in an engine registry, so
 * that their fields can be set by name. One call chain covers the layer: the kit function runs the
 * physics one, then those of the vehicle kit and the course builder. The codec at the top comes
 * before the registrations because a template specialization must be declared before its first
 * use.
 */
#include "physics/PhysicsTypes.h"

#include "course/CourseTypes.h"
#include "engine/Registry.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "vehicle_kit/VehicleTypes.h"

// A mesh field takes the same shapes as a MeshRenderer's mesh.
template <>
struct engine::FieldCodec<std::shared_ptr<const render::Mesh>> {
    // Goes through a temporary shape and keeps just its mesh; what the field held before is not
    // used as a default and is replaced.
    static void read(const nlohmann::json& j, std::shared_ptr<const render::Mesh>& out,
                     LoadContext& ctx) {
        render::MeshShape shape;
        FieldCodec<render::MeshShape>::read(j, shape, ctx);
        out = shape.mesh;
    }
};

namespace physics {

void registerPhysicsTypes(engine::Registry& reg) {
    // PhysicsWorld heeds mergeStatic only on a solid collider with no body above it that does not
    // follow its transform.
    reg.add<engine::Collider>("Collider")
        .field("isTrigger", &engine::Collider::isTrigger)
        .field("center", &engine::Collider::center)
        .field("mergeStatic", &engine::Collider::mergeStatic);
    reg.add<BoxCollider>("BoxCollider").inherits<engine::Collider>().field("size", &BoxCollider::size);
    reg.add<SphereCollider>("SphereCollider")
        .inherits<engine::Collider>()
        .field("radius", &SphereCollider::radius);
    reg.add<CapsuleCollider>("CapsuleCollider")
        .inherits<engine::Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    reg.add<MeshCollider>("MeshCollider")
        .inherits<engine::Collider>()
        .field("mesh", &MeshCollider::mesh)
        .field("convex", &MeshCollider::convex);
    reg.add<CharacterController>("CharacterController")
        .inherits<engine::Collider>()
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("skinWidth", &CharacterController::skinWidth);
    // PhysicsWorld raises a non-kinematic mass to at least 0.0001, so 0 does not make the body
    // static in Bullet; a kinematic one gets 0.
    reg.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("constraints", &Rigidbody::constraints)
        .field("neverSleep", &Rigidbody::neverSleep)
        .field("centerOfMass", &Rigidbody::centerOfMass);
}

void registerKitTypes(engine::Registry& reg) {
    registerPhysicsTypes(reg);
    vehicle_kit::registerVehicleTypes(reg);
    course::registerCourseTypes(reg);
}

}  // namespace physics
