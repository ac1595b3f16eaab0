/*
 * Builds the strip of chevrons for one course piece and hangs it on that piece's object.
 * addArrowDecal turns away unsuitable pieces through wantsArrowDecal, picks width, length and
 * height profile by kind, and has arrowStripMesh shape the slab. The child object then gets a
 * renderer with the one shared material and, if the registry knows the scroller, that component
 * too.
 */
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
    // The is_object test has to come first, as json's value() throws on anything that is not an
    // object.
    if (p.kind != PieceKind::Zone) return false;
    if (p.name.starts_with("SpeedZone")) return true;
    for (const auto& c : p.components)
        if (c.is_object() && c.value("type", "") == "SpeedCheckPoint") return true;
    return false;
}

// A strip about a third of the road wide, within 2 .. 4 m.
float stripWidth(float road) { return std::clamp(road * 0.35f, 2.f, 4.f); }

}  // namespace

// Ramps that are level or go down (height 0 or less) get no strip. A zone's height is not looked
// at.
bool wantsArrowDecal(const Piece& p) {
    switch (p.kind) {
        case PieceKind::Ramp:
        case PieceKind::CurvedRamp:
        case PieceKind::Kicker: return p.height > 0.f && p.length > 0.f && p.width > 0.f;
        case PieceKind::Zone: return isSpeedZone(p) && p.size.x > 0.f && p.size.z > 0.f;
        default: return false;
    }
}

// `width` must be above 0, since both texture coordinates are divided by it.
std::shared_ptr<render::Mesh> arrowStripMesh(float width, float length, float rise, int segments,
                                             const std::function<float(float)>& profile, float lift) {
    // A closed slab rather than a bare sheet: the renderer tells a closed
    // mesh's outside from its winding and may leave out faces of an open one.
    const int n = std::max(1, segments);
    auto m = slabMesh(width, length, rise, kArrowThickness, n, profile);
    // Metres along the surface at each station.
    std::vector<float> along(static_cast<size_t>(n) + 1, 0.f);
    // Summing sloped lengths keeps chevrons from stretching on steep parts: one straight segment 4
    // m long rising 3 m counts as 5 m, so a 2 m wide strip ends at v = 2.5, not 2.
    for (int i = 1; i <= n; ++i) {
        const float s0 = static_cast<float>(i - 1) / static_cast<float>(n), s1 = static_cast<float>(i) / static_cast<float>(n);
        along[static_cast<size_t>(i)] = along[static_cast<size_t>(i - 1)] +
                                        std::hypot((profile(s1) - profile(s0)) * rise, (s1 - s0) * length);
    }
    for (size_t i = 0; i < m->positions.size(); ++i) {
        Vec3& p = m->positions[i];
        const float s = length > 0.f ? p.z / length : 0.f;
        // Stations are evenly spaced in z, so z gives back the station's number; rounding absorbs
        // float error such as 2.9999.
        const size_t k = static_cast<size_t>(std::clamp(std::lround(s * static_cast<float>(n)), 0L, static_cast<long>(n)));
        m->uvs[i] = Vec2(p.x / width + 0.5f, along[k] / width);
        // The slab hangs below its profile, so with a lift of 0.03 its underside still clears the
        // surface by 0.02.
        p.y += lift;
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
        // The mesh starts at z = 0, so a 12 m zone needs it moved back to run from -6 to 6.
        at = Vec3(0.f, 0.f, -p.size.z * 0.5f);
    } else if (p.kind == PieceKind::CurvedRamp) {
        const std::string prof = p.profile;
        mesh = arrowStripMesh(stripWidth(p.width), p.length, p.height, p.segments,
                              [prof](float s) { return rampProfile(prof, s); }, kArrowLift);
    } else {
        // A linear profile needs no stations between its ends, hence one segment.
        mesh = arrowStripMesh(stripWidth(p.width), p.length, p.height, 1, [](float s) { return s; },
                              kArrowLift);
    }
    engine::GameObject* decal = world.CreateGameObject(kArrowDecalName, &piece.transform());
    decal->transform().setLocalPosition(at);
    auto* r = decal->AddComponent<render::MeshRenderer>();
    r->mesh.mesh = std::move(mesh);
    r->material = arrowMaterial();
    // If the type, the component or its "speed" field is not found, the strip is still returned,
    // just without the scroll speed set.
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
