/*
 * Handles activation, hierarchy queries and component attachment for an object in the scene.
 * Changes to the active flag or the parent go to the World, which is asked to update the object's
 * active state; attach() registers a new component there and, when the object is live, wakes and
 * then enables it.
 */
#include "engine/GameObject.h"

#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string n)
    : name(std::move(n)), world_(world), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_.updateActive(*this);
}

// The root's flag decides for the whole tree; a flag set on a child has no effect here.
bool GameObject::persistent() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().dontDestroyOnLoad_;
}

std::string GameObject::path() const {
    std::string p = name;
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        p = t->gameObject().name + "/" + p;
    return p;
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    const TypeInfo* ti = world_.registry().find(typeName);
    if (!ti || !ti->add) return nullptr;
    return ti->add(*this);
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_ && c->type_->isA(typeName)) return c.get();
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c, std::type_index type) {
    Component* raw = c.get();
    raw->owner_ = this;
    // Null for a class that was not registered; GetComponentByTypeName() then passes over the
    // component.
    raw->type_ = world_.registry().find(type);
    components_.push_back(std::move(c));
    world_.registerComponent(raw);
    if (!world_.constructing() && activeInHierarchy_ && !pendingDestroy_) {
        Ref<Component> keep(raw);
        world_.wake(*raw);
        // Waking can run code that destroys the component or switches the object off, so both are
        // checked again before enabling.
        if (keep && activeInHierarchy_ && raw->enabled_) world_.enable(*raw);
    }
}

void GameObject::onParentChanged() { world_.updateActive(*this); }

}  // namespace engine
