// The merged static mesh of a built course: the same ray hits as the pieces
// on their own, contacts and rays that name the piece, and pieces the course
// may move, hide or tag keeping their own Bullet object.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "testing/Harness.h"

namespace {

using engine::Vec3;
using engine::testing::Harness;
using nlohmann::json;

struct Ray {
    Vec3 from, dir;
};

struct Hit {
    bool hit = false;
    engine::Collider* collider = nullptr;
    float distance = 0.f;
    Vec3 normal{0.f};
};

// Leaves out triggers and anything with a rigidbody. What remains are candidates for merging, not
// a list of merged pieces.
std::vector<engine::Collider*> solidColliders(engine::GameObject& root) {
    std::vector<engine::Collider*> out;
    for (engine::Collider* c : root.GetComponentsInChildren<engine::Collider>())
        if (!c->isTrigger && !c->attachedRigidbody()) out.push_back(c);
    return out;
}

// Rays down on a grid over the course, onto every solid piece from above,
// and onto every box from its sides (rails and walls are hit side-on).
std::vector<Ray> raysOver(engine::GameObject& root) {
    std::vector<Ray> rays;
    // Inverted start values let the first point set both corners; with no solid pieces lo stays
    // above hi and the grid loops do not run.
    Vec3 lo(1e9f), hi(-1e9f);
    for (engine::Collider* c : solidColliders(root)) {
        const bool box = dynamic_cast<physics::BoxCollider*>(c) != nullptr;
        // Mesh pieces start at their origin: look a little way in, off the seam.
        const Vec3 p = c->transform().TransformPoint(box ? c->center : Vec3(0, 0, 0.5f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        rays.push_back({p + Vec3(0, 30, 0), {0, -1, 0}});
        if (!box) continue;
        // Boxes side-on at half their height (mesh pieces' origins lie on
        // their surface, where a flat ray only grazes).
        const Vec3 side = c->transform().rotation() * Vec3(1, 0, 0);
        // The two rays start 8 m out on either side and point back at the box: for p at x = 0 and
        // no rotation, from x = 8 towards -x and from x = -8 towards +x.
        rays.push_back({p + side * 8.f, -side});
        rays.push_back({p - side * 8.f, side});
    }
    // lo and hi bound the pieces' reference points, not their shapes, so the 10 m margin is there
    // for parts that reach past them.
    for (float x = lo.x - 10.f; x <= hi.x + 10.f; x += 2.7f)
        for (float z = lo.z - 10.f; z <= hi.z + 10.f; z += 2.3f) rays.push_back({{x, hi.y + 30.f, z}, {0, -1, 0}});
    return rays;
}

std::vector<Hit> cast(physics::PhysicsWorld& pw, const std::vector<Ray>& rays) {
    std::vector<Hit> out;
    out.reserve(rays.size());
    for (const Ray& r : rays) {
        physics::RaycastHit h;
        Hit x;
        // Grid rays start 30 m above the highest point, so a reach of 80 m ends 50 m below it.
        x.hit = pw.Raycast(r.from, r.dir, 80.f, h);
        if (x.hit) {
            x.collider = h.collider;
            x.distance = h.distance;
            x.normal = h.normal;
        }
        out.push_back(x);
    }
    return out;
}

class ShippedCourse : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedCourse, MergedPiecesGiveTheSameRayHitsAsPiecesOnTheirOwn) {
    Harness h;
    std::string err;
    auto* root = course::BuildCourse(h.world(), GetParam(), nullptr, err);
    ASSERT_NE(root, nullptr) << err;
    auto& pw = physics::PhysicsWorld::of(h.world());
    // Brings the new colliders into the physics world without a step; the counts and rays below
    // need them there.
    pw.sync();
    const auto solids = solidColliders(*root);
    size_t merged = 0;
    for (engine::Collider* c : solids) merged += c->merged();
    EXPECT_GT(merged, solids.size() / 2);
    EXPECT_EQ(pw.mergedColliders(), merged);
    const int objectsMerged = pw.bulletObjects();

    // Made once, so both runs cast the same rays in the same order and results can be paired by
    // index.
    const std::vector<Ray> rays = raysOver(*root);
    const std::vector<Hit> together = cast(pw, rays);

    for (engine::Collider* c : solids) {
        // Refresh after the flag change takes the piece out of the shared mesh and gives it an
        // object of its own, which the two counts below confirm.
        c->mergeStatic = false;
        c->Refresh();
    }
    const std::vector<Hit> apart = cast(pw, rays);
    EXPECT_EQ(pw.mergedColliders(), 0u);
    // The shared mesh was one object: it goes, and one comes for each merged piece. With 10
    // objects and 8 merged pieces that is 10 - 1 + 8 = 17.
    EXPECT_EQ(pw.bulletObjects(), objectsMerged - 1 + static_cast<int>(merged));

    size_t hits = 0, mismatches = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        const Hit& a = together[i];
        const Hit& b = apart[i];
        hits += a.hit;
        const bool same = a.hit == b.hit && a.collider == b.collider &&
                          std::fabs(a.distance - b.distance) < 2e-3f &&
                          glm::length(a.normal - b.normal) < 2e-3f;
        // Where two pieces meet, both are exactly as far: either may be named.
        const bool tie = a.hit && b.hit && a.collider != b.collider && std::fabs(a.distance - b.distance) < 2e-3f;
        // The counter rises only when a ray is neither the same nor a tie, and just the first five
        // are printed, so one broken piece does not flood the output.
        if (!same && !tie && ++mismatches <= 5)
            ADD_FAILURE() << "ray " << i << " from (" << rays[i].from.x << ", " << rays[i].from.y << ", "
                          << rays[i].from.z << "): merged "
                          << (a.hit ? a.collider->gameObject().name + " at " + std::to_string(a.distance) : "nothing")
                          << ", apart "
                          << (b.hit ? b.collider->gameObject().name + " at " + std::to_string(b.distance) : "nothing");
    }
    // Guards against both runs agreeing because nearly everything missed: on average more than
    // three hits per solid piece are required.
    EXPECT_GT(hits, 3 * solids.size());
}

INSTANTIATE_TEST_SUITE_P(Courses, ShippedCourse,
                         ::testing::Values("courses/course1.json", "courses/course2.json", "courses/course3.json"));

// Writes "<listener> hit:<other>".
class HitLog : public engine::Component {
public:
    // Not owned, and null until the creator sets it; that must happen before the first contact, as
    // the handler does not check it.
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const engine::Collision& c) override {
        log->push_back(gameObject().name + " hit:" + c.gameObject().name);
    }
};

// Left covers x -11 to -1 and Right 1 to 11, leaving a 2 m gap, so a ray or box over the middle of
// one cannot touch the other. Tagged, Gate and Lift each have a different reason to stay out of
// the merge: a tag, being a checkpoint's block, and being an anchor.
json twoRoads() {
    return json::parse(R"({
      "name": "Two",
      "pieces": [
        {"type": "spawn", "name": "Spawn", "position": [0, 0.6, 0]},
        {"type": "platform", "name": "Left", "position": [-6, 0, 0], "size": [10, 1, 40]},
        {"type": "platform", "name": "Right", "position": [6, 0, 0], "size": [10, 1, 40]},
        {"type": "rail", "name": "Tagged", "position": [0, 0, 45], "length": 5, "tag": "Rail"},
        {"type": "wall", "name": "Gate", "position": [0, 0, 50], "size": [10, 2, 0.5]},
        {"type": "anchor", "name": "Lift", "position": [0, 0, 60], "size": [3, 1, 3]},
        {"type": "checkpoint", "name": "CP", "position": [0, 0, 20], "block": "Gate"},
        {"type": "finish", "name": "Finish", "position": [0, 0, 38]}
      ]})");
}

struct TwoRoads {
    Harness h;
    engine::GameObject* root = nullptr;
    course::Course* course = nullptr;
    std::vector<std::string> log;

    // A constructor cannot use the ASSERT macros, which return, so failures are recorded and root
    // stays null; tests check root before going on.
    TwoRoads() {
        std::string err;
        auto data = course::CourseData::parse(twoRoads(), "courses/two.json", err);
        EXPECT_NE(data, nullptr) << err;
        if (data) root = course::BuildCourse(h.world(), data, nullptr, err);
        EXPECT_NE(root, nullptr) << err;
        if (root) course = root->GetComponent<course::Course>();
        physics::PhysicsWorld::of(h.world()).sync();
    }
    engine::Collider* collider(const char* piece) {
        return course->piece(piece)->GetComponent<engine::Collider>();
    }
    void listen(engine::GameObject& go) { go.AddComponent<HitLog>()->log = &log; }
    engine::GameObject* drop(const std::string& name, Vec3 at) {
        auto* go = h.world().CreateGameObject(name);
        go->transform().setPosition(at);
        go->AddComponent<physics::BoxCollider>()->size = Vec3(1.f);
        go->AddComponent<physics::Rigidbody>();
        listen(*go);
        return go;
    }
    // On a miss the hit comes back with a null collider, so callers test that instead of a flag.
    physics::RaycastHit down(Vec3 from) {
        physics::RaycastHit hit;
        physics::PhysicsWorld::of(h.world()).Raycast(from, {0, -1, 0}, 40.f, hit);
        return hit;
    }
};

TEST(MergedCourse, ContactsOnTheMergedMeshNameThePieceOnBothSides) {
    TwoRoads t;
    ASSERT_TRUE(t.root);
    ASSERT_TRUE(t.collider("Left")->merged());
    EXPECT_TRUE(t.collider("Right")->merged());
    t.listen(*t.course->piece("Left"));
    t.listen(*t.course->piece("Right"));
    t.drop("BoxL", {-6, 0.8f, 10});
    t.drop("BoxR", {6, 1.f, 15});
    t.h.seconds(2.f);
    auto has = [&](const std::string& e) { return std::count(t.log.begin(), t.log.end(), e); };
    EXPECT_EQ(has("BoxL hit:Left"), 1);
    EXPECT_EQ(has("Left hit:BoxL"), 1);
    EXPECT_EQ(has("BoxR hit:Right"), 1);
    EXPECT_EQ(has("Right hit:BoxR"), 1);
    // Four entries exactly: no contact was reported twice, and neither box was credited to the
    // other road, though both roads lie in one mesh.
    EXPECT_EQ(t.log.size(), 4u) << ::testing::PrintToString(t.log);
}

TEST(MergedCourse, TaggedTogglableAndMovingPiecesKeepTheirOwnObject) {
    TwoRoads t;
    ASSERT_TRUE(t.root);
    auto& pw = physics::PhysicsWorld::of(t.h.world());
    EXPECT_EQ(pw.mergedColliders(), 2u);
    EXPECT_FALSE(t.collider("Tagged")->merged());
    EXPECT_FALSE(t.collider("Gate")->merged());  // the checkpoint's block may show or hide it
    EXPECT_FALSE(t.collider("Lift")->merged());
    physics::RaycastHit hit = t.down({0, 10, 47});
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.tag(), "Rail");
    // A wheel on the lift learns its body, to ride along with it.
    hit = t.down({0, 10, 60});
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject().name, "Lift");
    EXPECT_NE(hit.rigidbody, nullptr);
    hit = t.down({-6, 10, 5});
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject().name, "Left");
    // A static road has no body to report, even though the hit came from the shared mesh's object.
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST(MergedCourse, AMergedPieceThatIsHiddenStopsRaysOnlyWhileShown) {
    TwoRoads t;
    ASSERT_TRUE(t.root);
    engine::GameObject* left = t.course->piece("Left");
    EXPECT_EQ(t.down({-6, 10, 5}).collider, t.collider("Left"));
    left->SetActive(false);
    // Cast straight after SetActive, with no sync or frame between, so a query has to pick up
    // pending changes by itself.
    physics::RaycastHit hit = t.down({-6, 10, 5});
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(t.down({6, 10, 5}).collider, t.collider("Right"));
    EXPECT_EQ(physics::PhysicsWorld::of(t.h.world()).mergedColliders(), 1u);
    left->SetActive(true);
    EXPECT_EQ(t.down({-6, 10, 5}).collider, t.collider("Left"));
    // Gone for good: its triangles go with it.
    t.h.world().Destroy(left);
    t.h.frames(1);
    EXPECT_EQ(t.down({-6, 10, 5}).collider, nullptr);
    // What is left is Right alone: a box of six faces with two triangles each.
    EXPECT_EQ(physics::PhysicsWorld::of(t.h.world()).mergedTriangles(), 12u);
}

}  // namespace
