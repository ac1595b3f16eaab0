#pragma once
// A named object in the scene: transform, tag, active flag and components.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class World;
struct TypeInfo;

namespace detail {
// Whether a component is a T, by its class: worked out with dynamic_cast
// once per class (and thread), then looked up. A failed dynamic_cast walks
// the component's whole class tree comparing type names, and GetComponent
// on an object with many components fails on most of them.
template <class T>
bool isA(const Component& c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return true;  // every component is one
    } else {
        thread_local std::unordered_map<const std::type_info*, bool> known;
        const std::type_info* cls = &typeid(c);
        auto it = known.find(cls);
        if (it == known.end()) it = known.emplace(cls, dynamic_cast<const T*>(&c) != nullptr).first;
        return it->second;
    }
}
}  // namespace detail

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    World& world() const { return world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // True once Destroy() was called on it (or an ancestor); it goes at the end of the frame.
    bool pendingDestroy() const { return pendingDestroy_; }
    bool persistent() const;
    // Slash-separated names from the root, for logs and the test harness.
    std::string path() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c), typeid(T));
        return raw;
    }
    // Adds a component by its registered type name; null when unknown.
    Component* AddComponentByName(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_ && detail::isA<T>(*c)) return dynamic_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_ && detail::isA<T>(*c)) out.push_back(dynamic_cast<T*>(c.get()));
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (t->gameObject().activeInHierarchy() || t == &transform_)
                if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* c = GetComponent<T>()) return c;
        for (Transform* ch : transform_.children())
            if (auto* c = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    Component* GetComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* c : GetComponents<T>()) out.push_back(c);
        for (Transform* ch : transform_.children())
            ch->gameObject().collectInChildren<T>(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> c, std::type_index type);
    void onParentChanged();

    World& world_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool dontDestroyOnLoad_ = false;
    bool destroyed_ = false;
    size_t worldSlot_ = 0;
};

}  // namespace engine
