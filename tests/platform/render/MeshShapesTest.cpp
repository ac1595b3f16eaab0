#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "support/Probe.h"
#include "testing/Harness.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Points closer than 0.1 mm are the same point (a shape's seams repeat
// vertices for their UVs).
using Key = std::tuple<long, long, long>;
Key keyOf(const Vec3& p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

struct Check {
    int openEdges = 0;     // directed edges without their reverse: holes or flipped triangles
    int badNormals = 0;    // not unit length, or against the triangle they belong to
    int badUvs = 0;        // outside 0..1
    double volume = 0;     // signed; positive when wound outwards
};

Check inspect(const render::Mesh& m) {
    Check c;
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 p[3] = {m.positions[m.indices[t]], m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]]};
        const Key k[3] = {keyOf(p[0]), keyOf(p[1]), keyOf(p[2])};
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;  // a pole's sliver
        for (int e = 0; e < 3; ++e) ++edges[{k[e], k[(e + 1) % 3]}];
        const Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        const Vec3 avg = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
        if (glm::dot(n, avg) <= 0.f) ++c.badNormals;
        c.volume += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0;
    }
    for (auto& [e, n] : edges) {
        auto it = edges.find({e.second, e.first});
        if (it == edges.end() || it->second != n) ++c.openEdges;
    }
    for (const Vec3& n : m.normals)
        if (std::fabs(glm::length(n) - 1.f) > 1e-3f) ++c.badNormals;
    for (const Vec2& uv : m.uvs)
        if (uv.x < -1e-4f || uv.x > 1.0001f || uv.y < -1e-4f || uv.y > 1.0001f) ++c.badUvs;
    return c;
}

void expectNear(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MeshShapes, AreClosedWoundOutwardsWithUnitNormalsAndTheirBounds) {
    struct Case {
        const char* name;
        std::shared_ptr<render::Mesh> mesh;
        Vec3 lo, hi;
        float tol;  // round shapes reach their bounds only at their vertices
    };
    const float capR = 0.12f;
    const Case cases[] = {
        {"torus", render::Mesh::torus(0.3f, 0.05f, 32, 12), {-0.35f, -0.05f, -0.35f}, {0.35f, 0.05f, 0.35f}, 1e-3f},
        {"tube", render::Mesh::tube({0, 0, 0}, {1, 0, 0}, 0.1f, 0.05f), {-0.1f, -0.1f, -0.1f}, {1.05f, 0.1f, 0.1f}, 2e-3f},
        {"slanted tube", render::Mesh::tube({0, 1, 0}, {0, 0, 1}, 0.04f, 0.04f), {-0.04f, -0.04f, -0.04f},
         {0.04f, 1.04f, 1.04f}, 0.02f},
        {"capsule", render::Mesh::capsule(capR, 1.f), {-capR, -0.5f, -capR}, {capR, 0.5f, capR}, 1e-3f},
        {"ball capsule", render::Mesh::capsule(0.2f, 0.4f), {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, 1e-3f},
        {"ellipsoid", render::Mesh::ellipsoid({0.2f, 0.3f, 0.5f}), {-0.2f, -0.3f, -0.5f}, {0.2f, 0.3f, 0.5f}, 1e-3f},
        {"rounded box", render::Mesh::roundedBox({0.4f, 0.6f, 1.2f}, 0.08f), {-0.2f, -0.3f, -0.6f}, {0.2f, 0.3f, 0.6f},
         1e-5f},
        {"fully rounded box", render::Mesh::roundedBox({0.4f, 0.4f, 1.f}, 0.2f), {-0.2f, -0.2f, -0.5f},
         {0.2f, 0.2f, 0.5f}, 1e-5f},
        {"sharp rounded box", render::Mesh::roundedBox({1, 1, 1}, 0.f), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1e-5f},
        {"lathe with creases", render::Mesh::lathe({{0, 0}, {0.2f, 0}, {0.2f, 0}, {0.1f, 0.5f}, {0, 0.6f}}),
         {-0.2f, 0, -0.2f}, {0.2f, 0.6f, 0.2f}, 1e-3f},
        {"disc rim", render::Mesh::rim(0.3f, 0.08f, 0.05f, 0), {-0.3f, -0.052f, -0.3f}, {0.3f, 0.052f, 0.3f}, 1e-3f},
        {"cast rim", render::Mesh::rim(0.3f, 0.08f, 0.05f, 5), {-0.3f, -0.052f, -0.3f}, {0.3f, 0.052f, 0.3f}, 1e-3f},
        {"wire rim", render::Mesh::rim(0.3f, 0.08f, 0.05f, 24), {-0.3f, -0.052f, -0.3f}, {0.3f, 0.052f, 0.3f}, 1e-3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const render::Mesh& m = *c.mesh;
        ASSERT_GT(m.triangleCount(), 0u);
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
        const Check k = inspect(m);
        EXPECT_EQ(k.openEdges, 0);
        EXPECT_EQ(k.badNormals, 0);
        EXPECT_EQ(k.badUvs, 0);
        EXPECT_GT(k.volume, 0.0);
        const auto [lo, hi] = m.bounds();
        expectNear(lo, c.lo, c.tol);
        expectNear(hi, c.hi, c.tol);
    }
}

TEST(MeshShapes, TriangleCountsFollowTheirSegments) {
    EXPECT_EQ(render::Mesh::torus(0.3f, 0.05f, 32, 12)->triangleCount(), 32u * 12u * 2u);
    // Four profile points, no creases: three bands.
    EXPECT_EQ(render::Mesh::lathe({{0, 0}, {1, 0.2f}, {1, 0.8f}, {0, 1}}, 10)->triangleCount(), 3u * 10u * 2u);
    // A repeated point makes a crease, not a band.
    EXPECT_EQ(render::Mesh::lathe({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 10)->triangleCount(), 2u * 10u * 2u);
    // More spokes, more triangles; no spokes is a disc.
    EXPECT_LT(render::Mesh::rim(0.3f, 0.08f, 0.05f, 0)->triangleCount(),
              render::Mesh::rim(0.3f, 0.08f, 0.05f, 24)->triangleCount());
    // Normals of a torus point away from the ring's centre line.
    auto t = render::Mesh::torus(0.3f, 0.05f);
    for (size_t i = 0; i < t->positions.size(); ++i) {
        const Vec3 p = t->positions[i];
        const Vec3 ring = glm::normalize(Vec3(p.x, 0, p.z)) * 0.3f;
        EXPECT_GT(glm::dot(t->normals[i], glm::normalize(p - ring)), 0.99f);
    }
}

TEST(MeshShapes, TheRoundedBoxShowsTheWholeTextureOnEachFace) {
    auto m = render::Mesh::roundedBox({0.4f, 0.6f, 1.2f}, 0.05f);
    // The +X side: its corners carry the texture's corners, read from outside
    // (front of the bike, +Z, on the right of the picture's left edge).
    Vec2 atFrontBottom(-1), atBackTop(-1);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const Vec3 p = m->positions[i];
        if (m->normals[i].x < 0.99f) continue;
        if (p.z > 0.5f && p.y < -0.24f) atFrontBottom = m->uvs[i];
        if (p.z < -0.5f && p.y > 0.24f) atBackTop = m->uvs[i];
    }
    EXPECT_LT(atFrontBottom.x, 0.1f);
    EXPECT_LT(atFrontBottom.y, 0.1f);
    EXPECT_GT(atBackTop.x, 0.9f);
    EXPECT_GT(atBackTop.y, 0.9f);
}

// Shape data in a scene: good shapes build, bad ones are load errors that
// name the field and say what is wrong.
TEST(MeshShapes, SceneDataBuildsShapesAndRejectsBadOnes) {
    engine::testing::Harness h(testsupport::testOptions());
    auto build = [&](const std::string& mesh, std::string* err) -> std::shared_ptr<const render::Mesh> {
        const std::string json =
            R"({"objects": [{"name": "M", "components": [{"type": "MeshRenderer", "fields": {"mesh": )" + mesh +
            "}}]}]}";
        h.world().beginConstruction();
        try {
            engine::SceneLoader::buildScene(h.world(), nlohmann::json::parse(json), "case.json");
            h.world().endConstruction();
        } catch (const engine::LoadError& e) {
            h.world().abandonConstruction();
            *err = e.what();
            return nullptr;
        }
        auto* go = h.world().FindByPath("M");
        auto mesh2 = go ? go->GetComponent<render::MeshRenderer>()->mesh.mesh : nullptr;
        if (go) h.world().DestroyImmediate(go);
        return mesh2;
    };
    const char* good[] = {
        R"({"shape": "torus", "radius": 0.3, "tube": 0.06, "segments": 40, "sides": 10})",
        R"({"shape": "rim", "radius": 0.28, "width": 0.1, "hub": 0.05, "spokes": 6})",
        R"({"shape": "capsule", "radius": 0.1, "height": 0.5})",
        R"({"shape": "tube", "from": [0, 0, 0], "to": [0, 0.4, 0.2], "radius": 0.05, "radius2": 0.03})",
        R"({"shape": "ellipsoid", "radii": [0.2, 0.1, 0.3]})",
        R"({"shape": "roundedBox", "size": [0.3, 0.2, 0.5], "radius": 0.05})",
        R"({"shape": "lathe", "profile": [[0, 0], [0.1, 0.05], [0.08, 0.3], [0, 0.32]], "segments": 12})",
    };
    for (const char* g : good) {
        SCOPED_TRACE(g);
        std::string err;
        auto m = build(g, &err);
        ASSERT_NE(m, nullptr) << err;
        EXPECT_GT(m->triangleCount(), 0u);
    }
    // A group of moved pieces: two unit boxes, one moved 2 m up and turned.
    std::string err;
    auto group = build(R"({"shape": "group", "center": [1, 0, 0], "parts": [
        {"shape": "box"}, {"shape": "box", "center": [0, 2, 0], "rotation": [0, 45, 0]}]})", &err);
    ASSERT_NE(group, nullptr) << err;
    EXPECT_EQ(group->triangleCount(), 24u);
    const auto [lo, hi] = group->bounds();
    expectNear(lo, {1.f - std::sqrt(0.5f), -0.5f, -std::sqrt(0.5f)}, 1e-4f);
    expectNear(hi, {1.f + std::sqrt(0.5f), 2.5f, std::sqrt(0.5f)}, 1e-4f);
    struct Bad {
        const char* mesh;
        const char* path;
        const char* words;
    };
    const Bad bad[] = {
        {R"({"shape": "torus", "radius": 0.1, "tube": 0.2})", "/mesh/tube", "less than radius"},
        {R"({"shape": "torus", "radius": -1})", "/mesh/radius", "above 0"},
        {R"({"shape": "torus", "segments": 2})", "/mesh/segments", "from 3 to 128"},
        {R"({"shape": "torus", "segments": 1.5})", "/mesh/segments", "whole number"},
        {R"({"shape": "rim", "radius": 0.3, "hub": 0.3})", "/mesh/hub", "less than radius"},
        {R"({"shape": "rim", "spokes": 1000})", "/mesh/spokes", "from 0 to 64"},
        {R"({"shape": "capsule", "radius": 0.3, "height": 0.4})", "/mesh/height", "twice the radius"},
        {R"({"shape": "tube", "from": [1, 1, 1], "to": [1, 1, 1]})", "/mesh/to", "differ"},
        {R"({"shape": "tube", "from": [1, 1]})", "/mesh/from", "array of 3"},
        {R"({"shape": "ellipsoid", "radii": [0.2, 0, 0.3]})", "/mesh/radii", "above 0"},
        {R"({"shape": "roundedBox", "size": [0.2, 0.2, 0.2], "radius": 0.2})", "/mesh/radius", "half the smallest"},
        {R"({"shape": "lathe"})", "/mesh", "profile"},
        {R"({"shape": "lathe", "profile": [[0, 0]]})", "/mesh/profile", "at least two"},
        {R"({"shape": "lathe", "profile": [[0, 0], [-0.1, 1]]})", "/mesh/profile/1", "0 or more"},
        {R"({"shape": "lathe", "profile": [[0, 0], "x"]})", "/mesh/profile/1", "expected"},
        {R"({"shape": "blob"})", "/mesh/shape", "unknown shape 'blob'"},
        {R"({"shape": "group", "parts": []})", "/mesh/parts", "list of shapes"},
        {R"({"shape": "group", "parts": [{"shape": "box"}, {"shape": "capsule", "height": 0.1}]})",
         "/mesh/parts/1/height", "twice the radius"},
        {R"({"shape": "box", "rotation": [0, 1]})", "/mesh/rotation", "array of 3"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.mesh);
        std::string err;
        EXPECT_EQ(build(b.mesh, &err), nullptr);
        EXPECT_NE(err.find(b.path), std::string::npos) << err;
        EXPECT_NE(err.find(b.words), std::string::npos) << err;
    }
}

// Levels that draw plainer meshes take a round shape's copy with half its
// segments; a shape with nothing round has none, the plain copy stays within
// the full one's bounds, and a mesh put in place later drops it.
TEST(MeshShapes, RoundShapesCarryAPlainerCopy) {
    engine::testing::Harness h(testsupport::testOptions());
    auto shape = [&](const std::string& mesh) {
        const std::string json =
            R"({"objects": [{"name": "M", "components": [{"type": "MeshRenderer", "fields": {"mesh": )" + mesh +
            "}}]}]}";
        h.world().beginConstruction();
        engine::SceneLoader::buildScene(h.world(), nlohmann::json::parse(json), "case.json");
        h.world().endConstruction();
        auto* go = h.world().FindByPath("M");
        render::MeshShape out = go->GetComponent<render::MeshRenderer>()->mesh;
        h.world().DestroyImmediate(go);
        return out;
    };
    struct Case {
        const char* mesh;
        size_t plainTriangles;  // 0: no plain copy
    };
    const Case cases[] = {
        {R"({"shape": "box"})", 0},
        {R"({"shape": "wedge"})", 0},
        {R"({"shape": "torus", "radius": 0.3, "tube": 0.06, "segments": 32, "sides": 10})", 16u * 5u * 2u},
        // The fewest segments a round shape keeps: three around, one step of rounding.
        {R"({"shape": "torus", "radius": 0.3, "tube": 0.06, "segments": 4, "sides": 3})", 3u * 3u * 2u},
        {R"({"shape": "lathe", "profile": [[0, 0], [1, 0.2], [1, 0.8], [0, 1]], "segments": 10})", 3u * 5u * 2u},
        {R"({"shape": "roundedBox", "size": [0.3, 0.2, 0.5], "radius": 0.05, "steps": 2})",
         6u * 3u * 3u * 2u},
        // A group is plain where its parts are: the box stays, the torus halves
        // (keeping three sides).
        {R"({"shape": "group", "parts": [{"shape": "box"}, {"shape": "torus", "segments": 8, "sides": 4}]})",
         12u + 4u * 3u * 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        render::MeshShape s = shape(c.mesh);
        ASSERT_NE(s.mesh, nullptr);
        const auto plain = s.plainCopy();
        if (c.plainTriangles == 0) {
            EXPECT_EQ(plain, nullptr);
            continue;
        }
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->triangleCount(), c.plainTriangles);
        EXPECT_LT(plain->triangleCount(), s.mesh->triangleCount());
        const auto [lo, hi] = s.mesh->bounds();
        const auto [plo, phi] = plain->bounds();
        const Vec3 slack = (hi - lo) * 0.02f + Vec3(1e-5f);
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(plo, lo - slack)) && glm::all(glm::lessThanEqual(phi, hi + slack)));
        // Once the shape is gone and another mesh takes its place, the old copy is not drawn for it.
        s.mesh = render::Mesh::box(Vec3(1));
        EXPECT_EQ(s.plainCopy(), nullptr);
    }
}

}  // namespace

// The same shape data (a piece placed twice, the ghost of the ridden bike) is
// built once and its meshes are shared; other data gets its own; and the
// world keeps no mesh alive that nothing draws any more.
TEST(MeshShapes, TheSameShapeDataIsBuiltOnceAndSharedWhileDrawn) {
    engine::testing::Harness h(testsupport::testOptions());
    const std::string tyre = R"({"shape": "torus", "radius": 0.3, "tube": 0.06, "segments": 32, "sides": 10})";
    const std::string other = R"({"shape": "torus", "radius": 0.3, "tube": 0.07, "segments": 32, "sides": 10})";
    auto object = [](const char* name, const std::string& mesh) {
        return std::string(R"({"name": ")") + name +
               R"(", "components": [{"type": "MeshRenderer", "fields": {"mesh": )" + mesh + "}}]}";
    };
    auto load = [&](const std::string& objects) {
        h.world().beginConstruction();
        engine::SceneLoader::buildScene(h.world(), nlohmann::json::parse(R"({"objects": [)" + objects + "]}"),
                                        "case.json");
        h.world().endConstruction();
    };
    auto shapeOf = [&](const char* name) { return h.world().FindByPath(name)->GetComponent<render::MeshRenderer>()->mesh; };
    load(object("Front", tyre) + "," + object("Back", tyre) + "," + object("Thicker", other));
    render::MeshShape front = shapeOf("Front"), back = shapeOf("Back"), thicker = shapeOf("Thicker");
    EXPECT_EQ(front.mesh, back.mesh);
    ASSERT_NE(front.plainCopy(), nullptr);
    EXPECT_EQ(front.plainCopy(), back.plainCopy());
    EXPECT_NE(thicker.mesh, front.mesh);
    // A later load of the same data (the ghost) shares them too.
    load(object("Ghost", tyre));
    EXPECT_EQ(shapeOf("Ghost").mesh, front.mesh);

    const std::weak_ptr<const render::Mesh> gone = front.mesh, gonePlain = front.plainCopy();
    const size_t triangles = front.mesh->triangleCount();
    for (const char* name : {"Front", "Back", "Thicker", "Ghost"}) h.world().DestroyImmediate(h.world().FindByPath(name));
    front = back = thicker = {};  // this test's own copies go too
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(gonePlain.expired());
    load(object("Again", tyre));
    EXPECT_EQ(shapeOf("Again").mesh->triangleCount(), triangles);
}
