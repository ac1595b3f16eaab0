/*
 * Applies a loaded Theme to a course's root object and to the scene around it. Awake and direct
 * callers both end in dress(), which works once: it loads the theme, sets materials, sun and
 * render settings, finds the road, has the scenery planned from it, and then builds ground, props
 * and finish. With course data, the road and the finish come from the pieces; without it, they are
 * read from the meshes and names below the root. Positions are worked out in the root's space, and
 * what is built hangs under a "Scenery" child. OnDestroy gives back the fog and ambient values
 * that dress() saved.
 */
#include "course/ThemeDresser.h"

#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "course/CourseProps.h"
#include "course/CourseScenery.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "physics/Collider.h"
#include "render/InstancedMeshes.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"

namespace course {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// The theme's material role of a piece kind.
const char* role(PieceKind k) {
    switch (k) {
        case PieceKind::Platform: return "road";
        case PieceKind::Ramp:
        case PieceKind::CurvedRamp:
        case PieceKind::BankedTurn: return "ramp";
        case PieceKind::Kicker: return "kicker";
        case PieceKind::Rail: return "rail";
        case PieceKind::Wall: return "wall";
        case PieceKind::Anchor: return "anchor";
        default: return "";
    }
}

// The choice goes from the particular to the general: a material written into the piece stays,
// then comes the theme's entry under the piece's material name, then the entry for the role of its
// kind. If none is found the renderer keeps what it had.
void dressPieces(GameObject& root, const CourseData& data, const Theme& theme) {
    for (engine::Transform* t : root.transform().children()) {
        GameObject& go = t->gameObject();
        auto* info = go.GetComponent<CoursePiece>();
        auto* r = go.GetComponent<render::MeshRenderer>();
        // The index ties a child to its entry in data.pieces. Children without a CoursePiece or a
        // renderer, or with an index outside the list, are passed over.
        if (!info || !r || info->index < 0 || static_cast<size_t>(info->index) >= data.pieces.size()) continue;
        const Piece& p = data.pieces[static_cast<size_t>(info->index)];
        if (p.materialInline) continue;  // the piece's own
        // A material name the theme does not know is no error: the search gives end(), and the
        // next line falls back to the role.
        auto it = p.materialName.empty() ? theme.materials.end() : theme.materials.find(p.materialName);
        if (it == theme.materials.end()) it = theme.materials.find(role(p.kind));
        if (it != theme.materials.end()) r->material = it->second;
    }
}

// A course template's pieces by their names: roads and pads, ramps, barriers.
void dressTemplatePieces(GameObject& root, const Theme& theme) {
    const std::pair<const char*, const char*> byName[] = {
        {"Road", "road"}, {"FinishPad", "road"}, {"Ramp", "ramp"}, {"Barrier", "rail"}};
    for (engine::Transform* t : root.transform().children()) {
        auto* r = t->gameObject().GetComponent<render::MeshRenderer>();
        if (!r) continue;
        // Names match by their beginning, so "Road" and "RoadLeft" both count as roads. The first
        // matching entry ends the search, even when the theme has no material for that role.
        for (auto [prefix, role] : byName)
            if (t->gameObject().name.starts_with(prefix)) {
                if (auto it = theme.materials.find(role); it != theme.materials.end()) {
                    // Template shapes carry uv in metres from a corner: one
                    // tile per road width, centred across a road.
                    r->material = it->second;
                    // The width taken for ramps, barriers and pads, and for a road whose mesh is
                    // absent or empty.
                    float width = 12.f;
                    if (r->mesh.mesh && !r->mesh.mesh->positions.empty() && std::string_view(prefix) == "Road") {
                        float lo = 1e30f, hi = -1e30f;
                        for (const Vec3& p : r->mesh.mesh->positions) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
                        // A road mesh reaching from x = -5 to x = 5 gives 10, so its texture scale
                        // is multiplied by a tenth. The lower limit of 1 keeps the division finite
                        // for a mesh with no extent in x.
                        width = std::max(hi - lo, 1.f);
                    }
                    r->material.mainTextureScale *= 1.f / width;
                    r->material.mainTextureOffset.x += 0.5f;
                }
                break;
            }
    }
}

// The road of a course template, from its meshes: each renderer's box seen
// from above, along its longer side.
std::vector<RoadSegment> segmentsFromMeshes(GameObject& root, float& lowest) {
    std::vector<RoadSegment> out;
    // Bounds are taken in the root's space, so moving or turning the whole course changes neither
    // the segments nor the scenery planned from them.
    const glm::mat4 toRoot = glm::inverse(root.transform().localToWorldMatrix());
    for (auto* r : root.GetComponentsInChildren<render::MeshRenderer>(true)) {
        if (!r->mesh.mesh || r->mesh.mesh->positions.empty()) continue;
        const glm::mat4 m = toRoot * r->transform().localToWorldMatrix();
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& p : r->mesh.mesh->positions) {
            const Vec3 w(m * Vec4(p, 1.f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        lowest = std::min(lowest, lo.y);
        const Vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
        // A box 40 long in x and 12 wide in z has e.x = 20 and e.z = 6: the segment runs along x,
        // starts and stops 6 short of the box's ends, and has a half width of 6. A square box
        // gives two equal end points. The height is the top of the box all along, even for a
        // sloping mesh.
        if (e.x > e.z)
            out.push_back({Vec3(lo.x + e.z, hi.y, c.z), Vec3(hi.x - e.z, hi.y, c.z), e.z});
        else
            out.push_back({Vec3(c.x, hi.y, lo.z + e.x), Vec3(c.x, hi.y, hi.z - e.x), e.x});
    }
    return out;
}

glm::mat4 placeAt(const Vec3& p, float yawDeg, const Vec3& scale) {
    // The factors act from right to left: scale first, then the turn about the vertical axis, then
    // the move. In another order the scale or the turn would also shift the position.
    return glm::scale(glm::rotate(glm::translate(glm::mat4(1.f), p), glm::radians(yawDeg), Vec3(0, 1, 0)), scale);
}

// A flat square at height y over [lo, hi] (x, z), uv in tiles.
std::shared_ptr<render::Mesh> groundMesh(Vec2 lo, Vec2 hi, float y, float tile) {
    auto m = std::make_shared<render::Mesh>();
    const Vec3 c[4] = {{lo.x, y, lo.y}, {lo.x, y, hi.y}, {hi.x, y, hi.y}, {hi.x, y, lo.y}};
    for (const Vec3& p : c) {
        m->positions.push_back(p);
        m->normals.push_back(Vec3(0, 1, 0));
        // The texture coordinates come from the position, not from the corner's number: with a
        // tile of 8, x = 16 gives u = 2. The pattern therefore keeps its size however large the
        // square is.
        m->uvs.push_back(Vec2(p.x, p.z) / tile);
    }
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace

const std::vector<render::Material>& ThemeDresser::skies() const {
    // The method returns a reference, so the empty list has to outlive the call.
    static const std::vector<render::Material> none;
    return loaded ? loaded->skies : none;
}

void ThemeDresser::Awake() {
    // A course already dressed by a direct call of dress() is left alone when it wakes.
    if (dressed_ || theme.empty()) return;
    // A built course dresses itself from its data (BuildCourse); here a template.
    if (auto* c = gameObject().GetComponent<Course>(); c && c->data) {
        dress(c->data.get());
        return;
    }
    dress(nullptr);
}

void ThemeDresser::OnDestroy() {
    // Without saved values the members hold nothing from the scene, so writing them back would
    // overwrite its real settings. The world may also be gone already, and then there is nothing
    // to restore into.
    if (!savedSettings_ || !engine::World::hasCurrent()) return;
    auto& s = world().system<render::RenderSettings>();
    s.fogColor = fogColor_;
    s.fogDistance = fogDistance_;
    s.ambientSky = ambientSky_;
    s.ambientGround = ambientGround_;
}

bool ThemeDresser::dress(const CourseData* data) {
    if (dressed_) return true;
    const auto started = std::chrono::steady_clock::now();
    const std::string where = data ? data->file : gameObject().name;
    const std::string path = themePath(theme);
    if (path.empty()) {
        error = "'" + theme + "' is not a theme name";
    } else {
        std::string err;
        loaded = world().assets().load<Theme>(path, err);
        if (!loaded) error = err;
    }
    if (!loaded) {
        // Nothing in the scene has been touched up to here, and dressed_ is still false, so a
        // later call can try again, for example with another theme name.
        spdlog::error("course {}: theme '{}' not applied, the course keeps its plain look: {}", where, theme, error);
        return false;
    }
    error.clear();
    // Set before the work starts. From now on another call returns true at once and does not build
    // a second set of scenery.
    dressed_ = true;
    const Theme& th = *loaded;
    GameObject& root = gameObject();

    // Materials, sun, fog and sky.
    if (data)
        dressPieces(root, *data, th);
    else
        dressTemplatePieces(root, th);
    render::Light* sun = nullptr;
    // Takes the first light found, but gives it up for an active one if it is not active itself. A
    // scene without lights gets a new one under the root.
    for (auto* l : world().FindObjectsOfType<render::Light>(true))
        if (!sun || (l->isActiveAndEnabled() && !sun->isActiveAndEnabled())) sun = l;
    if (!sun) sun = world().CreateGameObject("Sun", &root.transform())->AddComponent<render::Light>();
    sun->color = th.sunColor;
    sun->intensity = th.sunIntensity;
    sun->ambient = th.ambient;
    sun->transform().setEulerAngles(th.sunRotation);
    auto& settings = world().system<render::RenderSettings>();
    if (!savedSettings_) {
        savedSettings_ = true;
        fogColor_ = settings.fogColor;
        fogDistance_ = settings.fogDistance;
        ambientSky_ = settings.ambientSky;
        ambientGround_ = settings.ambientGround;
    }
    settings.fogColor = th.fogColor;
    settings.fogDistance = th.fogDistance;
    settings.ambientSky = th.ambientSky;
    settings.ambientGround = th.ambientGround;
    if (!th.skies.empty()) {
        // The sky material is replaced as a whole, so the rotation the scene had set is read first
        // and written into the new material.
        const float turn = settings.skybox.GetFloat("_Rotation");
        settings.skybox = th.skies.front();
        settings.skybox.SetFloat("_Rotation", turn);
    }

    // Where the road runs, and how low the bike can fall.
    float lowest = 1e30f;
    std::vector<RoadSegment> road;
    if (data) {
        road = roadSegments(*data);
        // Catch and zone pieces are volumes, not something to ride on, so they do not count here.
        // The others count from 1 m below their position.
        for (const Piece& p : data->pieces)
            if (p.kind != PieceKind::Catch && p.kind != PieceKind::Zone) lowest = std::min(lowest, p.position.y - 1.f);
    } else {
        road = segmentsFromMeshes(root, lowest);
    }
    // Without a road there is nothing to plan scenery around. The course still counts as dressed:
    // materials, sun, fog and sky are in place, and propCount() stays 0.
    if (road.empty()) return true;
    // With the lowest piece at y = 0, lowest is -1 and this starts at -19. A catch piece or catch
    // box found below can only push it further down.
    float catchBottom = lowest - 18.f;  // where the builder puts its catch volume
    if (data) {
        for (const Piece& p : data->pieces)
            if (p.kind == PieceKind::Catch) catchBottom = std::min(catchBottom, p.position.y);
    } else if (engine::Transform* c = root.transform().Find("CatchVolume")) {
        if (auto* box = c->gameObject().GetComponent<physics::BoxCollider>()) {
            const glm::mat4 toRoot = glm::inverse(root.transform().localToWorldMatrix());
            const Vec3 at(toRoot * Vec4(c->position(), 1.f));
            catchBottom = std::min(catchBottom, at.y + box->center.y - box->size.y * 0.5f);
        }
    }
    SceneryPlan plan = planScenery(th, road, catchBottom, data ? data->name : root.name);

    GameObject* sc = world().CreateGameObject("Scenery", &root.transform());
    scenery = sc;
    if (th.hasGround) {
        constexpr float kMargin = 700.f;  // past the longest draw distance from any point of the road
        auto* g = sc->AddComponent<render::MeshRenderer>();
        g->mesh.mesh = groundMesh(Vec2(plan.min.x, plan.min.z) - Vec2(kMargin), Vec2(plan.max.x, plan.max.z) + Vec2(kMargin),
                                  plan.groundY, th.groundTile);
        // This is the renderer's own copy, so the shadow setting added below does not alter the
        // theme. A value the theme gives itself is kept.
        g->material = th.ground;
        g->castShadows = false;
        // Far below the road, where the sun's shadow box seldom reaches.
        if (!g->material.floats.count("_ReceiveShadows")) g->material.SetFloat("_ReceiveShadows", 0.f);
    }

    // The finish, whose stands take the place of the lights beside the road there.
    const GameObject* finish = nullptr;
    if (data) {
        for (const Piece& p : data->pieces)
            if (p.kind == PieceKind::Finish) {
                // Relies on the root's children standing in piece order, so that the piece's index
                // is also its child number.
                engine::Transform* t = root.transform().GetChild(static_cast<int>(p.index));
                finish = t ? &t->gameObject() : nullptr;
                break;
            }
    } else {
        // The loop does not stop at a match, so with several the last one is used.
        for (engine::Transform* t : root.transform().children())
            if (t->gameObject().name.starts_with("Finish") && t->gameObject().GetComponent<physics::BoxCollider>())
                finish = &t->gameObject();
    }
    const glm::mat4 toRoot = glm::inverse(root.transform().localToWorldMatrix());
    const Vec3 finishAt = finish ? Vec3(toRoot * Vec4(finish->transform().position(), 1.f)) : Vec3(0.f);
    // Only props placed beside the road are dropped, by their distance seen from above. One 30 m
    // away in x and 20 m in z is about 36 m off and goes; at 30 and 30 it is about 42 m off and
    // stays.
    if (finish && th.finishStands)
        std::erase_if(plan.props, [&](const PropPlacement& pl) {
            return th.props[pl.spec].placement == "road" &&
                   glm::length(Vec2(pl.position.x - finishAt.x, pl.position.z - finishAt.z)) < 40.f;
        });

    // Props: one list of transforms per shape variant and part.
    auto* inst = sc->AddComponent<render::InstancedMeshes>();
    // The key is spec, variant and part. All transforms in one list thus share a mesh and a
    // material, which is what lets them be drawn as instances.
    std::map<std::tuple<size_t, size_t, size_t>, std::vector<glm::mat4>> lists;
    for (const PropPlacement& pl : plan.props) {
        const PropSpec& spec = th.props[pl.spec];
        const PropShape& shape = propShape(spec.shape);
        if (spec.placement == "road") {
            // Part 0 is stretched to the planned height, while the other parts keep an even scale
            // and are lifted to that height. Scaling them all alike would distort the upper parts.
            // Road props use variant 0.
            lists[{pl.spec, 0, 0}].push_back(placeAt(pl.position, pl.yaw, Vec3(pl.scale, pl.height, pl.scale)));
            for (size_t part = 1; part < shape.parts(); ++part)
                lists[{pl.spec, 0, part}].push_back(
                    placeAt(pl.position + Vec3(0, pl.height, 0), pl.yaw, Vec3(pl.scale)));
            continue;
        }
        for (size_t part = 0; part < shape.parts(); ++part)
            lists[{pl.spec, pl.variant, part}].push_back(placeAt(pl.position, pl.yaw, Vec3(pl.scale)));
    }
    for (auto& [k, list] : lists) {
        const auto [si, variant, part] = k;
        const PropSpec& spec = th.props[si];
        const PropShape& shape = propShape(spec.shape);
        render::Material mat;
        // A shape with more parts than materials repeats the last one: three parts and two
        // materials give 0, 1, 1. Without any, the default material is used.
        if (!spec.materials.empty()) mat = spec.materials[std::min(part, spec.materials.size() - 1)];
        // Small cells where a plainer far mesh takes over (the choice is made
        // per batch), big ones for the rest: fewer draws.
        const float cell = shape.farDistance > 0.f ? 100.f : 250.f;
        // One list may be split into several batches. Those from the returned index to the end
        // belong to this call, and the far mesh is set on just these.
        const size_t first = inst->addChunked(shape.variants[variant][part], mat, spec.castShadows, list, cell);
        if (part < shape.farParts.size())
            for (size_t b = first; b < inst->batches.size(); ++b) {
                inst->batches[b].farMesh = shape.farParts[part];
                inst->batches[b].farDistance = shape.farDistance;
            }
    }
    props_ = plan.props.size();

    // The finish: an arch over the line and stands on both sides.
    if (finish) {
        const Vec3 at = finishAt;
        // The direction is laid flat by removing its y. The tiny z keeps normalize from dividing
        // by zero when the finish points straight up or down.
        const Vec3 fwd = glm::normalize(Vec3(toRoot * Vec4(finish->transform().forward(), 0.f)) * Vec3(1, 0, 1) +
                                        Vec3(0, 0, 1e-6f));
        // Zero degrees faces +z and 90 faces +x, the same sense of turning as in placeAt.
        const float yaw = glm::degrees(std::atan2(fwd.x, fwd.z));
        float roadY = at.y;
        float half = 6.f;
        {
            float best = 1e30f;
            const Vec2 q(at.x, at.z);
            for (const RoadSegment& s : road) {
                if (s.jump || s.a == s.b) continue;
                const Vec2 a(s.a.x, s.a.z), b(s.b.x, s.b.z), ab = b - a;
                // The finish is projected onto the segment and held between its ends. For a road
                // rising from y = 10 to 14 with the finish three quarters along, tt is 0.75 and
                // roadY becomes 13. The nearest segment wins; if none qualifies, the finish's own
                // height and a half width of 6 remain.
                const float tt = std::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
                const float d = glm::length(q - (a + ab * tt));
                if (d < best) {
                    best = d;
                    half = s.halfWidth;
                    roadY = s.a.y + (s.b.y - s.a.y) * tt;
                }
            }
        }
        const render::Material chequer = th.materials.count("finish") ? th.materials.at("finish") : [] {
            render::Material m;
            m.mainTexture = "textures/finish.png";
            return m;
        }();
        auto arch = finishArchMeshes(half * 2.f);
        render::Material frame = th.standMaterial;
        inst->addChunked(arch[0], frame, true, {placeAt(Vec3(at.x, roadY, at.z), yaw, Vec3(1))});
        inst->addChunked(arch[1], chequer, false, {placeAt(Vec3(at.x, roadY, at.z), yaw, Vec3(1))});
        if (th.finishStands) {
            const float length = 30.f;
            auto stand = standMeshes(length, std::max(roadY - plan.groundY, 1.f));
            const Vec3 right(fwd.z, 0.f, -fwd.x);
            // Half the stand's length plus 2 puts this point 17 m before the line, seen in the
            // finish's forward direction.
            const Vec3 mid = Vec3(at.x, roadY + 0.3f, at.z) - fwd * (length * 0.5f + 2.f);
            std::vector<glm::mat4> sides;
            // On a road with a half width of 6, each stand is placed 9 m from the middle. The
            // second is turned by 180 degrees so that both show the same side to the road.
            for (float sgn : {1.f, -1.f})
                sides.push_back(placeAt(mid + right * (sgn * (half + 3.f)), yaw + (sgn > 0 ? 0.f : 180.f), Vec3(1)));
            inst->addChunked(stand[0], th.standMaterial, true, sides);
            inst->addChunked(stand[1], th.crowdMaterial, false, sides);
        }
    }
    spdlog::info("course {}: theme '{}' with {} props in {} batches, dressed in {:.1f} ms", where, theme, props_,
                 inst->batches.size(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    return true;
}

}  // namespace course
