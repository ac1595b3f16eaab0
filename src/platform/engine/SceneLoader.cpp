/*
 * Turns parsed JSON into a tree of game objects, for whole scenes and for single templates.
 * Builder walks an object entry depth first: it creates the object or builds the named template,
 * applies the entry's keys, then recurses into the children. Object references are resolved late,
 * through a resolve function made for the scene or template at hand, by fixups that run once its
 * tree is complete. Bad data ends the build through LoadContext::fail, and whoever opened the
 * construction abandons it.
 */
#include "engine/SceneLoader.h"

#include <nlohmann/json.hpp>
#include <set>
#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "engine/FieldCodec.h"
#include "engine/LoadContext.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

namespace {

using nlohmann::json;

// Keys outside this set fail the load, so a new object key has to be added here as well as in
// applyObject. The "comment" key is accepted and ignored.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "active", "position", "rotation", "scale", "components", "children",
    "template", "persistent", "comment"};

// Objects may nest this deep, counted through template instances too.
constexpr int kMaxObjectDepth = 64;

class Builder {
public:
    Builder(World& w, LoadContext& ctx) : world_(w), ctx_(ctx) {}

    // Depth is 0 for a root and grows by one per child level, so 64 still builds and 65 fails. The
    // code after a fail call relies on it not returning, as the use of *t below shows.
    GameObject* build(const json& obj, Transform* parent, int depth = 0) {
        if (!obj.is_object()) ctx_.fail("expected an object entry");
        if (depth > kMaxObjectDepth) ctx_.fail("objects nested too deeply");
        for (auto& [k, v] : obj.items())
            if (!kObjectKeys.count(k)) {
                JsonScope s(ctx_, k);
                ctx_.fail("unknown key '" + k + "'");
            }
        GameObject* go = nullptr;
        if (obj.contains("template")) {
            JsonScope s(ctx_, "template");
            if (!obj["template"].is_string()) ctx_.fail("expected a template path");
            std::string err;
            auto t = world_.assets().load<Template>(obj["template"].get<std::string>(), err);
            if (!t) ctx_.fail(err);
            // Counts the chain of templates, not their total: a template named in a scene is 1,
            // one inside it is 2, and the 17th in a chain fails. Object depth cannot catch a
            // template whose root names itself, because a template root keeps the depth of the
            // entry that names it.
            if (++templateDepth_ > 16) ctx_.fail("templates include each other too deeply");
            go = buildTemplate(*t, parent, depth);
            // Undone so that sibling instances do not add up.
            --templateDepth_;
        } else {
            std::string name = "GameObject";
            if (obj.contains("name")) {
                JsonScope s(ctx_, "name");
                FieldCodec<std::string>::read(obj["name"], name, ctx_);
            }
            go = world_.CreateGameObject(name, parent);
        }
        // For an instance this lands on top of the template's own keys, which the inner build has
        // already applied. References in these overrides are read with the outer context, so they
        // do not start from the template's root.
        applyObject(obj, *go, depth);
        return go;
    }

    // `depth` counts on from the object that names the template, so that
    // templates inside templates cannot nest objects deeper than a scene can.
    GameObject* buildTemplate(const Template& t, Transform* parent, int depth = 0) {
        LoadContext inner(world_, t.file);
        GameObject* root = nullptr;
        // root is captured by reference and stays null until build returns, so a path resolved
        // earlier finds nothing. That is why runFixups comes after the assignment.
        inner.resolve = [&root](std::string_view path) -> GameObject* {
            if (!root) return nullptr;
            if (path.empty() || path == ".") return root;
            Transform* tr = root->transform().Find(path);
            return tr ? &tr->gameObject() : nullptr;
        };
        Builder b(world_, inner);
        // Carries the chain count over; a fresh Builder would start again at 0 and the limit would
        // not be reached.
        b.templateDepth_ = templateDepth_;
        root = b.build(t.root, parent, depth);
        inner.runFixups();
        return root;
    }

private:
    void applyObject(const json& obj, GameObject& go, int depth) {
        // Without a template the name was already used to create the object, so only an instance
        // needs renaming here.
        if (obj.contains("name") && obj.contains("template")) {
            JsonScope s(ctx_, "name");
            FieldCodec<std::string>::read(obj["name"], go.name, ctx_);
        }
        if (obj.contains("tag")) {
            JsonScope s(ctx_, "tag");
            FieldCodec<std::string>::read(obj["tag"], go.tag, ctx_);
        }
        if (obj.contains("position")) {
            JsonScope s(ctx_, "position");
            Vec3 p;
            FieldCodec<Vec3>::read(obj["position"], p, ctx_);
            go.transform().setLocalPosition(p);
        }
        if (obj.contains("rotation")) {
            JsonScope s(ctx_, "rotation");
            Vec3 e;
            FieldCodec<Vec3>::read(obj["rotation"], e, ctx_);
            go.transform().setLocalEulerAngles(e);
        }
        if (obj.contains("scale")) {
            JsonScope s(ctx_, "scale");
            Vec3 sc;
            FieldCodec<Vec3>::read(obj["scale"], sc, ctx_);
            go.transform().setLocalScale(sc);
        }
        if (obj.contains("persistent")) {
            JsonScope s(ctx_, "persistent");
            bool p = false;
            FieldCodec<bool>::read(obj["persistent"], p, ctx_);
            if (p) world_.DontDestroyOnLoad(&go);
        }
        if (obj.contains("components")) {
            JsonScope s(ctx_, "components");
            const json& comps = obj["components"];
            if (!comps.is_array()) ctx_.fail("expected an array");
            for (size_t i = 0; i < comps.size(); ++i) {
                JsonScope si(ctx_, i);
                buildComponent(comps[i], go);
            }
        }
        if (obj.contains("children")) {
            JsonScope s(ctx_, "children");
            const json& kids = obj["children"];
            if (!kids.is_array()) ctx_.fail("expected an array");
            for (size_t i = 0; i < kids.size(); ++i) {
                JsonScope si(ctx_, i);
                // Children of an instance are added beside those the template made; they are not
                // matched by name.
                build(kids[i], &go.transform(), depth + 1);
            }
        }
        // Active last, so the whole tree is built before anything can wake.
        if (obj.contains("active")) {
            JsonScope s(ctx_, "active");
            bool a = true;
            FieldCodec<bool>::read(obj["active"], a, ctx_);
            go.SetActive(a);
        }
    }

    void buildComponent(const json& c, GameObject& go) {
        if (!c.is_object()) ctx_.fail("expected a component entry");
        for (auto& [k, v] : c.items())
            if (k != "type" && k != "enabled" && k != "fields" && k != "comment") {
                JsonScope s(ctx_, k);
                ctx_.fail("unknown key '" + k + "'");
            }
        if (!c.contains("type") || !c["type"].is_string()) ctx_.fail("component without a type");
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* ti = world_.registry().find(type);
        if (!ti || !ti->add) {
            JsonScope s(ctx_, "type");
            ctx_.fail("unknown component type '" + type + "'");
        }
        // A template instance may list a component it already has: then the
        // fields override the existing one.
        Component* comp = go.GetComponentByTypeName(type);
        // The type check makes sure that the fields below, looked up in ti, are written to a
        // component of that very type.
        if (!comp || comp->typeInfo() != ti) comp = ti->add(go);
        if (c.contains("enabled")) {
            JsonScope s(ctx_, "enabled");
            bool e = true;
            FieldCodec<bool>::read(c["enabled"], e, ctx_);
            comp->setEnabled(e);
        }
        if (c.contains("fields")) {
            JsonScope s(ctx_, "fields");
            const json& f = c["fields"];
            if (!f.is_object()) ctx_.fail("expected an object of fields");
            GameObject* prev = ctx_.currentObject;
            ctx_.currentObject = &go;
            for (auto& [name, value] : f.items()) {
                JsonScope sf(ctx_, name);
                const FieldInfo* fi = ti->findField(name);
                if (!fi) ctx_.fail("'" + type + "' has no field '" + name + "'");
                fi->read(*comp, value, ctx_);
            }
            ctx_.currentObject = prev;
        }
    }

    World& world_;
    LoadContext& ctx_;
    int templateDepth_ = 0;
};

}  // namespace

void SceneLoader::buildScene(World& world, const json& scene, const std::string& file) {
    LoadContext ctx(world, file);
    if (!scene.is_object()) ctx.fail("a scene file is an object with \"objects\"");
    std::vector<GameObject*> roots;
    // For "/Canvas/Pause/Resume" the leading slash goes, head is "Canvas" and rest is
    // "Pause/Resume". Roots may share a name: if rest is not found under the first match, the next
    // one is tried.
    ctx.resolve = [&roots](std::string_view path) -> GameObject* {
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (GameObject* r : roots)
            if (r->name == head)
                if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
        return nullptr;
    };
    for (auto& [k, v] : scene.items())
        if (k != "objects" && k != "name" && k != "comment") {
            JsonScope s(ctx, k);
            ctx.fail("unknown key '" + k + "'");
        }
    if (!scene.contains("objects") || !scene["objects"].is_array())
        ctx.fail("a scene file needs an \"objects\" array");
    JsonScope s(ctx, "objects");
    Builder b(world, ctx);
    const json& objs = scene["objects"];
    for (size_t i = 0; i < objs.size(); ++i) {
        JsonScope si(ctx, i);
        roots.push_back(b.build(objs[i], nullptr));
    }
    // Runs after the last root is in roots, so an early object may refer to a later one.
    ctx.runFixups();
}

GameObject* SceneLoader::instantiate(World& world, const Template& t, Transform* parent,
                                     std::string& error, const Vec3* position,
                                     const Quat* rotation) {
    world.beginConstruction();
    GameObject* root = nullptr;
    try {
        LoadContext ctx(world, t.file);
        Builder b(world, ctx);
        root = b.buildTemplate(t, parent);
        // Set after the build, so these win over the position and rotation in the template. They
        // go through setPosition and setRotation, whereas the file's keys set local values.
        if (position) root->transform().setPosition(*position);
        if (rotation) root->transform().setRotation(*rotation);
    } catch (const LoadError& e) {
        error = e.what();
        world.abandonConstruction();
        return nullptr;
    }
    // Waking can run component code that destroys the new root. The Ref is taken before that, so
    // the result is then null rather than a dangling pointer, and error stays untouched.
    Ref<GameObject> keep(root);
    world.endConstruction();
    return keep.get();
}

}  // namespace engine
