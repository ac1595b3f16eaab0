#pragma once
// Base of every behaviour attached to a GameObject. The runtime calls the
// virtual callbacks below; see World.h for the order within one frame.
// A callback runs only while the component is enabled and its object is
// active in the hierarchy (Awake only needs the object to be active).
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an active object, and its OnEnable has run.
    bool isActiveAndEnabled() const { return live_; }
    bool started() const { return started_; }
    // Registered type name, or empty for unregistered classes.
    std::string_view typeName() const;
    const TypeInfo* typeInfo() const { return type_; }

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of these three only tell the World that this class
    // has nothing to do there, so it stops calling them: never call them
    // from an override.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contacts, delivered after the physics step that found them.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    // Renderer visibility.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    // Application.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Timed routines owned by this component. A routine runs until it ends,
    // is stopped, or this component's object is deactivated or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    RoutineHandle StartCoroutine(std::string name, Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // Delayed calls of a registered operation of this component, by name,
    // after `seconds` of scaled game time.
    void Invoke(std::string_view operation, float seconds);
    void InvokeRepeating(std::string_view operation, float seconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;
    bool IsInvoking() const;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable delivered and not yet OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    size_t worldSlot_ = 0;
    size_t callSlot_[3] = {0, 0, 0};  // places in the World's per-phase call lists
};

}  // namespace engine
