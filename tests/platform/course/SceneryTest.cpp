// Where a theme's props go: never on the road or across a jump, the same
// every time for a course, denser away from the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "course/CourseProps.h"
#include "course/CourseScenery.h"
#include "course/Theme.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "render/MeshRenderer.h"
#include "testing/Harness.h"

namespace {

using engine::Vec3;
using engine::testing::Harness;
using nlohmann::json;

const char* const kThemes[] = {"canyon", "harbour", "forest", "snow", "city"};

// A course that turns, banks, jumps a gap and climbs.
json twisty() {
    // The pieces join end to end: A covers z 0 to 60, the kicker rises 3 over z 60 to 75, the gap
    // runs to 110 and B to 150. The turn of radius 30 then leads to (30, 180), where C, rotated by
    // 90 degrees, runs along x from 30 to 110 and holds the finish at x 100.
    return json::parse(R"({
      "name": "Twisty",
      "pieces": [
        {"type": "spawn", "name": "Spawn", "position": [0, 0.6, 0]},
        {"type": "platform", "name": "A", "size": [12, 1, 60]},
        {"type": "ramp", "name": "Kick", "position": [0, 0, 60], "width": 12, "length": 15, "height": 3},
        {"type": "gap", "name": "Gap", "position": [0, 3, 75], "length": 35},
        {"type": "platform", "name": "B", "position": [0, 3, 110], "size": [12, 1, 40]},
        {"type": "bankedTurn", "name": "Turn", "position": [0, 3, 150], "width": 12, "radius": 30,
         "angle": 90, "bank": 12},
        {"type": "platform", "name": "C", "position": [30, 3, 180], "rotation": [0, 90, 0], "size": [10, 1, 80]},
        {"type": "finish", "name": "Finish", "position": [100, 3, 180], "rotation": [0, 90, 0]}
      ]})");
}

// A failed parse is recorded but does not stop the test, and null is still returned.
std::shared_ptr<const course::CourseData> parse(const json& j) {
    std::string err;
    auto d = course::CourseData::parse(j, "courses/twisty.json", err);
    EXPECT_NE(d, nullptr) << err;
    return d;
}

std::shared_ptr<const course::Theme> theme(Harness& h, const char* name) {
    std::string err;
    auto t = h.world().assets().load<course::Theme>(course::themePath(name), err);
    EXPECT_NE(t, nullptr) << err;
    return t;
}

// The road as built: each straight piece's mesh box in its own space, and
// the triangles of curved ones, seen from above.
struct Box {
    // Takes a world point into the mesh's own space, where a rotated piece is an axis-aligned box
    // again. For platform C, rotated by 90 degrees, the run along world x becomes a run along
    // local z.
    glm::mat4 toLocal;
    Vec3 lo, hi;
};
struct Road {
    std::vector<Box> boxes;
    std::vector<std::array<engine::Vec2, 3>> triangles;
};
Road builtRoad(engine::GameObject& root) {
    Road out;
    for (auto* r : root.GetComponentsInChildren<render::MeshRenderer>(true)) {
        // Scenery is what gets tested against the road, so it must not count as road. Other meshes
        // on objects that carry no CoursePiece do count, as boxes.
        if (r->gameObject().name == "Scenery" || !r->mesh.mesh) continue;
        const auto* piece = r->gameObject().GetComponent<course::CoursePiece>();
        const auto& m = *r->mesh.mesh;
        // A box round a 90 degree turn would also cover the open ground inside the bend and reject
        // props that may stand there, so the turn is kept as triangles.
        if (piece && piece->kind == "bankedTurn") {
            const glm::mat4 w = r->transform().localToWorldMatrix();
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                std::array<engine::Vec2, 3> t;
                for (int k = 0; k < 3; ++k) {
                    const Vec3 p(w * engine::Vec4(m.positions[m.indices[i + static_cast<size_t>(k)]], 1.f));
                    // Dropping the height gives the view from above: world z becomes the second
                    // coordinate, and the points tested later are built the same way.
                    t[static_cast<size_t>(k)] = engine::Vec2(p.x, p.z);
                }
                out.triangles.push_back(t);
            }
            continue;
        }
        // The box starts inside out, so the first vertex sets both corners.
        Box b{glm::inverse(r->transform().localToWorldMatrix()), Vec3(1e30f), Vec3(-1e30f)};
        for (const Vec3& p : m.positions) {
            b.lo = glm::min(b.lo, p);
            b.hi = glm::max(b.hi, p);
        }
        out.boxes.push_back(b);
    }
    return out;
}

float segmentDistance(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 ab = b - a;
    // Clamping t makes a point beyond either end measure to that end. With a (0, 0), b (10, 0) and
    // p (13, 4), t is 1.3, clamped to 1, and the distance is 5. The floor on the divisor covers a
    // segment of no length, where t becomes 0 and the distance is the one to a.
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.f, 1.f);
    return glm::length(p - (a + ab * t));
}
// From above: 0 inside the triangle, else the distance to its edges.
float triangleDistance(engine::Vec2 p, const std::array<engine::Vec2, 3>& t) {
    // The sign tells on which side of the line from a to b the point c lies; 0 means on the line.
    auto side = [](engine::Vec2 a, engine::Vec2 b, engine::Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const float s0 = side(t[0], t[1], p), s1 = side(t[1], t[2], p), s2 = side(t[2], t[0], p);
    // The point is inside when it lies on the same side of all three edges. Both signs are
    // accepted because triangles facing up and down wind opposite ways when seen from above. A
    // point on an edge counts as inside.
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return 0.f;
    return std::min({segmentDistance(p, t[0], t[1]), segmentDistance(p, t[1], t[2]), segmentDistance(p, t[2], t[0])});
}

TEST(Scenery, PropsStayOffTheRoadAndTheJumpLines) {
    Harness h;
    std::vector<std::shared_ptr<const course::CourseData>> courses = {parse(twisty())};
    for (const char* file : {"courses/course1.json", "courses/course2.json", "courses/course3.json"}) {
        std::string err;
        auto d = h.world().assets().load<course::CourseData>(file, err);
        ASSERT_NE(d, nullptr) << err;
        courses.push_back(d);
    }
    for (const auto& data : courses) {
        std::string err;
        engine::GameObject* root = course::BuildCourse(h.world(), data, nullptr, err);
        ASSERT_NE(root, nullptr) << err;
        // The road is measured from the meshes that were built, while the plan below works from
        // segments derived from the course data, so the two descriptions are checked against each
        // other.
        const auto road = builtRoad(*root);
        const auto segs = course::roadSegments(*data);
        for (const char* name : kThemes) {
            SCOPED_TRACE(data->file + " / " + name);
            auto t = theme(h, name);
            const auto plan = course::planScenery(*t, segs, -20.f, data->name);
            // Without a minimum number of props the distance checks below could pass on an empty
            // plan.
            ASSERT_GT(plan.props.size(), 20u);
            for (const auto& pl : plan.props) {
                const auto& spec = t->props[pl.spec];
                const float r = course::propShape(spec.shape).radius * pl.scale;
                // Not over any piece: the prop's footprint stays outside each
                // piece's box, seen from above in the piece's own frame.
                const float need = spec.placement == "road" ? 0.5f : r;
                // Props placed along the road need only 0.5 between their centre and a piece,
                // whatever their radius; the others must clear it by their whole scaled radius.
                for (const auto& tri : road.triangles)
                    ASSERT_GT(triangleDistance(engine::Vec2(pl.position.x, pl.position.z), tri), need)
                        << spec.shape << " at " << pl.position.x << ", " << pl.position.z;
                for (const Box& b : road.boxes) {
                    // Only x and z of the result are used, so the height of 0 fed in does not
                    // matter as long as pieces turn about the vertical axis alone.
                    const Vec3 q(b.toLocal * engine::Vec4(pl.position.x, 0.f, pl.position.z, 1.f));
                    // Each term is 0 while the point lies within the box along that axis,
                    // otherwise the gap to the nearer side. Gaps of 3 and 4 off a corner give a
                    // distance of 5.
                    const float dx = std::max({b.lo.x - q.x, q.x - b.hi.x, 0.f});
                    const float dz = std::max({b.lo.z - q.z, q.z - b.hi.z, 0.f});
                    ASSERT_GT(std::sqrt(dx * dx + dz * dz), spec.placement == "road" ? 0.5f : r)
                        << spec.shape << " at " << pl.position.x << ", " << pl.position.z;
                }
            }
        }
        // Removed at once, so the next course is built in a world without this one's pieces.
        h.world().DestroyImmediate(root);
    }
    // The gap of the twisty course (z 75..110 at x -6..6) stays clear too.
    auto t = theme(h, "forest");
    // The jump line is checked by its coordinates here, because the checks above only look at
    // meshes.
    const auto plan = course::planScenery(*t, course::roadSegments(*parse(twisty())), -20.f, "Twisty");
    for (const auto& pl : plan.props) {
        const float r = course::propShape(t->props[pl.spec].shape).radius * pl.scale;
        // The gap is widened by the prop's radius on each side. A prop of radius 2 may not have
        // its centre within z 73 to 112 while x is between -8 and 8.
        const bool inGap = pl.position.z > 75.f - r && pl.position.z < 110.f + r && std::fabs(pl.position.x) < 6.f + r;
        EXPECT_FALSE(inGap) << pl.position.x << ", " << pl.position.z;
    }
}

TEST(Scenery, TheSameCourseAndThemeGiveTheSameSceneryAndDensityGrowsAway) {
    Harness h;
    auto data = parse(twisty());
    const auto segs = course::roadSegments(*data);
    for (const char* name : kThemes) {
        SCOPED_TRACE(name);
        auto t = theme(h, name);
        // Two calls with the same arguments must agree bit for bit, so the values below are
        // compared without a tolerance. Any state carried over from one call to the next would
        // show up here.
        const auto a = course::planScenery(*t, segs, -20.f, "Twisty");
        const auto b = course::planScenery(*t, segs, -20.f, "Twisty");
        // The loop indexes both lists by the same i, so it needs equal sizes.
        ASSERT_EQ(a.props.size(), b.props.size());
        for (size_t i = 0; i < a.props.size(); ++i) {
            EXPECT_EQ(a.props[i].position, b.props[i].position);
            EXPECT_EQ(a.props[i].variant, b.props[i].variant);
            EXPECT_EQ(a.props[i].scale, b.props[i].scale);
        }
        // Another course name scatters them differently.
        const auto c = course::planScenery(*t, segs, -20.f, "Other");
        // A different number of props is already enough. Otherwise the sizes match, which keeps
        // the index in range for both lists, and the loop stops at the first position that
        // differs.
        bool differs = c.props.size() != a.props.size();
        for (size_t i = 0; !differs && i < a.props.size(); ++i) differs = a.props[i].position != c.props[i].position;
        EXPECT_TRUE(differs);
        // The ground lies groundDepth below the height passed in: a depth of 5 would put it at
        // -25.
        EXPECT_FLOAT_EQ(a.groundY, -20.f - t->groundDepth);
    }
    // Props per square metre near the road against further out, for the
    // scattered kinds of one theme.
    auto t = theme(h, "forest");
    const auto plan = course::planScenery(*t, segs, -20.f, "Twisty");
    double nearCount = 0, farCount = 0;
    for (const auto& pl : plan.props) {
        const float d = course::distanceToRoad(segs, pl.position);
        // Both bands are 30 wide, and props between 30 and 100 are left out of either count.
        if (d < 30.f) ++nearCount;
        else if (d > 100.f && d < 130.f) ++farCount;
    }
    EXPECT_GT(farCount, nearCount) << "bands of equal width: the far one is longer and denser";
    EXPECT_GT(nearCount, 0) << "but the road is not bare";
}

TEST(Scenery, EveryPropShapeHasMeshesForEachPart) {
    for (const char* s : {"rock", "boulder", "pine", "tree", "cliff", "container", "building", "quay", "streetlight",
                          "crane"}) {
        SCOPED_TRACE(s);
        const auto& shape = course::propShape(s);
        ASSERT_FALSE(shape.variants.empty());
        for (const auto& v : shape.variants) {
            // Each variant holds one mesh per part of the shape, so variants can be swapped
            // without changing how many materials are needed.
            ASSERT_EQ(v.size(), shape.parts());
            for (const auto& m : v) {
                ASSERT_NE(m, nullptr);
                EXPECT_FALSE(m->indices.empty());
                EXPECT_EQ(m->uvs.size(), m->positions.size());
                EXPECT_EQ(m->normals.size(), m->positions.size());
                // Normalising the normal of a triangle without area gives NaN, which this catches.
                for (const Vec3& n : m->normals) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
            }
        }
        EXPECT_GT(shape.radius, 0.f);
    }
    // An unknown name gives a shape without variants, not a failure, so an empty list is how a
    // caller recognises it.
    EXPECT_TRUE(course::propShape("dragon").variants.empty());
}

}  // namespace
