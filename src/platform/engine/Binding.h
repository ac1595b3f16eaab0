#pragma once
// A call set up in scene data: a button's click, press or release, or an
// animation event. In JSON either "Type.Operation" (the component of that
// type on the same object, else the first one in the scene) or
// {"target": "Path/To/Object", "call": "Type.Operation", "arg": 3}.
// A target path that begins with "/" names an object of the scene by its path
// from a root and is looked up when the call is made, so a template can call
// into the scene it is placed in ("/Canvas/TrackPanel").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/FieldCodec.h"
#include "engine/Registry.h"

namespace engine {

struct Binding {
    Ref<GameObject> owner;   // object that holds the binding
    Ref<GameObject> target;  // explicit target, if any
    bool hasTarget = false;
    std::string targetPath;  // "/..." targets: looked up at each call
    std::string type;
    std::string op;
    Arg arg;

    // Calls the operation; logs and does nothing when the target is gone.
    void invoke() const;
    std::string describe() const { return type + "." + op; }

    // The component and operation a call without a "/" target reached, kept
    // while the World's structure version stays the same (then the lookup
    // would find the same one). Shared by the copies of a binding read from
    // data, since lists are copied before they are called.
    struct Resolved {
        const World* world = nullptr;
        uint64_t version = 0;
        Ref<Component> component;
        const OpInfo* info = nullptr;
    };
    std::shared_ptr<Resolved> resolved;
};

using BindingList = std::vector<Binding>;
void invokeAll(const BindingList& list);

template <>
struct FieldCodec<Binding> {
    static void read(const nlohmann::json& j, Binding& out, LoadContext& ctx);
};

}  // namespace engine
