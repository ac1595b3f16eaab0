/*
 * Keeps a tree of local positions, rotations and scales and works out world-space values from it
 * on demand. A read climbs through the parents, stores what it computes and sets a bit in kept_. A
 * change to a local value or to the parent has to be followed by moved(), which drops the stored
 * values from here down. World-space setters convert into the parent's space and store just the
 * local value. Changes of parent also raise the World's structureVersion_, and SetParent() then
 * tells the owning object.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)];
}

// A root reports 0, the same answer as a first child.
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Takes the first child with a matching name at each level and doesn't go back: if two children
// are called "a" and only the second has a "b", "a/b" gives null. Empty parts are skipped, so
// "a//b/" equals "a/b", and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Without a slash the rest must become empty explicitly: npos + 1 wraps to 0, which would
        // hand back the same path and loop forever.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->owner_.name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

// The walk starts at this transform, so it counts as its own child; SetParent() relies on that to
// refuse a transform as its own parent.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Leaves the local values as they are, so the world pose changes unless the caller restores it, as
// SetParent() can. Does nothing for a root.
void Transform::detachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    moved();
    ++owner_.world().structureVersion_;
}

void Transform::forgetBelow() {
    // Depth first without recursion (a deep hierarchy must not run out of
    // stack), on a list kept from call to call: a body that moves every
    // physics step allocates nothing for it.
    static thread_local std::vector<Transform*> todo;
    // The list is shared by the calls on this thread; the loop runs no outside code, so no second
    // call can start while it is in use.
    todo.clear();
    todo.push_back(this);
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        if (!t->kept_) continue;  // nothing kept below it either
        t->kept_ = 0;
        for (Transform* c : t->children_) todo.push_back(c);
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // Read before detaching, because these getters go through the old parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    // A former root returns early from detachFromParent(), so its kept values still have to be
    // dropped here.
    moved();
    ++owner_.world().structureVersion_;
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
        // Divides by the parent's scale with its sign put back: world 2 under parent -2 gives 2 /
        // 2 * -1 = -1. The two small constants keep a parent scale of 0 from dividing by zero or
        // turning the result into 0.
        localScale_ = ws / glm::max(glm::abs(ps), Vec3(1e-6f)) * glm::sign(ps + Vec3(1e-12f));
        moved();
    }
    owner_.onParentChanged();
}

// A point is scaled first, then rotated, then moved, and the parent's matrix is applied last.
// Asking the parent fills in any ancestor matrix that isn't kept yet.
const glm::mat4& Transform::keepMatrix() const {
    const glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(glm::mat4(1.f), localScale_);
    matrix_ = parent_ ? parent_->worldMatrix() * m : m;
    kept_ |= kMatrix;
    return matrix_;
}

const glm::mat4& Transform::worldInverse() const {
    if (!(kept_ & kInverse)) {
        inverse_ = glm::inverse(worldMatrix());
        kept_ |= kInverse;
    }
    return inverse_;
}

Quat Transform::keepRotation() const {
    rotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    kept_ |= kRotation;
    return rotation_;
}

// Multiplies axis by axis and ignores rotation, so under a rotated parent with uneven scale it is
// not the full effect of the matrix.
Vec3 Transform::keepScale() const {
    scale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
    kept_ |= kScale;
    return scale_;
}

// Needs just the parent's matrix, not this one's. Local (1,0,0) under an unrotated parent at
// (5,0,0) with scale 2 gives (7,0,0).
Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    moved();
}

void Transform::setRotation(const Quat& q) {
    // Solves parent * local = q for local; normalizing keeps rounding errors from building up over
    // repeated turns.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    moved();
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(worldMatrix() * Vec4(p, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(worldInverse() * Vec4(p, 1.f));
}

// A local offset is rotated but not scaled, so the distance moved is in world units even under a
// scaled parent.
void Transform::Translate(const Vec3& d, bool worldSpace) {
    setPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::Rotate(const Vec3& e, bool worldSpace) {
    const Quat r = quatFromEuler(e);
    // Multiplying on the left turns about the world axes, on the right about the transform's own
    // axes.
    if (worldSpace)
        setRotation(r * rotation());
    else {
        localRotation_ = glm::normalize(localRotation_ * r);
        moved();
    }
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // A target this close gives no direction to normalize, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    // quatLookAt looks down -Z; our forward is +Z.
    setRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

}  // namespace engine
