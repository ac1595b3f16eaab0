/*
 * Forwards a component's requests to the World and its Scheduler, which hold the lists and timers;
 * the component itself keeps little more than flags. Each call reaches them through the owning
 * object, so a component must be attached before these methods are used.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

// The view points into the TypeInfo's own name, so it is valid as long as that record is.
std::string_view Component::typeName() const {
    return type_ ? std::string_view(type_->name) : std::string_view{};
}

void Component::Update() { world().optOut(*this, World::kUpdate); }
void Component::FixedUpdate() { world().optOut(*this, World::kFixedUpdate); }
void Component::LateUpdate() { world().optOut(*this, World::kLateUpdate); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    World& w = world();
    // Before Awake, on an inactive object, during construction or after destruction, just the flag
    // changes and the World is not told.
    if (!owner_->activeInHierarchy() || !awoken_ || w.constructing() || destroyed_) return;
    if (on)
        w.enable(*this);
    else
        w.disable(*this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return world().scheduler().start(*this, {}, std::move(routine));
}
RoutineHandle Component::StartCoroutine(std::string name, Routine routine) {
    return world().scheduler().start(*this, std::move(name), std::move(routine));
}
void Component::StopCoroutine(RoutineHandle h) { world().scheduler().stop(h); }
void Component::StopCoroutine(std::string_view name) { world().scheduler().stop(*this, name); }
void Component::StopAllCoroutines() { world().scheduler().stopAll(*this); }

void Component::Invoke(std::string_view op, float seconds) {
    // The -1 stands where InvokeRepeating passes its rate.
    world().scheduler().invoke(*this, op, seconds, -1.f);
}
void Component::InvokeRepeating(std::string_view op, float seconds, float rate) {
    world().scheduler().invoke(*this, op, seconds, rate);
}
void Component::CancelInvoke() { world().scheduler().cancelInvoke(*this, {}); }
void Component::CancelInvoke(std::string_view op) {
    // An empty name is what the overload without a name passes on for its wider request, so an
    // empty string given here must not reach the scheduler.
    if (!op.empty()) world().scheduler().cancelInvoke(*this, op);
}
bool Component::IsInvoking(std::string_view op) const {
    return !op.empty() && owner_->world().scheduler().isInvoking(*this, op);
}
bool Component::IsInvoking() const { return owner_->world().scheduler().isInvoking(*this, {}); }

}  // namespace engine
