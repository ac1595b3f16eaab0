#pragma once
// The rider coming off the bike. On a crash the riding rider is hidden and a
// rag-doll takes its place: one rigid body per part (torso, head, upper and
// lower arms and legs), each wearing copies of that part's pictures (the
// costume included) and a capsule fitted to its shape, thrown with the
// bike's velocity at the point where the part was. Each part is held to its
// parent at the joint (the part's origin) by an impulse link solved every
// physics step, so the doll stays in one piece but flops. The parts collide
// with the course but not with each other or the bike, and carry no tag, so
// no checkpoint, finish or zone takes them for the player. Restore() clears
// the doll and puts the rider back in the riding pose.
//
// The crash comes from the run (a fall into the catch volume) or from the
// bike itself: when it hits something while upside down (it lands on its
// back), or lies upside down off its wheels for `upsideDownTime` seconds,
// the rider comes off and `crashedBySelf` tells the run.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace physics {
class Rigidbody;
}

namespace vehicle_kit {

class VehicleController;

class RiderCrash : public engine::Component {
public:
    engine::Ref<engine::GameObject> rider;                // the riding rider, hidden while the doll is out
    std::vector<engine::Ref<engine::GameObject>> parts;   // the doll's bodies
    std::vector<int> joinedTo;                            // each part's parent part (index), -1 for none
    float riderMass = 75.f;        // kg, shared by volume
    float upsideDownTime = 0.6f;   // s
    float upsideDownSpeed = 20.f;  // km/h: a bike faster than this is still sliding, not lying
    float toss = 1.2f;             // m/s upwards on top of the bike's velocity
    float throwForward = 2.f;      // m/s along the bike's heading (over the bars)
    float jointStiffness = 0.25f;  // share of a joint's gap closed per physics step
    int jointIterations = 6;

    // Set by the run: called when the rider comes off by itself.
    static inline std::function<void()> crashedBySelf;

    void Crash();
    void Restore();
    bool crashed() const { return crashed_ || pending_; }
    // The doll's part objects (empty while riding; a part the course removed reads null).
    std::vector<engine::GameObject*> ragdoll() const;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    struct Part {
        engine::Ref<engine::GameObject> object;
        engine::Ref<physics::Rigidbody> body;
        float mass = 1.f, inertia = 1.f;  // kg, and a scalar moment of inertia (kg·m²)
    };
    struct Link {
        int a = 0, b = 0;                       // parent, child
        engine::Vec3 atA{0.f}, atB{0.f};        // the joint in each part's own space
    };
    void build();
    void crashBySelf(const char* why);
    engine::Vec3 clear(const engine::Vec3& at, float radius) const;
    void solveLinks(float dt);
    engine::Ref<VehicleController> vehicle_;
    engine::Ref<physics::Rigidbody> bike_;
    std::vector<Part> doll_;
    std::vector<Link> links_;
    bool pending_ = false, crashed_ = false;
    float upsideDown_ = 0.f;
};

}  // namespace vehicle_kit
