/*
 * Generates simple scenery meshes in code. propShape looks a name up in a cache and has make build
 * the shape on a miss; the builders fill variants, each a list of parts, and some add coarser far
 * parts in the same slot order, null where a slot has nothing to draw. Round things come from
 * lathe and square ones from boxInto, and irregularity comes from hash01 with fixed seeds, so a
 * prop has the same shape on every run. The stand and the finish arch depend on measurements
 * passed in, so they are built anew on each call.
 */
#include "course/CourseProps.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>

namespace course {

using engine::Vec2;
using engine::Vec3;
using render::Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

namespace {

// Scrambles the bits of x into a repeatable number from 0 to 1, both ends included. Just 24 bits
// are kept because a float holds whole numbers of that size exactly.
float hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

// A flat-shaded triangle; uv from the position (metres): sideways faces by
// their height, upward ones from above.
void tri(Mesh& m, Vec3 a, Vec3 b, Vec3 c, float uvScale = 0.25f) {
    // A triangle without area, as at the tip of a cone, gets an upward normal instead of a
    // division by zero.
    Vec3 n = glm::cross(b - a, c - a);
    const float l = glm::length(n);
    n = l > 1e-9f ? n / l : Vec3(0, 1, 0);
    // Corners are not shared between triangles; each needs its own normal for the flat look.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        // Above 0.7 the face is tilted less than about 45 degrees and is textured from above.
        if (std::fabs(n.y) > 0.7f)
            m.uvs.push_back(Vec2(p.x, p.z) * uvScale);
        else
            m.uvs.push_back(Vec2((std::fabs(n.x) > std::fabs(n.z) ? p.z : p.x), p.y) * uvScale);
    }
    for (uint32_t i = 0; i < 3; ++i) m.indices.push_back(base + i);
}

// A ring-stacked solid: rings[i] = (height, radius) from the bottom up, `sides`
// around, each vertex pushed out by up to `rough` of its radius (seeded), the
// top closed unless it comes to a point or is hidden (capTop false). Wound outwards.
MeshPtr lathe(const std::vector<Vec2>& rings, int sides, float rough, uint32_t seed, float uvScale = 0.25f,
              bool closeBottom = false, bool capTop = true) {
    auto m = std::make_shared<Mesh>();
    std::vector<std::vector<Vec3>> pts(rings.size());
    for (size_t r = 0; r < rings.size(); ++r)
        for (int s = 0; s < sides; ++s) {
            // Odd rings are turned by half a side, which staggers the edges: with 6 sides that is
            // 30 degrees.
            const float a = glm::two_pi<float>() * (static_cast<float>(s) + 0.5f * static_cast<float>(r % 2)) /
                            static_cast<float>(sides);
            // The factor lies between 1 - rough and 1 + rough, so 0.3 gives 0.7 to 1.3 times the
            // radius.
            const float k = 1.f + rough * (hash01(seed * 977u + static_cast<uint32_t>(r * 131 + static_cast<size_t>(s))) - 0.5f) * 2.f;
            const float rad = rings[r].y * k;
            const float dy = rough * rings[r].y * 0.3f *
                             (hash01(seed * 31u + static_cast<uint32_t>(r * 71 + static_cast<size_t>(s) * 3)) - 0.5f);
            // The lowest ring stays level, so a closed bottom is flat. A ring of radius 0 gets
            // neither push nor height change, so its points meet in one tip.
            pts[r].push_back(Vec3(std::cos(a) * rad, rings[r].x + (r == 0 ? 0.f : dy), std::sin(a) * rad));
        }
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < sides; ++s) {
            // The wrap joins the last side to the first.
            const int t = (s + 1) % sides;
            const Vec3 a = pts[r][static_cast<size_t>(s)], b = pts[r][static_cast<size_t>(t)];
            const Vec3 c = pts[r + 1][static_cast<size_t>(t)], d = pts[r + 1][static_cast<size_t>(s)];
            // The order a, d, c makes the normal point away from the axis; swapping two corners
            // would turn the face inwards.
            tri(*m, a, d, c, uvScale);
            tri(*m, a, c, b, uvScale);
        }
    // Caps: a fan to the centre of the top ring (and the bottom one).
    const auto& top = pts.back();
    Vec3 tc(0.f);
    for (auto& p : top) tc += p;
    tc /= static_cast<float>(top.size());
    // Raising the centre makes the cap a low dome: 0.3 m for a top radius of 2.
    if (rings.back().y > 1e-3f) tc.y += rings.back().y * 0.15f;
    if (capTop && rings.back().y > 1e-3f)
        for (int s = 0; s < sides; ++s)
            tri(*m, top[static_cast<size_t>(s)], tc, top[static_cast<size_t>((s + 1) % sides)], uvScale);
    if (closeBottom) {
        const auto& bot = pts.front();
        const Vec3 bc(0.f, rings.front().x, 0.f);
        // The bottom fan takes its corners in the opposite order to the top one, so that it faces
        // down.
        for (int s = 0; s < sides; ++s)
            tri(*m, bot[static_cast<size_t>((s + 1) % sides)], bc, bot[static_cast<size_t>(s)], uvScale);
    }
    return m;
}

// A box from `lo` to `hi` with uv in metres times `uvScale`, wound outwards.
void boxInto(Mesh& m, Vec3 lo, Vec3 hi, float uvScale = 1.f) {
    // The box is finished in a mesh of its own so that rewriting texture coordinates leaves what
    // `m` already holds alone. They come from the final position, so the pattern runs on across
    // neighbouring boxes.
    auto b = Mesh::box(hi - lo);
    Mesh moved;
    moved.append(*b, glm::translate(glm::mat4(1.f), (lo + hi) * 0.5f));
    // World-scale uv per face.
    for (size_t i = 0; i < moved.positions.size(); ++i) {
        const Vec3 p = moved.positions[i], n = moved.normals[i];
        if (std::fabs(n.y) > 0.5f)
            moved.uvs[i] = Vec2(p.x, p.z) * uvScale;
        else if (std::fabs(n.x) > 0.5f)
            moved.uvs[i] = Vec2(p.z, p.y) * uvScale;
        else
            moved.uvs[i] = Vec2(p.x, p.y) * uvScale;
    }
    m.append(moved);
}

// Heights run from 0.6 to 1.1 times `size`, so 3 to 5.5 m for a size of 5. The foot lies 0.3 sizes
// below the origin, and the texture scales with `size`, repeating every two sizes.
PropShape rocks(float size, int count, uint32_t seed) {
    PropShape s;
    for (int v = 0; v < count; ++v) {
        const uint32_t sd = seed + static_cast<uint32_t>(v) * 17u;
        const float h = size * (0.6f + 0.5f * hash01(sd));
        s.variants.push_back({lathe({{-0.3f * size, size * 0.9f}, {h * 0.45f, size}, {h, size * 0.55f}}, 7, 0.3f, sd,
                                    0.5f / size)});
    }
    s.radius = size * 1.2f;
    return s;
}

PropShape pines() {
    PropShape s;
    for (int v = 0; v < 2; ++v) {
        const uint32_t sd = 40u + static_cast<uint32_t>(v);
        // The trunk's top is left open because it ends at 3 m, inside the lowest cone, which
        // starts at 1.8 or 2.1 m.
        auto trunk = lathe({{-0.5f, 0.3f}, {3.f, 0.22f}}, 5, 0.f, sd, 1.f, false, false);
        // Crown: three stacked cones, wider at the bottom, open underneath
        // (the lowest one's shade is seen from the road above).
        auto crown = std::make_shared<Mesh>();
        const float base = 1.8f + 0.3f * static_cast<float>(v);
        for (int k = 0; k < 3; ++k) {
            // Cones are 3.4 m high but start 2.3 m apart, so each overlaps the next by 1.1 m: in
            // the first variant they span 1.8 to 5.2, 4.1 to 7.5 and 6.4 to 9.8.
            const float y0 = base + static_cast<float>(k) * 2.3f, r = 2.4f - 0.55f * static_cast<float>(k);
            crown->append(*lathe({{y0, r}, {y0 + 3.4f, 0.f}}, 6, 0.12f, sd * 5u + static_cast<uint32_t>(k), 0.5f,
                                 k == 0));
        }
        s.variants.push_back({trunk, crown});
    }
    s.radius = 2.4f;
    // Far away: one five-sided cone, no trunk.
    s.farParts = {nullptr, lathe({{1.6f, 2.4f}, {9.5f, 0.f}}, 5, 0.f, 44u, 0.5f)};
    s.farDistance = 50.f;
    return s;
}

PropShape trees() {
    PropShape s;
    for (int v = 0; v < 2; ++v) {
        const uint32_t sd = 60u + static_cast<uint32_t>(v);
        // As with the pines, the open top at 3.5 m is hidden in the crown, which begins at 2.6 m.
        auto trunk = lathe({{-0.5f, 0.35f}, {3.5f, 0.25f}}, 5, 0.f, sd, 1.f, false, false);
        auto crown = std::make_shared<Mesh>();
        const float r = 2.6f + 0.4f * static_cast<float>(v);
        crown->append(*lathe({{2.6f, r * 0.5f}, {3.4f, r}, {5.2f, r * 0.95f}, {6.8f, r * 0.45f}}, 6, 0.18f, sd, 0.5f,
                             true));
        // A second lump to one side.
        crown->append(*lathe({{3.6f, r * 0.35f}, {4.4f, r * 0.65f}, {5.6f, r * 0.3f}}, 5, 0.2f, sd + 9u, 0.5f),
                      glm::translate(glm::mat4(1.f), Vec3(r * 0.6f, 0.f, r * 0.2f)));
        s.variants.push_back({trunk, crown});
    }
    s.radius = 3.2f;
    s.farParts = {nullptr, lathe({{2.6f, 1.6f}, {4.2f, 2.9f}, {6.8f, 1.4f}}, 5, 0.1f, 64u, 0.5f)};
    s.farDistance = 50.f;
    return s;
}

PropShape cliffs() {
    PropShape s;
    for (int v = 0; v < 3; ++v) {
        const uint32_t sd = 80u + static_cast<uint32_t>(v) * 7u;
        // The three variants grow together, with base widths of 10, 13 and 16 and tops at 30, 32
        // and 34 m. Their feet reach 2 m below the origin.
        const float w = 10.f + 3.f * static_cast<float>(v);
        std::vector<Vec2> rings = {{-2.f, w * 1.15f}, {8.f, w}, {16.f, w * 0.95f}, {24.f, w * 0.9f},
                                   {30.f + 2.f * static_cast<float>(v), w * 0.7f}};
        s.variants.push_back({lathe(rings, 9, 0.22f, sd, 1.f / 12.f)});
    }
    s.radius = 18.f;
    return s;
}

PropShape containers() {
    PropShape s;
    // One container, 2.44 x 2.6 x 6.06 m; uv: one texture across its side.
    auto m = std::make_shared<Mesh>();
    // Dividing by the height makes v run from 0 to 1 over one container.
    boxInto(*m, Vec3(-1.22f, 0.f, -3.03f), Vec3(1.22f, 2.6f, 3.03f), 1.f / 2.6f);
    auto two = std::make_shared<Mesh>();
    two->append(*m);
    two->append(*m, glm::translate(glm::mat4(1.f), Vec3(0.f, 2.6f, 0.f)));
    s.variants.push_back({m});
    s.variants.push_back({two});
    s.radius = 3.3f;
    return s;
}

// Buildings: uv in floors (3.5 m) and bays (4 m), so a window texture with
// one window per tile lines up with the storeys.
PropShape buildings() {
    PropShape s;
    const Vec3 sizes[] = {{14, 28, 14}, {18, 44, 16}, {12, 60, 12}, {22, 36, 18}, {16, 72, 16}, {24, 22, 20}};
    for (size_t v = 0; v < std::size(sizes); ++v) {
        // Sizes are full width, height and depth; x and z are halved because the box is centred on
        // them, while the height counts from the ground. The first one spans -7 to 7 and rises to
        // 28 m, which is 8 floors.
        const Vec3 h = sizes[v] * Vec3(0.5f, 1.f, 0.5f);
        auto m = std::make_shared<Mesh>();
        // The walls go 2 m below the ground, but v is 0 at y = 0, so the storeys still start at
        // ground level.
        boxInto(*m, Vec3(-h.x, -2.f, -h.z), Vec3(h.x, h.y, h.z), 1.f);
        for (size_t i = 0; i < m->positions.size(); ++i) {
            const Vec3 p = m->positions[i], n = m->normals[i];
            if (std::fabs(n.y) > 0.5f)
                m->uvs[i] = Vec2(0.02f, 0.02f);  // the roof: one dark corner of the texture
            else
                m->uvs[i] = Vec2((std::fabs(n.x) > 0.5f ? p.z : p.x) / 4.f, p.y / 3.5f);
        }
        s.variants.push_back({m});
    }
    s.radius = 18.f;
    return s;
}

std::shared_ptr<Mesh> quaysSlab() {
    auto slab = std::make_shared<Mesh>();
    // The top at y = 3 is the height on which the stacks and the far block are set.
    boxInto(*slab, Vec3(-16.f, -3.f, -30.f), Vec3(16.f, 3.f, 30.f), 0.25f);
    return slab;
}

// A quay: a concrete slab standing in the water with container stacks on it.
PropShape quays() {
    PropShape s;
    for (int v = 0; v < 2; ++v) {
        const uint32_t sd = 120u + static_cast<uint32_t>(v);
        auto slab = quaysSlab();
        std::shared_ptr<Mesh> cont[3] = {std::make_shared<Mesh>(), std::make_shared<Mesh>(), std::make_shared<Mesh>()};
        int n = 0;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) {
                // col stays below 7, so row * 7 + col gives each place its own number.
                const float f = hash01(sd * 101u + static_cast<uint32_t>(row * 7 + col));
                if (f < 0.25f) continue;
                // A stack is one box; its texture repeats once per container.
                const int high = 1 + static_cast<int>(f * 3.f);
                // Places are 7 m apart in z for containers 6.06 m long. Rows end at x = 6, which
                // leaves nearly 9 m of the slab clear on the +x side.
                const float x = -12.f + static_cast<float>(row) * 6.f, z = -22.f + static_cast<float>(col) * 7.f;
                // Stacks are dealt to the three meshes in turn, with skipped places not counted,
                // so consecutive stacks land in different parts.
                boxInto(*cont[(n++) % 3], Vec3(x - 1.22f, 3.f, z - 3.03f),
                        Vec3(x + 1.22f, 3.f + 2.6f * static_cast<float>(high), z + 3.03f), 1.f / 2.6f);
            }
        s.variants.push_back({slab, cont[0], cont[1], cont[2]});
    }
    s.radius = 34.f;
    // Far away the slab alone, with one block standing for its stacks.
    auto block = std::make_shared<Mesh>();
    boxInto(*block, Vec3(-14.f, 3.f, -25.f), Vec3(4.f, 7.f, 21.f), 1.f / 2.6f);
    s.farParts = {quaysSlab(), block, nullptr, nullptr};
    s.farDistance = 160.f;
    return s;
}

// A gantry crane: legs and beam, in one part.
PropShape cranes() {
    PropShape s;
    auto m = std::make_shared<Mesh>();
    for (float x : {-9.f, 9.f})
        for (float z : {-5.f, 5.f}) boxInto(*m, Vec3(x - 0.6f, 0.f, z - 0.6f), Vec3(x + 0.6f, 34.f, z + 0.6f));
    boxInto(*m, Vec3(-10.f, 34.f, -6.f), Vec3(10.f, 37.f, 6.f));
    // The long beam lies within the height of the deck (34 to 37 m), so its faces do not coincide
    // with the deck's top or bottom.
    boxInto(*m, Vec3(-1.5f, 34.5f, -30.f), Vec3(1.5f, 36.5f, 24.f));
    s.variants.push_back({m});
    s.radius = 12.f;
    return s;
}

// An unknown name gives a shape without variants, and propShape caches that as well, so callers
// must allow for an empty list.
PropShape make(std::string_view name) {
    if (name == "rock") {
        PropShape s = rocks(1.6f, 2, 1u);
        s.farParts = {nullptr};  // pebbles far away are not worth their triangles
        s.farDistance = 140.f;
        return s;
    }
    if (name == "boulder") return rocks(5.f, 2, 7u);
    if (name == "pine") return pines();
    if (name == "tree") return trees();
    if (name == "cliff") return cliffs();
    if (name == "container") return containers();
    if (name == "building") return buildings();
    if (name == "quay") return quays();
    if (name == "crane") return cranes();
    if (name == "streetlight") {
        PropShape s;
        auto head = std::make_shared<Mesh>();
        boxInto(*head, Vec3(-0.3f, -0.25f, -0.3f), Vec3(0.3f, 0.15f, 0.3f));
        // This copies the shared pole, which is 1 m tall, while the head is built around the
        // origin; the parts are not at their final heights here.
        auto pole = std::make_shared<Mesh>(streetLightPole());
        s.variants.push_back({pole, head});
        s.radius = 0.5f;
        return s;
    }
    return {};
}

}  // namespace

// The returned reference stays valid while other names are added, because a std::map does not move
// its entries and nothing is erased. std::less<> lets the lookup use the string_view directly; a
// string is made on a miss.
const PropShape& propShape(std::string_view name) {
    static std::map<std::string, PropShape, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    return cache.emplace(std::string(name), make(name)).first->second;
}

// One metre tall with its foot at y = 0, so scaling y by the wanted height leaves the foot in
// place.
const render::Mesh& streetLightPole() {
    static const Mesh pole = [] {
        Mesh m;
        boxInto(m, Vec3(-0.12f, 0.f, -0.12f), Vec3(0.12f, 1.f, 0.12f));
        return m;
    }();
    return pole;
}

// The origin is at the front edge of the lowest tread; tiers climb towards +x and `length` is
// centred on z. The frame comes first in the result, then the crowd, and callers must keep to that
// order.
std::vector<std::shared_ptr<Mesh>> standMeshes(float length, float depth) {
    auto frame = std::make_shared<Mesh>();
    auto crowd = std::make_shared<Mesh>();
    const float half = length * 0.5f;
    const int tiers = 6;
    for (int t = 0; t < tiers; ++t) {
        // Each tier is 1.4 m deep and 0.9 m higher than the one before, so the sixth has its tread
        // at 4.5 m and ends at x = 8.4, where the back wall starts.
        const float x0 = static_cast<float>(t) * 1.4f, y = static_cast<float>(t) * 0.9f;
        boxInto(*frame, Vec3(x0, y - 0.9f, -half), Vec3(x0 + 1.4f, y, half), 0.5f);
        // The crowd: a band on each tier, textured with people (u along, v up).
        auto band = std::make_shared<Mesh>();
        // The band stops 0.5 m short of both ends, so `length` must be more than 1 m.
        boxInto(*band, Vec3(x0 + 0.3f, y, -half + 0.5f), Vec3(x0 + 1.0f, y + 1.1f, half - 0.5f), 1.f);
        for (size_t i = 0; i < band->positions.size(); ++i) {
            const Vec3 p = band->positions[i];
            // Subtracting the tier's height starts v at 0 on every tier, so the people stand on
            // their tread.
            band->uvs[i] = Vec2(p.z / 4.f, (p.y - y) / 1.1f);
        }
        crowd->append(*band);
    }
    const float back = static_cast<float>(tiers) * 1.4f;
    // The back wall, a roof on posts, and the base down to the ground.
    boxInto(*frame, Vec3(back, -0.9f, -half), Vec3(back + 0.4f, static_cast<float>(tiers) * 0.9f + 3.5f, half), 0.5f);
    boxInto(*frame, Vec3(-0.5f, static_cast<float>(tiers) * 0.9f + 3.5f, -half - 0.5f),
            Vec3(back + 0.6f, static_cast<float>(tiers) * 0.9f + 3.9f, half + 0.5f), 0.5f);
    for (float z : {-half, 0.f, half})
        boxInto(*frame, Vec3(-0.3f, -0.9f, z - 0.15f), Vec3(0.f, static_cast<float>(tiers) * 0.9f + 3.5f, z + 0.15f));
    // `depth` counts from the underside of the lowest tier: 3 takes the base down to y = -3.9.
    boxInto(*frame, Vec3(0.f, -0.9f - depth, -half), Vec3(back + 0.4f, -0.9f, half), 0.25f);
    return {frame, crowd};
}

std::vector<std::shared_ptr<Mesh>> finishArchMeshes(float width) {
    auto frame = std::make_shared<Mesh>();
    auto chequer = std::make_shared<Mesh>();
    // The posts are 0.6 m wide, so a 10 m road has them centred at 5.6 m either side, with 0.3 m
    // free between road edge and post.
    const float h = width * 0.5f + 0.6f;
    for (float x : {-h, h}) boxInto(*frame, Vec3(x - 0.3f, 0.f, -0.3f), Vec3(x + 0.3f, 6.f, 0.3f));
    boxInto(*frame, Vec3(-h - 0.3f, 6.f, -0.35f), Vec3(h + 0.3f, 6.2f, 0.35f));
    // The banner's faces and the line across the road carry the chequer.
    auto banner = std::make_shared<Mesh>();
    boxInto(*banner, Vec3(-h + 0.3f, 4.6f, -0.25f), Vec3(h - 0.3f, 6.f, 0.25f), 1.f);
    // The banner is 1.4 m high, so this divisor fits the texture once in height and keeps its
    // repeats square.
    for (size_t i = 0; i < banner->positions.size(); ++i)
        banner->uvs[i] = Vec2(banner->positions[i].x / 1.4f, (banner->positions[i].y - 4.6f) / 1.4f);
    chequer->append(*banner);
    auto line = std::make_shared<Mesh>();
    // The line stands 3 cm high, which keeps its top face from coinciding with a road at y = 0.
    boxInto(*line, Vec3(-width * 0.5f, 0.f, -1.f), Vec3(width * 0.5f, 0.03f, 1.f), 1.f);
    for (size_t i = 0; i < line->positions.size(); ++i)
        line->uvs[i] = Vec2(line->positions[i].x / 2.f, line->positions[i].z / 2.f);
    chequer->append(*line);
    return {frame, chequer};
}

}  // namespace course
