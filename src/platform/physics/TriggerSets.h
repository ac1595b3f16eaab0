#pragma once
// The trigger sets of a physics world: the static triggers (see Collider.h)
// of each 128 m square of the ground as the children of one compound shape,
// placed in world space, on one Bullet object; for each child the collider it
// is. A leaving trigger's child is replaced by the last one. Joining and
// leaving mark a set; update brings the marked sets' Bullet objects up to date
// at the world's next sync.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionWorld;
class btCompoundShape;

namespace engine {
class Collider;
}

namespace physics {

class TriggerSets {
public:
    TriggerSets();
    ~TriggerSets();

    // False when the trigger does not fit a set (it keeps its own object).
    bool join(engine::Collider& c);
    void leave(engine::Collider& c);
    // Returns how many sets got a new Bullet object.
    size_t update(btCollisionWorld& world);

    // The collider of a child of a set's object, or null.
    static engine::Collider* at(const btCollisionObject& set, int child);
    size_t triggers() const;

private:
    struct Set;
    std::map<int64_t, std::unique_ptr<Set>> sets_;  // by ground cell
    bool dirty_ = false;
};

}  // namespace physics
