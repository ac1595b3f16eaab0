// The arrow strips a course puts on its rising ramps, kickers and speed zones:
// which pieces get one, where it lies, that it never touches the physics, and
// the scroller it takes by name when the game has one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "course/CourseDecals.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "render/MeshRenderer.h"
#include "support/Probe.h"
#include "testing/Harness.h"

namespace {

using engine::Vec3;
using engine::testing::Harness;
using nlohmann::json;

// Stands in for the game's scroller: only its type name and field matter here.
struct StandInScroller : engine::Component {
    float speed = 0.f;
};

json pieces() {
    return json::parse(R"({
      "name": "Decals",
      "pieces": [
        {"type": "spawn", "name": "Spawn", "position": [0, 0.6, 0]},
        {"type": "platform", "name": "Road", "size": [10, 1, 40]},
        {"type": "zone", "name": "SpeedZone1", "position": [0, 0, 20], "size": [12, 5, 30]},
        {"type": "zone", "name": "DriftApproach1", "position": [0, 0, 30], "size": [12, 5, 10]},
        {"type": "ramp", "name": "Up", "position": [0, 0, 40], "width": 10, "length": 20, "height": 4},
        {"type": "kicker", "name": "Kick", "position": [0, 4, 60], "width": 9, "length": 6, "height": 1.2},
        {"type": "ramp", "name": "Down", "position": [0, 5.2, 80], "width": 10, "length": 20, "height": -5.2},
        {"type": "curvedRamp", "name": "Bowl", "position": [0, 0, 100], "width": 10, "length": 30,
         "height": 6, "profile": "concave", "segments": 10},
        {"type": "finish", "name": "Finish", "position": [0, 6, 130]}
      ]})");
}

struct Built {
    Harness h;
    engine::GameObject* root = nullptr;
    course::Course* c = nullptr;

    explicit Built(bool withScroller) : h(options(withScroller)) {
        std::string err;
        auto data = course::CourseData::parse(pieces(), "courses/decals.json", err);
        EXPECT_NE(data, nullptr) << err;
        if (!data) return;
        root = course::BuildCourse(h.world(), data, nullptr, err);
        EXPECT_NE(root, nullptr) << err;
        if (root) c = root->GetComponent<course::Course>();
    }
    static Harness::Options options(bool withScroller) {
        Harness::Options o;
        o.registerTypes = [withScroller](engine::Registry& reg) {
            testsupport::registerTestTypes(reg);
            if (withScroller)
                reg.add<StandInScroller>(course::kArrowScroller).field("speed", &StandInScroller::speed);
        };
        return o;
    }
    engine::GameObject* decal(const char* piece) const {
        engine::GameObject* p = c ? c->piece(piece) : nullptr;
        engine::Transform* t = p ? p->transform().Find(course::kArrowDecalName) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
};

TEST(CourseDecals, RisingRampsKickersAndSpeedZonesGetAStripOthersNone) {
    Built b(false);
    ASSERT_NE(b.c, nullptr);
    struct Case {
        const char* piece;
        bool strip;
    };
    for (const Case& k : {Case{"Up", true}, Case{"Kick", true}, Case{"Bowl", true}, Case{"SpeedZone1", true},
                          Case{"Down", false}, Case{"DriftApproach1", false}, Case{"Road", false},
                          Case{"Finish", false}}) {
        SCOPED_TRACE(k.piece);
        engine::GameObject* d = b.decal(k.piece);
        EXPECT_EQ(d != nullptr, k.strip);
        if (!d) continue;
        auto* r = d->GetComponent<render::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->castShadows);
        EXPECT_EQ(r->material.mainTexture, "textures/chevrons.png");
        // Drawn only: nothing else on it without the game's scroller.
        EXPECT_EQ(d->components().size(), 1u);
        EXPECT_EQ(d->GetComponent<engine::Collider>(), nullptr);
    }
    // The pieces keep their places among the course's children.
    EXPECT_EQ(b.root->transform().GetChild(4)->gameObject().name, "Up");
}

TEST(CourseDecals, TheStripLiesJustAboveTheSurfaceAndRaysStillLandOnThePiece) {
    Built b(false);
    ASSERT_NE(b.c, nullptr);
    b.h.frames(1);
    auto& pw = physics::PhysicsWorld::of(b.h.world());
    for (const char* piece : {"Up", "Kick", "Bowl", "SpeedZone1"}) {
        SCOPED_TRACE(piece);
        engine::GameObject* d = b.decal(piece);
        ASSERT_NE(d, nullptr);
        const auto& mesh = *d->GetComponent<render::MeshRenderer>()->mesh.mesh;
        ASSERT_GE(mesh.positions.size(), 4u);
        const glm::mat4 m = d->transform().localToWorldMatrix();
        // At the centre of each face turned up, inside the strip, where the
        // surface below is the piece's (each of its quads is flat).
        int tops = 0;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            if (mesh.normals[mesh.indices[i]].y < 0.5f) continue;
            ++tops;
            Vec3 sum(0.f);
            for (size_t k = 0; k < 3; ++k) sum += mesh.positions[mesh.indices[i + k]];
            const Vec3 w(m * engine::Vec4(sum / 3.f, 1.f));
            physics::RaycastHit hit;
            ASSERT_TRUE(pw.Raycast(w + Vec3(0, 5, 0), {0, -1, 0}, 20.f, hit));
            EXPECT_NE(hit.collider->gameObject().name, course::kArrowDecalName);
            EXPECT_NEAR(w.y - hit.point.y, course::kArrowLift, 1e-3f) << "at z " << w.z;
        }
        EXPECT_GE(tops, 2);
    }
}

TEST(CourseDecals, TheGamesScrollerIsAddedByNameWithItsSpeed) {
    Built b(true);
    ASSERT_NE(b.c, nullptr);
    for (const char* piece : {"Up", "SpeedZone1"}) {
        engine::GameObject* d = b.decal(piece);
        ASSERT_NE(d, nullptr);
        auto* s = d->GetComponent<StandInScroller>();
        ASSERT_NE(s, nullptr) << piece;
        EXPECT_FLOAT_EQ(s->speed, course::kArrowScrollSpeed);
    }
}

TEST(CourseDecals, TheStripsUvRunsAcrossZeroToOneAndAlongByStripWidths) {
    // A straight 3 m strip over a 4 m rise in 12 m: 12.65 m along the slope.
    auto m = course::arrowStripMesh(3.f, 12.f, 4.f, 1, [](float s) { return s; }, 0.f);
    const float slope = std::sqrt(12.f * 12.f + 4.f * 4.f);
    int tops = 0;
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const Vec3 p = m->positions[i];
        if (m->normals[i].y < 0.5f) continue;  // the top only
        ++tops;
        // Facing up and back, off the slope.
        EXPECT_NEAR(m->normals[i].y, 12.f / slope, 1e-4f);
        EXPECT_NEAR(m->normals[i].z, -4.f / slope, 1e-4f);
        EXPECT_FLOAT_EQ(m->uvs[i].x, p.x < 0.f ? 0.f : 1.f);
        EXPECT_NEAR(m->uvs[i].y, p.z > 6.f ? slope / 3.f : 0.f, 1e-4f);
    }
    EXPECT_GE(tops, 4);
}

}  // namespace
