/*
 * Turns a "Type.Operation" call from scene data into a Binding and carries it out on request. The
 * reader checks the type, operation and argument against the registry, so a misspelt name is
 * reported while the data is read, not at the call. The target object and component are looked up
 * at invoke time, where a miss is logged and the call is skipped. A binding without a "/" target
 * shares a Resolved record among its copies, which lets later calls skip the search while the
 * scene's structure is unchanged.
 */
#include "engine/Binding.h"

#include <spdlog/spdlog.h>

#include "engine/World.h"

namespace engine {

void Binding::invoke() const {
    if (!World::hasCurrent()) return;
    World& w = World::current();
    GameObject* late = nullptr;
    if (!targetPath.empty()) {
        late = w.FindByPath(targetPath);
        if (!late) {
            spdlog::warn("binding {}: no object '{}' in the scene", describe(), targetPath);
            return;
        }
    }
    // Handled before the component lookup, since a GameObject binding names no component. The
    // reader gives it no Resolved record either.
    if (type == "GameObject") {
        // Built-in: show or hide an object ("GameObject.SetActive" with a bool).
        GameObject* go = late ? late : hasTarget ? target.get() : owner.get();
        if (go) go->SetActive(detail::ArgTraits<bool>::get(arg));
        return;
    }
    Component* c = nullptr;
    // The World pointer is compared as well as the version, because a version number means
    // something only within its own World. If the remembered component is gone, the full lookup
    // below runs.
    if (!late && resolved && resolved->world == &w && resolved->version == w.structureVersion()) {
        // The same lookup as last time, in an unchanged scene.
        if ((c = resolved->component.get())) {
            resolved->info->call(*c, arg);
            return;
        }
    }
    if (late) {
        c = late->GetComponentByTypeName(type);
    } else if (hasTarget) {
        // An explicit target that is gone ends the call. It does not fall back to the first
        // component in the scene, which could act on an unrelated object.
        GameObject* go = target.get();
        if (!go) {
            spdlog::warn("binding {}: its target object is gone", describe());
            return;
        }
        c = go->GetComponentByTypeName(type);
    } else {
        if (GameObject* go = owner.get()) c = go->GetComponentByTypeName(type);
        if (!c) c = w.FindComponentByTypeName(type);
    }
    if (!c) {
        spdlog::warn("binding {}: no such component in the scene", describe());
        return;
    }
    // The component may be of an unregistered class, which has no type info and so no operations.
    const OpInfo* info = c->typeInfo() ? c->typeInfo()->findOp(op) : nullptr;
    if (!info) {
        spdlog::warn("binding {}: no such operation", describe());
        return;
    }
    // Stored before the call, because the operation itself may change the scene or destroy the
    // binding's owner.
    if (!late && resolved) *resolved = {&w, w.structureVersion(), Ref<Component>(c), info};
    info->call(*c, arg);
}

void invokeAll(const BindingList& list) {
    // Copy: a call may change the list's owner (or destroy it).
    const BindingList copy = list;
    for (const Binding& b : copy) b.invoke();
}

namespace {
Arg readArg(const nlohmann::json& j, LoadContext& ctx) {
    // Whole numbers are tested before numbers in general, since is_number() is also true for them:
    // 3 becomes an int, 3.0 a float.
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    ctx.fail("an argument is a bool, number or string");
}

// Whole numbers widen but fractions do not narrow: 3 fits a Float or Bool operation, while 3.5 is
// refused for an Int one.
bool argFits(ArgKind k, const Arg& a) {
    switch (k) {
        case ArgKind::None:
            return true;  // extra arguments are ignored
        case ArgKind::Bool:
            return std::holds_alternative<bool>(a) || std::holds_alternative<int>(a);
        case ArgKind::Int:
            return std::holds_alternative<int>(a);
        case ArgKind::Float:
            return std::holds_alternative<float>(a) || std::holds_alternative<int>(a);
        case ArgKind::String:
            return std::holds_alternative<std::string>(a);
    }
    return false;
}
}  // namespace

void FieldCodec<Binding>::read(const nlohmann::json& j, Binding& out, LoadContext& ctx) {
    std::string call;
    out = {};
    out.owner = ctx.currentObject;
    if (j.is_string()) {
        call = j.get<std::string>();
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items())
            if (k != "target" && k != "call" && k != "arg") ctx.fail("unknown key '" + k + "'");
        if (!j.contains("call") || !j["call"].is_string()) ctx.fail("a binding needs \"call\"");
        call = j["call"].get<std::string>();
        if (j.contains("arg")) out.arg = readArg(j["arg"], ctx);
        if (j.contains("target") && j["target"].is_string() &&
            j["target"].get<std::string>().starts_with("/")) {
            // "/Canvas/TrackPanel" is kept as "Canvas/TrackPanel". A bare "/" would leave an empty
            // path, which invoke() takes to mean that no such target was given.
            out.targetPath = j["target"].get<std::string>().substr(1);
            if (out.targetPath.empty()) ctx.fail("a \"/\" target needs a path");
        } else if (j.contains("target") && !j["target"].is_null()) {
            // Set at once, while the reference itself is filled in by a later fix-up. The flag
            // lets invoke() tell a target that is gone from one that was not given. The Binding
            // must stay at its address until that fix-up has run.
            out.hasTarget = true;
            FieldCodec<Ref<GameObject>>::read(j["target"], out.target, ctx);
        }
    } else {
        ctx.fail("expected \"Type.Operation\" or {\"call\": ...}");
    }
    // Splits at the first dot, with text needed on both sides: in "Play." the dot is at 4 and the
    // size is 5, so it is refused.
    const size_t dot = call.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
        ctx.fail("expected \"Type.Operation\", got '" + call + "'");
    out.type = call.substr(0, dot);
    out.op = call.substr(dot + 1);
    if (out.type == "GameObject") {
        if (out.op != "SetActive" || !argFits(ArgKind::Bool, out.arg))
            ctx.fail("objects offer only SetActive(bool)");
        return;
    }
    const TypeInfo* ti = ctx.world().registry().find(out.type);
    if (!ti) ctx.fail("unknown component type '" + out.type + "'");
    const OpInfo* op = ti->findOp(out.op);
    if (!op) ctx.fail("'" + out.type + "' has no operation '" + out.op + "'");
    if (!argFits(op->arg, out.arg)) ctx.fail("wrong argument type for " + call);
    if (out.targetPath.empty()) out.resolved = std::make_shared<Binding::Resolved>();
}

}  // namespace engine
