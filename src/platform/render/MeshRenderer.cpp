/*
 * Turns the JSON description of a shape into a mesh, often with a plainer copy, and shares the
 * result between equal descriptions in one world. The codec's read at the end drives it: it looks
 * the description up in ShapeMeshes, and on a miss calls buildShape at full detail, then at half
 * detail for shapes other than a box or a wedge, and stores the outcome. ShapeMeshes keeps no mesh
 * alive, so an entry can be dead at any lookup and is then built again. buildShape checks values
 * as it reads them and calls itself for the parts of a group.
 */
#include "render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/LoadContext.h"
#include "engine/World.h"

namespace {

using engine::FieldCodec;
using engine::JsonScope;
using engine::LoadContext;
using engine::Vec2;
using engine::Vec3;

// The mesh of one shape; `detail` scales its round shapes' segment counts
// (1: as written; below 1: the plainer copy).
std::shared_ptr<const render::Mesh> buildShape(const nlohmann::json& j, LoadContext& ctx, float detail) {
    // The code after each ctx.fail relies on it not returning; here the next line reads "shape" as
    // a string.
    if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string())
        ctx.fail("expected {\"shape\": ...}");
    const std::string shape = j["shape"].get<std::string>();
    // The limit applies to values that are given; a default is returned unchecked.
    auto num = [&](const char* key, float def) {
        if (!j.contains(key)) return def;
        JsonScope s(ctx, key);
        float f = def;
        FieldCodec<float>::read(j[key], f, ctx);
        if (f <= 0.f) ctx.fail("must be above 0");
        return f;
    };
    auto count = [&](const char* key, int def, int lo, int hi) {
        if (!j.contains(key)) return def;
        JsonScope s(ctx, key);
        int n = def;
        FieldCodec<int>::read(j[key], n, ctx);
        if (n < lo || n > hi) ctx.fail("must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return n;
    };
    auto vec = [&](const char* key, Vec3 def) {
        if (!j.contains(key)) return def;
        JsonScope s(ctx, key);
        Vec3 v = def;
        FieldCodec<Vec3>::read(j[key], v, ctx);
        return v;
    };
    auto positive = [&](const char* key, Vec3 def) {
        const Vec3 v = vec(key, def);
        if (v.x <= 0.f || v.y <= 0.f || v.z <= 0.f) {
            // Opens the scope again, because the one inside vec has already closed by the time the
            // entries are checked.
            JsonScope s(ctx, key);
            ctx.fail("every entry must be above 0");
        }
        return v;
    };
    auto fail = [&](const char* key, const std::string& why) {
        JsonScope s(ctx, key);
        ctx.fail(why);
    };
    // 0 stands for "not given"; it cannot come from the data, where the least allowed is 3.
    const int segments = count("segments", 0, 3, 128);
    auto fewer = [&](int n, int least) {
        // Half detail turns 16 into 8 and 5 into 3 (2.5 rounds up); `least` keeps a count from
        // falling too low to form the shape.
        return detail >= 1.f ? n : std::max(least, static_cast<int>(std::lround(static_cast<float>(n) * detail)));
    };
    // Ring counts are derived from the reduced number: a sphere of 16 segments has 16 * 3 / 4 = 12
    // rings, and at half detail 8 segments and 6 rings.
    auto seg = [&](int def) { return fewer(segments > 0 ? segments : def, 3); };
    std::shared_ptr<const render::Mesh> mesh;

    if (shape == "box")
        mesh = render::Mesh::box(vec("size", Vec3(1)));
    else if (shape == "sphere")
        mesh = render::Mesh::sphere(num("radius", 0.5f), seg(16), std::max(3, seg(16) * 3 / 4));
    else if (shape == "cylinder")
        mesh = render::Mesh::cylinder(num("radius", 0.5f), num("height", 1.f), seg(16));
    else if (shape == "wedge") {
        const Vec3 s = vec("size", Vec3(1));
        mesh = render::Mesh::wedge(s.x, s.y, s.z);
    } else if (shape == "torus") {
        const float r = num("radius", 0.5f), t = num("tube", 0.1f);
        if (t >= r) fail("tube", "must be less than radius");
        mesh = render::Mesh::torus(r, t, seg(32), fewer(count("sides", 12, 3, 64), 3));
    } else if (shape == "rim") {
        const float r = num("radius", 0.3f), hub = num("hub", 0.06f);
        if (hub >= r) fail("hub", "must be less than radius");
        // The spokes keep their number at any detail; only the segments round the rim are reduced.
        mesh = render::Mesh::rim(r, num("width", 0.08f), hub, count("spokes", 0, 0, 64), seg(32));
    } else if (shape == "capsule") {
        const float r = num("radius", 0.5f), h = num("height", 2.f);
        if (h < 2.f * r) fail("height", "must be at least twice the radius");
        mesh = render::Mesh::capsule(r, h, seg(16));
    } else if (shape == "tube") {
        const Vec3 from = vec("from", Vec3(0, -0.5f, 0)), to = vec("to", Vec3(0, 0.5f, 0));
        // Without "radius2" the tube has the same radius at both ends.
        const float r0 = num("radius", 0.05f), r1 = num("radius2", r0);
        // Two ends in the same place would give the tube no direction.
        if (glm::length(to - from) < 1e-5f) fail("to", "must differ from 'from'");
        mesh = render::Mesh::tube(from, to, r0, r1, seg(16));
    } else if (shape == "ellipsoid") {
        mesh = render::Mesh::ellipsoid(positive("radii", Vec3(0.5f)), seg(20), std::max(3, seg(20) * 2 / 3));
    } else if (shape == "roundedBox") {
        const Vec3 size = positive("size", Vec3(1));
        float r = 0.1f;
        if (j.contains("radius")) {
            JsonScope s(ctx, "radius");
            FieldCodec<float>::read(j["radius"], r, ctx);
            if (r < 0.f) ctx.fail("must be 0 or more");
            // The small margin lets a radius of exactly half the side pass despite rounding.
            if (r > 0.5f * std::min({size.x, size.y, size.z}) + 1e-6f) ctx.fail("must be at most half the smallest side");
        } else {
            // A radius that was not given shrinks to fit instead of failing: a box 0.1 thick gets
            // 0.05.
            r = std::min(r, 0.5f * std::min({size.x, size.y, size.z}));
        }
        mesh = render::Mesh::roundedBox(size, r, fewer(count("steps", 4, 1, 16), 1));
    } else if (shape == "lathe") {
        if (!j.contains("profile")) ctx.fail("a lathe needs a \"profile\" of [radius, y] points");
        JsonScope s(ctx, "profile");
        const nlohmann::json& p = j["profile"];
        if (!p.is_array() || p.size() < 2) ctx.fail("expected at least two [radius, y] points");
        if (p.size() > 256) ctx.fail("at most 256 points");
        std::vector<Vec2> pts;
        for (size_t i = 0; i < p.size(); ++i) {
            JsonScope e(ctx, i);
            Vec2 v(0.f);
            FieldCodec<Vec2>::read(p[i], v, ctx);
            if (v.x < 0.f) ctx.fail("radius must be 0 or more");
            pts.push_back(v);
        }
        mesh = render::Mesh::lathe(pts, seg(24));
    } else if (shape == "group") {
        if (!j.contains("parts")) ctx.fail("a group needs \"parts\": a list of shapes");
        JsonScope s(ctx, "parts");
        const nlohmann::json& parts = j["parts"];
        if (!parts.is_array() || parts.empty()) ctx.fail("expected a list of shapes");
        auto merged = std::make_shared<render::Mesh>();
        for (size_t i = 0; i < parts.size(); ++i) {
            JsonScope e(ctx, i);
            // Each part has already applied its own "center" and "rotation", so it is appended as
            // it is. Parts may be groups themselves, and each reads its own "segments".
            merged->append(*buildShape(parts[i], ctx, detail));
        }
        mesh = merged;
    } else {
        fail("shape", "unknown shape '" + shape + "'");
    }
    // Any shape may be moved ("center") and turned ("rotation", Euler degrees)
    // inside its object, so one object can carry an off-centre piece or a
    // group of pieces.
    if (j.contains("center") || j.contains("rotation")) {
        const Vec3 c = vec("center", Vec3(0)), r = vec("rotation", Vec3(0));
        auto moved = std::make_shared<render::Mesh>();
        // Turns about the shape's own origin first and then moves it; the other order would swing
        // the centre round as well. For a group this applies to the merged whole.
        moved->append(*mesh, glm::translate(glm::mat4(1.f), c) * glm::mat4_cast(engine::quatFromEuler(r)));
        mesh = moved;
    }
    return mesh;
}

// The meshes of the shapes read so far in this world, by their data: the
// same shape read again while the first is still drawn (the ghost that rides
// with the ridden bike's look, a piece placed by several objects) is built
// once and shared. Only held weakly: a mesh goes when the last renderer
// drawing it does.
class ShapeMeshes : public engine::WorldSystem {
public:
    explicit ShapeMeshes(engine::World&) {}

    bool find(const std::string& key, render::MeshShape& out) const {
        const auto it = built_.find(key);
        if (it == built_.end()) return false;
        auto mesh = it->second.mesh.lock();
        auto plain = it->second.plain.lock();
        // hasPlain tells a shape that never had a plainer copy from one whose copy is gone. The
        // second counts as a miss, and `out` is left untouched.
        if (!mesh || (it->second.hasPlain && !plain)) return false;
        out.mesh = std::move(mesh);
        out.setPlainCopy(std::move(plain));
        return true;
    }
    void keep(std::string key, const render::MeshShape& shape) {
        // Now and then the entries whose meshes are all gone are let go.
        if (built_.size() >= sweepAt_) {
            std::erase_if(built_, [](const auto& e) { return e.second.mesh.expired(); });
            // The limit grows with what is left, so sweeps stay rare: 100 live entries put the
            // next one at 200.
            sweepAt_ = std::max<size_t>(64, built_.size() * 2);
        }
        const auto plain = shape.plainCopy();
        // Overwrites, because a dead entry under the same key may still be there when the shape is
        // built again.
        built_.insert_or_assign(std::move(key), Entry{shape.mesh, plain, plain != nullptr});
    }

private:
    struct Entry {
        std::weak_ptr<const render::Mesh> mesh, plain;
        bool hasPlain;
    };
    std::unordered_map<std::string, Entry> built_;
    size_t sweepAt_ = 64;
};

}  // namespace

void engine::FieldCodec<render::MeshShape>::read(const nlohmann::json& j, render::MeshShape& out,
                                                 LoadContext& ctx) {
    ShapeMeshes& known = ctx.world().system<ShapeMeshes>();
    // The text of the data is the key. Objects are dumped with their keys sorted, so the order in
    // the source does not matter, but a default written out makes a different key from one left
    // out.
    std::string key = j.dump();
    // Needs no checks of its own: an entry is stored only after its data was built without a
    // failure.
    if (known.find(key, out)) return;
    // Comes first because it also checks the data; the lookup of "shape" below counts on a string
    // being there.
    out.mesh = buildShape(j, ctx, 1.f);
    // Round shapes also get a copy with half the segments; a box or a wedge
    // has none to halve.
    const std::string& shape = j["shape"].get_ref<const std::string&>();
    if (shape == "box" || shape == "wedge") {
        out.setPlainCopy(nullptr);
    } else {
        auto plain = buildShape(j, ctx, 0.5f);
        // A copy that saves nothing is dropped: a group of two boxes has 72 indices at either
        // detail, and a shape already at 3 segments cannot go lower.
        out.setPlainCopy(plain->indices.size() < out.mesh->indices.size() ? std::move(plain) : nullptr);
    }
    known.keep(std::move(key), out);
}
