/*
 * Maps component types, by name and by C++ type, to tables of callbacks that create them, read
 * their fields and invoke their operations. Registry::add() creates the TypeInfo and returns a
 * TypeBuilder, whose chained calls fill in its tables. The callbacks take a plain Component and
 * cast it back to the registered class, so code that looks up a TypeInfo needs no knowledge of
 * that class. A base class has to be registered before a derived class inherits from it.
 */
#pragma once
// The registry of component types: each class registers its type name, the
// fields that scene files set, and the operations that buttons, animation
// events and delayed calls invoke by name.
//
//   reg.add<fadeInOut>("fadeInOut")
//       .field("FadeImage", &fadeInOut::FadeImage)
//       .op("FadeIn", &fadeInOut::FadeIn);
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace engine {

class GameObject;
class LoadContext;

// The argument a binding passes to an operation.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };

struct OpInfo {
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

struct FieldInfo {
    // Reads one JSON value into the member of the given component; the component must be of the
    // class the field was registered for, or derived from it.
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
};

struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    // Stays empty for a class without a default constructor, so callers check it before calling.
    std::function<Component*(GameObject&)> add;
    const TypeInfo* base = nullptr;  // registered base class, if any
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, FieldInfo, std::less<>> fields;
    std::map<std::string, OpInfo, std::less<>> ops;

    // Follows only the links that inherits() set, so a C++ base that was not declared that way
    // does not match.
    bool isA(std::string_view n) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t->name == n) return true;
        return false;
    }
    const OpInfo* findOp(std::string_view op) const {
        auto it = ops.find(op);
        return it == ops.end() ? nullptr : &it->second;
    }
    const FieldInfo* findField(std::string_view f) const {
        auto it = fields.find(f);
        return it == fields.end() ? nullptr : &it->second;
    }
};

namespace detail {
// Turns the Arg a binding holds into the parameter type of the operation. Where the kinds differ,
// a few conversions are made; with no conversion, the result is false, 0 or an empty string.
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<void> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const Arg& a) {
        if (auto* b = std::get_if<bool>(&a)) return *b;
        // A whole number counts as true unless it is 0.
        if (auto* i = std::get_if<int>(&a)) return *i != 0;
        return false;
    }
};
template <>
struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const Arg& a) {
        if (auto* i = std::get_if<int>(&a)) return *i;
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
        if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
        return 0;
    }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const Arg& a) {
        if (auto* f = std::get_if<float>(&a)) return *f;
        // Whole numbers are accepted too, so a binding may hold 3 where 3.0 is meant; a bool is
        // not converted and gives 0.
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        return 0.f;
    }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string get(const Arg& a) {
        // Numbers and bools are not turned into text.
        if (auto* s = std::get_if<std::string>(&a)) return *s;
        return {};
    }
};
}  // namespace detail

class Registry;

template <class T>
class TypeBuilder {
public:
    TypeBuilder(Registry& reg, TypeInfo& info) : reg_(reg), info_(info) {}

    template <class F>
    TypeBuilder& field(std::string name, F T::*member) {
        // Assignment replaces an entry of the same name, so a class can redefine a field it took
        // over through inherits().
        info_.fields[std::move(name)] = FieldInfo{
            [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                // The cast is unchecked; it relies on the caller having found this entry through
                // the component's own TypeInfo.
                FieldCodec<F>::read(j, static_cast<T&>(c).*member, ctx);
            }};
        return *this;
    }

    // Operations with no argument or one bool, int, float or string argument.
    // Return values are ignored.
    template <class R>
    TypeBuilder& op(std::string name, R (T::*fn)()) {
        info_.ops[std::move(name)] =
            OpInfo{ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }};
        return *this;
    }
    template <class R, class A>
    TypeBuilder& op(std::string name, R (T::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        // Plain is the parameter without const and reference, so a method taking const
        // std::string& uses the std::string traits. The converted value lives until the call
        // returns, so the method must not keep a reference to it.
        info_.ops[std::move(name)] = OpInfo{
            detail::ArgTraits<Plain>::kind, [fn](Component& c, const Arg& a) {
                (static_cast<T&>(c).*fn)(detail::ArgTraits<Plain>::get(a));
            }};
        return *this;
    }
    // Copies the fields and operations of an already registered base class.
    template <class Base>
    TypeBuilder& inherits();

private:
    Registry& reg_;
    TypeInfo& info_;
};

class Registry {
public:
    template <class T>
    TypeBuilder<T> add(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = typeid(T);
        // Types that need constructor arguments can still be registered for their fields and
        // operations, but not created by name.
        if constexpr (std::is_default_constructible_v<T>)
            info->add = [](GameObject& go) -> Component* { return addTo<T>(go); };
        // The TypeInfo sits on the heap, so this reference and the pointer in byType_ stay valid
        // when info moves into byName_.
        TypeInfo& ref = *info;
        byType_[typeid(T)] = &ref;
        byName_[std::move(name)] = std::move(info);
        return TypeBuilder<T>(*this, ref);
    }

    const TypeInfo* find(std::string_view name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second.get();
    }
    // Matches the exact class only; a derived class that was not registered gives null, even if
    // its base was.
    const TypeInfo* find(std::type_index t) const {
        auto it = byType_.find(t);
        return it == byType_.end() ? nullptr : it->second;
    }
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    size_t size() const { return byName_.size(); }

private:
    template <class T>
    static Component* addTo(GameObject& go);

    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    // Points into the entries that byName_ owns.
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::inherits() {
    static_assert(std::is_base_of_v<Base, T>);
    // With Base not registered yet, nothing is copied and no base link is set.
    if (const TypeInfo* b = reg_.template find<Base>()) {
        info_.base = b;
        // emplace() leaves existing names alone, so the class's own entries win over the base's
        // even when they were added first. The copied callbacks cast to Base, which also holds for
        // a T.
        for (auto& [k, v] : b->fields) info_.fields.emplace(k, v);
        for (auto& [k, v] : b->ops) info_.ops.emplace(k, v);
    }
    return *this;
}

}  // namespace engine

#include "engine/GameObject.h"

// Defined after the include above because AddComponent() needs the full GameObject, which is only
// declared at the top.
template <class T>
engine::Component* engine::Registry::addTo(GameObject& go) {
    return go.AddComponent<T>();
}
