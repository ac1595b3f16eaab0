#pragma once
// Position, rotation and scale of a GameObject, and its place in the
// hierarchy (parent and ordered children).
//
// The world-space values (matrix, its inverse, rotation, scale) are kept
// once worked out, until this transform or one above it moves: a change
// marks the transform and everything below it. They are worked out exactly
// as without keeping them (the parent's value, then this one's on top), so
// kept and fresh values are the same to the bit.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    int GetSiblingIndex() const;
    Transform* root();
    // Child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    // Local space.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        moved();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        moved();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) {
        localRotation_ = quatFromEuler(e);
        moved();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        moved();
    }

    // World space.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const { return (kept_ & kRotation) ? rotation_ : keepRotation(); }
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    Vec3 lossyScale() const { return (kept_ & kScale) ? scale_ : keepScale(); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    glm::mat4 localToWorldMatrix() const { return worldMatrix(); }
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

private:
    friend class GameObject;
    friend class World;
    void detachFromParent();

    // Which world-space values are kept. Working one out works out the
    // parent's first (the inverse: this matrix, so the parent's matrix), so
    // below a transform with nothing kept nothing is kept either, and
    // forgetting stops there.
    enum : uint8_t { kMatrix = 1, kInverse = 2, kRotation = 4, kScale = 8 };
    void moved() {
        if (kept_) forgetBelow();
    }
    void forgetBelow();
    const glm::mat4& worldMatrix() const { return (kept_ & kMatrix) ? matrix_ : keepMatrix(); }
    const glm::mat4& worldInverse() const;
    const glm::mat4& keepMatrix() const;
    Quat keepRotation() const;
    Vec3 keepScale() const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};

    mutable uint8_t kept_ = 0;
    mutable glm::mat4 matrix_{1.f};
    mutable glm::mat4 inverse_{1.f};
    mutable Quat rotation_{1.f, 0.f, 0.f, 0.f};
    mutable Vec3 scale_{1.f};
};

}  // namespace engine
