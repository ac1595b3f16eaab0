#include "course/CourseDecals.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "course/CourseMeshes.h"
#include "engine/GameObject.h"
#include "engine/LoadContext.h"
#include "engine/World.h"
#include "render/MeshRenderer.h"

namespace course {

using engine::Vec2;
using engine::Vec3;

namespace {

bool isSpeedZone(const Piece& p) {
    if (p.kind != PieceKind::Zone) return false;
    if (p.name.starts_with("SpeedZone")) return true;
    for (const auto& c : p.components)
        if (c.is_object() && c.value("type", "") == "SpeedCheckPoint") return true;
    return false;
}

// A strip about a third of the road wide, within 2 .. 4 m.
float stripWidth(float road) { return std::clamp(road * 0.35f, 2.f, 4.f); }

}  // namespace

bool wantsArrowDecal(const Piece& p) {
    switch (p.kind) {
        case PieceKind::Ramp:
        case PieceKind::CurvedRamp:
        case PieceKind::Kicker: return p.height > 0.f && p.length > 0.f && p.width > 0.f;
        case PieceKind::Zone: return isSpeedZone(p) && p.size.x > 0.f && p.size.z > 0.f;
        default: return false;
    }
}

std::shared_ptr<render::Mesh> arrowStripMesh(float width, float length, float rise, int segments,
                                             const std::function<float(float)>& profile, float lift) {
    auto m = std::make_shared<render::Mesh>();
    const int n = std::max(1, segments);
    const float half = width * 0.5f;
    float along = 0.f;  // metres along the surface
    Vec3 prev(0.f);
    for (int i = 0; i <= n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        const Vec3 c(0.f, profile(s) * rise + lift, s * length);
        if (i > 0) along += glm::length(c - prev);
        prev = c;
        // Normal of the surface here: across is +X, so up is along x (dir).
        const float ds = 1.f / static_cast<float>(n);
        const float s0 = std::max(0.f, s - ds * 0.5f), s1 = std::min(1.f, s + ds * 0.5f);
        const Vec3 dir = glm::normalize(Vec3(0.f, (profile(s1) - profile(s0)) * rise, (s1 - s0) * length));
        const Vec3 up = glm::normalize(glm::cross(dir, Vec3(1.f, 0.f, 0.f)));
        const float v = along / width;
        m->positions.push_back(c + Vec3(-half, 0.f, 0.f));
        m->positions.push_back(c + Vec3(half, 0.f, 0.f));
        m->normals.push_back(up);
        m->normals.push_back(up);
        m->uvs.push_back(Vec2(0.f, v));
        m->uvs.push_back(Vec2(1.f, v));
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
        const uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        // Counter-clockwise seen from above.
        for (uint32_t k : {l0, l1, r1, l0, r1, r0}) m->indices.push_back(k);
    }
    return m;
}

const render::Material& arrowMaterial() {
    static const render::Material mat = [] {
        render::Material m;
        m.mainTexture = "textures/chevrons.png";
        m.mainTextureScale = Vec2(1.f, 1.5f);
        m.SetFloat("_Emission", 0.45f);
        return m;
    }();
    return mat;
}

engine::GameObject* addArrowDecal(engine::World& world, engine::GameObject& piece, const Piece& p,
                                  const std::string& file) {
    if (!wantsArrowDecal(p)) return nullptr;
    std::shared_ptr<render::Mesh> mesh;
    Vec3 at(0.f);
    if (p.kind == PieceKind::Zone) {
        // A zone stands centred on its position; the strip runs its length.
        mesh = arrowStripMesh(stripWidth(p.size.x - 2.f), p.size.z, 0.f, 1, [](float) { return 0.f; },
                              kArrowLift);
        at = Vec3(0.f, 0.f, -p.size.z * 0.5f);
    } else if (p.kind == PieceKind::CurvedRamp) {
        const std::string prof = p.profile;
        mesh = arrowStripMesh(stripWidth(p.width), p.length, p.height, p.segments,
                              [prof](float s) { return rampProfile(prof, s); }, kArrowLift);
    } else {
        mesh = arrowStripMesh(stripWidth(p.width), p.length, p.height, 1, [](float s) { return s; },
                              kArrowLift);
    }
    engine::GameObject* decal = world.CreateGameObject(kArrowDecalName, &piece.transform());
    decal->transform().setLocalPosition(at);
    auto* r = decal->AddComponent<render::MeshRenderer>();
    r->mesh.mesh = std::move(mesh);
    r->material = arrowMaterial();
    r->castShadows = false;
    // The scroller is the game's: added by name, with its speed set as a scene would.
    if (const engine::TypeInfo* t = world.registry().find(kArrowScroller))
        if (engine::Component* c = decal->AddComponentByName(kArrowScroller))
            if (const engine::FieldInfo* f = t->findField("speed")) {
                engine::LoadContext ctx(world, file);
                f->read(*c, nlohmann::json(kArrowScrollSpeed), ctx);
            }
    return decal;
}

}  // namespace course
