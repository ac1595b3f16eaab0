/*
 * Turns a parsed CourseData into live objects under one root. BuildCourse writes the pieces as a
 * scene template, has SceneLoader instantiate it, then walks the pieces again to add meshes,
 * colliders, triggers and the course components. Child i of the root stands for piece i until that
 * walk ends; after it, hanging pieces move under their parents and checkpoint references are
 * resolved. The work runs between beginConstruction and endConstruction, and a refused template
 * abandons the construction. CourseLoader starts a build when it wakes, and Course::piece finds
 * pieces by name.
 */
#include "course/CourseBuilder.h"

#include <chrono>
#include <glm/gtc/matrix_transform.hpp>
#include <regex>
#include <unordered_set>
#include <spdlog/spdlog.h>

#include "course/CourseDecals.h"
#include "course/CourseMeshes.h"
#include "course/ThemeDresser.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/LoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"

namespace course {

using engine::GameObject;
using engine::Vec3;
using nlohmann::json;

// Tries the root's children first, then finds the piece's parent by this same method and searches
// below it, so a chain of hanging pieces resolves one level per call. The recursion ends because
// the parser accepts a parent only if it comes earlier in the file. Null when nothing matches.
engine::GameObject* Course::piece(std::string_view name) const {
    if (engine::Transform* t = transform().Find(name)) return &t->gameObject();
    // A piece that hangs from another is a child of that one.
    if (data)
        if (const Piece* p = data->find(name); p && !p->parent.empty())
            if (engine::GameObject* up = piece(p->parent))
                if (engine::Transform* t = up->transform().Find(name)) return &t->gameObject();
    return nullptr;
}

// An empty path leaves the loader idle. The course is built below this loader's own transform, and
// a failed build leaves `built` null with the reason in `error`.
void CourseLoader::Awake() {
    if (course.empty()) return;
    error.clear();
    built = BuildCourse(world(), course, &transform(), error);
    if (!built) spdlog::error("course: {}", error);
}

namespace {

// The offset is baked into the vertices, so the mesh lines up with a BoxCollider given the same
// size and centre while the object's origin stays where the piece was placed.
std::shared_ptr<render::Mesh> boxAt(const Vec3& size, const Vec3& centre) {
    auto m = std::make_shared<render::Mesh>();
    m->append(*render::Mesh::box(size), glm::translate(glm::mat4(1.f), centre));
    return m;
}

void addRenderer(GameObject& go, std::shared_ptr<const render::Mesh> mesh, const render::Material& mat) {
    auto* r = go.AddComponent<render::MeshRenderer>();
    r->mesh.mesh = std::move(mesh);
    r->material = mat;
}

void addBox(GameObject& go, const Vec3& size, const Vec3& centre, bool trigger, bool merge = false) {
    auto* b = go.AddComponent<physics::BoxCollider>();
    b->size = size;
    b->center = centre;
    b->isTrigger = trigger;
    b->mergeStatic = merge;
}

void addMesh(GameObject& go, std::shared_ptr<const render::Mesh> mesh, const render::Material& mat,
             bool merge) {
    auto* c = go.AddComponent<physics::MeshCollider>();
    c->mesh = mesh;
    c->mergeStatic = merge;
    addRenderer(go, std::move(mesh), mat);
}

// Across the riding surface, for its texture (one tile per width).
float pieceWidth(const Piece& p) {
    switch (p.kind) {
        case PieceKind::Platform: return p.size.x;
        case PieceKind::Wall: return std::max(p.size.y, 1.f);
        case PieceKind::Rail: return std::max(p.height, 0.5f);
        case PieceKind::Anchor: return std::max(p.size.x, 1.f);
        default: return p.width > 0.f ? p.width : 1.f;
    }
}

// Takes string values at any depth, not object keys, without asking what a string means. A text
// that merely happens to equal a piece's name costs that piece its place in the merged mesh and
// nothing else.
void collectStrings(const json& j, std::unordered_set<std::string>& out) {
    if (j.is_string()) out.insert(j.get<std::string>());
    else if (j.is_structured())
        for (const json& v : j) collectStrings(v, out);
}

// The pieces whose solid collider may join the merged static mesh: those that
// stay where they are and stay active as far as the course says: no tag, no
// components of their own, active, hanging from no other piece, and named by
// no checkpoint, component or hanging piece
// (which might move, hide or show them). Their collisions and ray hits still
// name them.
std::vector<bool> mergeablePieces(const CourseData& data) {
    std::unordered_set<std::string> named;
    // The names are gathered in a full pass of their own, since a piece may be named by one that
    // comes later in the file.
    for (const Piece& p : data.pieces) {
        named.insert(p.arrow);
        named.insert(p.block);
        named.insert(p.way);
        named.insert(p.parent);  // something hangs from it and may move with it
        collectStrings(p.components, named);
    }
    std::vector<bool> out;
    out.reserve(data.pieces.size());
    for (const Piece& p : data.pieces)
        out.push_back(p.active && p.tag.empty() && p.components.empty() && p.parent.empty() &&
                      !named.count(p.name));
    return out;
}

// "file: /children/3/components/0/...: what" -> "file: piece 3 'Name': components/0/...: what"
std::string namePiece(const std::string& msg, const CourseData& data) {
    static const std::regex re(R"(/children/(\d+)(/?))");
    std::smatch m;
    if (!std::regex_search(msg, m, re)) return msg;
    const size_t i = std::stoul(m[1].str());
    std::string who = "piece " + m[1].str();
    if (i < data.pieces.size()) who += " '" + data.pieces[i].name + "'";
    // The second group tells whether a path follows the index. For "/children/3/tag: bad" it is
    // "/", so ": " is put before "tag: bad"; for "/children/3: bad" it is empty, and the suffix
    // already starts with ": ".
    return m.prefix().str() + who + (m[2].length() ? ": " : "") + m.suffix().str();
}

void extend(Vec3& lo, Vec3& hi, const render::Mesh& mesh, const glm::mat4& m) {
    for (const Vec3& p : mesh.positions) {
        const Vec3 w = Vec3(m * engine::Vec4(p, 1.f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
}

}  // namespace

engine::GameObject* BuildCourse(engine::World& world, const std::string& path,
                                engine::Transform* parent, std::string& error) {
    auto data = world.assets().load<CourseData>(path, error);
    if (!data) return nullptr;
    return BuildCourse(world, data, parent, error);
}

engine::GameObject* BuildCourse(engine::World& world, std::shared_ptr<const CourseData> data,
                                engine::Transform* parent, std::string& error) {
    const auto started = std::chrono::steady_clock::now();
    // The objects and the pieces' own components, through the scene loader.
    engine::Template t;
    t.file = data->file;
    t.root = json::object();
    t.root["name"] = data->name;
    json kids = json::array();
    // Every piece goes in as a direct child of the root, even one with a parent, so that child i
    // is piece i when GetChild looks it up below.
    for (const Piece& p : data->pieces) {
        json o = {{"name", p.name},
                  {"position", {p.position.x, p.position.y, p.position.z}},
                  {"rotation", {p.rotation.x, p.rotation.y, p.rotation.z}}};
        if (!p.tag.empty()) o["tag"] = p.tag;
        if (!p.active) o["active"] = false;
        if (!p.components.empty()) o["components"] = p.components;
        kids.push_back(std::move(o));
    }
    t.root["children"] = std::move(kids);

    world.beginConstruction();
    std::string err;
    GameObject* root = engine::SceneLoader::instantiate(world, t, parent, err);
    if (!root) {
        world.abandonConstruction();
        // The loader's message speaks of /children/N, which does not occur in a course file;
        // namePiece turns it into the piece's number and name.
        error = namePiece(err, *data);
        return nullptr;
    }
    engine::Ref<GameObject> keep(root);

    // Shapes, colliders and course roles.
    auto* course = root->AddComponent<Course>();
    course->file = data->file;
    course->data = data;
    // An inside-out box: the first vertex replaces both corners, and if no mesh is added lo.x
    // stays above hi.x, which is how the catch box below knows there is nothing to lie under.
    Vec3 lo(1e9f), hi(-1e9f);
    int order = 0;
    bool haveCatch = false;
    std::vector<std::pair<CourseCheckpoint*, const Piece*>> cps;
    std::vector<std::pair<engine::Transform*, engine::Transform*>> hang;  // piece, parent
    const std::vector<bool> mergeable = mergeablePieces(*data);
    for (const Piece& p : data->pieces) {
        const bool merge = mergeable[static_cast<size_t>(&p - data->pieces.data())];
        engine::Transform* pt = root->transform().GetChild(static_cast<int>(p.index));
        if (!pt) continue;
        // Only noted here. Moving a piece under its parent now would take it out of the root's
        // children and shift the index that GetChild uses for the pieces after it.
        if (!p.parent.empty()) hang.emplace_back(pt, root->transform().Find(p.parent));
        GameObject& go = pt->gameObject();
        auto* info = go.AddComponent<CoursePiece>();
        info->kind = kindName(p.kind);
        info->index = static_cast<int>(p.index);
        std::shared_ptr<render::Mesh> mesh;
        switch (p.kind) {
            case PieceKind::Platform: {
                // The origin is the middle of the z = 0 edge on the top face. Size (4, 1, 10)
                // gives centre (0, -0.5, 5), so the box spans x -2..2, y -1..0 and z 0..10.
                const Vec3 c(0, -p.size.y * 0.5f, p.size.z * 0.5f);
                mesh = boxAt(p.size, c);
                addRenderer(go, mesh, p.material);
                addBox(go, p.size, c, false, merge);
                break;
            }
            case PieceKind::Wall: {
                const Vec3 c(0, p.size.y * 0.5f, p.size.z * 0.5f);
                mesh = boxAt(p.size, c);
                addRenderer(go, mesh, p.material);
                addBox(go, p.size, c, false, merge);
                break;
            }
            case PieceKind::Rail: {
                const Vec3 size(p.thickness, p.height, p.length);
                const Vec3 c(0, p.height * 0.5f, p.length * 0.5f);
                mesh = boxAt(size, c);
                addRenderer(go, mesh, p.material);
                addBox(go, size, c, false, merge);
                break;
            }
            case PieceKind::Ramp:
                // The height is linear in s, so one segment is enough.
                mesh = slabMesh(p.width, p.length, p.height, p.thickness, 1, [](float s) { return s; });
                addMesh(go, mesh, p.material, merge);
                break;
            case PieceKind::CurvedRamp: {
                const std::string prof = p.profile;
                mesh = slabMesh(p.width, p.length, p.height, p.thickness, p.segments,
                                [prof](float s) { return rampProfile(prof, s); });
                addMesh(go, mesh, p.material, merge);
                break;
            }
            case PieceKind::Kicker:
                mesh = render::Mesh::wedge(p.width, p.height, p.length);
                addMesh(go, mesh, p.material, merge);
                break;
            case PieceKind::BankedTurn:
                mesh = bankedTurnMesh(p.width, p.radius, p.angle, p.bank, p.thickness, p.segments);
                addMesh(go, mesh, p.material, merge);
                break;
            case PieceKind::Anchor:
                if (p.size.x > 0.f) {
                    // An offset replaces the whole default centre, which stands the box on the
                    // origin. `mesh` stays unset for anchors, so they get no road texture
                    // coordinates and do not widen the bounds used for the catch box.
                    const Vec3 c = p.offset.value_or(Vec3(0, p.size.y * 0.5f, 0));
                    if (p.solid) addRenderer(go, boxAt(p.size, c), p.material);
                    addBox(go, p.size, c, !p.solid);
                }
                if (p.kinematic) go.AddComponent<physics::Rigidbody>()->isKinematic = true;
                break;
            case PieceKind::Zone:
            case PieceKind::Checkpoint:
            case PieceKind::Finish:
            case PieceKind::Catch:
                addBox(go, p.size, Vec3(0, p.size.y * 0.5f, 0), true);
                if (p.kind == PieceKind::Finish) course->finish = &go;
                if (p.kind == PieceKind::Catch) course->catchVolume = &go, haveCatch = true;
                if (p.kind == PieceKind::Checkpoint) {
                    auto* cp = go.AddComponent<CourseCheckpoint>();
                    cp->order = order++;
                    cp->save = p.save;
                    cp->popup = p.popup;
                    cps.emplace_back(cp, &p);
                    course->checkpoints.emplace_back(&go);
                }
                break;
            case PieceKind::Gap: break;
            case PieceKind::Spawn: course->spawn = &go; break;
        }
        // The renderer and collider hold this same mesh, so texture coordinates written now reach
        // them too. Banked turns are left out and keep what bankedTurnMesh gave them.
        if (mesh && p.kind != PieceKind::BankedTurn) roadUvs(*mesh, pieceWidth(p));
        addArrowDecal(world, go, p, data->file);
        if (mesh) {
            // The piece's placement relative to the root, rotated first and then moved. The catch
            // box is a child of the root, so the bounds need no parent transform.
            glm::mat4 m = glm::translate(glm::mat4(1.f), p.position) *
                          glm::mat4_cast(engine::quatFromEuler(p.rotation));
            extend(lo, hi, *mesh, m);
        }
    }
    // Pieces that hang from another move with it (a deck on a lift).
    for (auto& [piece, parent] : hang)
        if (parent) piece->SetParent(parent, true);
    // Resolved after the reparenting, through Course::piece, which searches below parents as well.
    // An empty name means no reference, so the lines after the lookups set those back to null.
    for (auto& [cp, p] : cps) {
        cp->arrow = course->piece(p->arrow);
        cp->block = course->piece(p->block);
        cp->way = course->piece(p->way);
        if (p->arrow.empty()) cp->arrow = nullptr;
        if (p->block.empty()) cp->block = nullptr;
        if (p->way.empty()) cp->way = nullptr;
    }
    if (!haveCatch && lo.x <= hi.x) {
        // Nothing catches a fall: one box under everything.
        GameObject* c = world.CreateGameObject("CatchVolume", &root->transform());
        // The box reaches 60 beyond the bounds on each side in x and z. With the lowest vertex at
        // y 0 the object sits at -18 and its box, centred 5 above that, spans -18 to -8, leaving 8
        // of clear fall.
        const Vec3 size(hi.x - lo.x + 120.f, 10.f, hi.z - lo.z + 120.f);
        c->transform().setLocalPosition(Vec3((lo.x + hi.x) * 0.5f, lo.y - 18.f, (lo.z + hi.z) * 0.5f));
        addBox(*c, size, Vec3(0, 5.f, 0), true);
        c->AddComponent<CoursePiece>()->kind = "catch";
        course->catchVolume = c;
    }
    if (!data->theme.empty()) {
        // The theme's look; a theme that cannot be read is logged and the
        // course keeps its plain one.
        auto* dresser = root->AddComponent<ThemeDresser>();
        dresser->theme = data->theme;
        dresser->dress(data.get());
    }
    world.endConstruction();
    spdlog::info("course: '{}' ({} pieces) built in {:.2f} ms", data->name, data->pieces.size(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    return keep.get();
}

}  // namespace course
