// The arcade bike as the waypoint-loop scenes instantiate it, from its
// template, on a straight road with a strip of grass beside it.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "anim/Animation.h"
#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/SceneLoader.h"
#include "ui/Image.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"
#include "vehicle/ArcadeKeys.h"
#include "vehicle/player_movement.h"
#include "vehicle/regular_raycast.h"

using engine::Vec3;
using engine::testing::Harness;

namespace {

// Builds a fresh world with a road and grass, drops the bike template onto it and lets it settle,
// so each test starts from a bike at rest. Tests then set input axes, step frames or seconds
// through the harness, and read the results from the controller or from child parts. If the
// template fails to load, the bike and controller stay null, which is why tests assert the
// controller before anything else.
struct Track {
    Harness h{testsupport::gameOptions()};
    engine::GameObject* bike = nullptr;
    player_movement* pm = nullptr;

    Track() {
        // 4 km of road along +z in 500 m pieces, grass on its left. (The
        // character mover sweeps poorly against single triangles a few
        // kilometres long: it can sink through them.)
        for (int i = 0; i < 9; ++i) {
            // The pieces are centred at z = 0, 500, ... 4000, so together they cover -250 to 4250
            // without gaps. With the bike starting at z = 0 there is road behind it as well as
            // ahead.
            const float z = -250.f + 500.f * static_cast<float>(i) + 250.f;
            // Centre -0.5 and height 1 put the top surface at y = 0. The road spans x -20 to 20
            // and the grass -100 to -20, so they meet edge to edge.
            box("Road", "road", {0, -0.5f, z}, {40, 1, 500});
            box("Grass", "grass", {-60, -0.5f, z}, {80, 1, 500});
        }
        std::string err;
        auto t = h.world().assets().load<engine::Template>("templates/arcade/bike.json", err);
        // A fatal assertion can't be used in a constructor, so this records the failure and the
        // return below leaves the pointers null.
        EXPECT_TRUE(t) << err;
        if (!t) return;
        bike = h.world().Instantiate(*t, Vec3(0, 0.3f, 0), engine::Quat(1, 0, 0, 0));
        pm = bike->GetComponent<player_movement>();
        // The bike is placed 0.3 above the road; these frames let it come down before a test
        // measures it.
        h.frames(30);
    }
    void box(const char* name, const char* tag, Vec3 at, Vec3 size) {
        auto* g = h.world().CreateGameObject(name);
        g->tag = tag;
        g->transform().setPosition(at);
        g->AddComponent<physics::BoxCollider>()->size = size;
    }
    // Paths start below the instance's root, so "bike" is the child that carries the model, not
    // the root itself. Gives null when nothing is found.
    engine::GameObject* part(const std::string& path) const {
        engine::Transform* t = bike->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    void axis(const char* name, float v) { h.world().input().setAxis(name, v); }
};

}  // namespace

TEST(ArcadeBikeTemplate, HasTheControllerItsPartsAndEveryRiderClip) {
    Track k;
    ASSERT_TRUE(k.pm);
    EXPECT_TRUE(k.bike->GetComponent<physics::CharacterController>());
    EXPECT_TRUE(k.bike->GetComponent<regular_raycast>());
    EXPECT_TRUE(k.bike->GetComponent<ArcadeKeys>());
    // Compared by pointer: the template's references must lead to the children of this very
    // instance.
    EXPECT_EQ(k.pm->bike.get(), k.part("bike"));
    EXPECT_EQ(k.pm->animation_obj.get(), k.part("bike/Rider"));
    EXPECT_EQ(k.pm->backlight1.get(), k.part("bike/backlight1"));
    EXPECT_EQ(k.pm->backlight2.get(), k.part("bike/backlight2"));
    EXPECT_EQ(k.pm->hard_break_particle.get(), k.part("hard_break_particle"));
    for (const char* hidden : {"bike/backlight1", "bike/backlight2", "hard_break_particle", "grass_dust", "stone_dust"})
        EXPECT_FALSE(k.part(hidden)->activeSelf()) << hidden;
    auto* clips = k.part("bike/Rider")->GetComponent<anim::Animation>();
    ASSERT_TRUE(clips);
    const struct {
        const char* name;
        int layer;
    } want[] = {{"slow_run", 0}, {"stop_run", 0}, {"back_walk", 0}, {"back_walk2", 0},
                {"boost_enter", 1}, {"boost", 1}, {"boost_exit", 1}, {"death", 2}};
    for (const auto& c : want) {
        // Fatal, because the layer check below dereferences the same entry.
        ASSERT_TRUE((*clips)[c.name]) << c.name;
        EXPECT_GT(clips->clipLength(c.name), 0.f) << c.name;
        EXPECT_EQ((*clips)[c.name]->layer, c.layer) << c.name;
    }
    // The scene points these at its HUD.
    EXPECT_FALSE(k.pm->needle || k.pm->breaklightImg || k.pm->AcclightImg);
}

TEST(ArcadeBikeTemplate, StandsOnItsTyresAndRidesLeansAndBrakesFromTheKeys) {
    Track k;
    ASSERT_TRUE(k.pm);
    // The model's ground line is on the road.
    EXPECT_NEAR(k.part("bike")->transform().position().y, 0.f, 0.04f);
    k.axis("Throttle", 1);
    k.h.seconds(5.f);
    EXPECT_GT(k.pm->current_speed, 40.f);
    EXPECT_GT(k.bike->transform().position().z, 100.f);
    EXPECT_NEAR(k.bike->transform().position().x, 0.f, 0.01f);
    k.axis("Horizontal", 1);
    k.h.seconds(0.5f);
    // Right turns right (the yaw falls in this right-handed engine) and leans right.
    EXPECT_LT(engine::DeltaAngle(0, k.bike->transform().eulerAngles().y), -5.f);
    // Steering turns the root but leaning tilts only the model child, hence the two transforms.
    // DeltaAngle gives a signed difference, so a yaw of 350 counts as -10.
    EXPECT_GT(engine::DeltaAngle(0, k.part("bike")->transform().localEulerAngles().z), 10.f);
    k.axis("Horizontal", 0);
    k.axis("Throttle", 0);
    k.axis("Brake", 1);
    // One frame is enough for the brake lights, well before the bike has lost its speed.
    k.h.frames(1);
    EXPECT_TRUE(k.part("bike/backlight1")->activeSelf() && k.part("bike/backlight2")->activeSelf());
    k.h.seconds(6.f);
    EXPECT_LT(k.pm->current_speed, 0.f);  // stopped and rolling back
    EXPECT_TRUE(k.part("bike/Rider")->GetComponent<anim::Animation>()->IsPlaying("back_walk2"));
}

TEST(ArcadeBikeTemplate, FlatOutThreeKilometresTakeHalfAMinuteOrMore) {
    Track k;
    ASSERT_TRUE(k.pm);
    k.axis("Throttle", 1);
    float at1500 = 0, at3000 = 0, t = 0;
    // Zero means "not reached yet". A bike that never gets to 3000 leaves the loop after 120 s of
    // game time with at3000 still 0, and fails the lower bound below.
    while (t < 120.f && at3000 == 0.f) {
        k.h.frames(1);
        t += k.h.frameDelta();
        const float z = k.bike->transform().position().z;
        if (at1500 == 0.f && z >= 1500.f) at1500 = t;
        if (z >= 3000.f) at3000 = t;
    }
    // Straight and flat out: the loops' turns, grass and rails only add to these.
    EXPECT_GT(at1500, 15.f);
    // Together the bounds ask for an average of 50 to 100 units a second over the 3000.
    EXPECT_GT(at3000, 30.f);
    EXPECT_LT(at3000, 60.f);
    EXPECT_GT(k.pm->current_speed, 100.f);
    EXPECT_LT(k.pm->current_speed, k.pm->max_speed);
}

TEST(ArcadeBikeTemplate, GrassSlowsTheBikeAndThrowsDust) {
    Track k;
    ASSERT_TRUE(k.pm);
    // The middle of the grass strip, 40 from the road's edge.
    k.bike->transform().setPosition({-60, 0.3f, 0});
    k.pm->current_speed = 80;
    k.axis("Throttle", 1);
    k.h.frames(2);
    EXPECT_TRUE(k.pm->at_grass);
    EXPECT_TRUE(k.part("grass_dust")->activeSelf());
    k.h.seconds(5.f);
    // With the throttle held, the speed settles 10 above the grass limit rather than on it.
    EXPECT_NEAR(k.pm->current_speed, k.pm->max_speed_at_grass + 10, 1.f);
}

TEST(ArcadeBikeTemplate, ASceneWiresItsHudIntoItsInstance) {
    Harness h{testsupport::gameOptions()};
    // The whole scene is built between begin and end of construction, before any frame runs.
    h.world().beginConstruction();
    // The player entry names a component the template already has: its fields are laid over that
    // component, and those it leaves out keep the template's values. Both lamps start inactive, so
    // finding them active later shows that the bike lit them.
    engine::SceneLoader::buildScene(h.world(), nlohmann::json::parse(R"({ "objects": [
        { "name": "Road", "tag": "road", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "fields": { "size": [100, 1, 100] } } ] },
        { "name": "Hud", "children": [
            { "name": "Needle", "components": [ { "type": "Image" } ] },
            { "name": "BrakeLamp", "active": false },
            { "name": "AccLamp", "active": false } ] },
        { "template": "templates/arcade/bike.json", "name": "Player", "position": [0, 0.1, 0],
          "components": [ { "type": "player_movement", "fields": {
              "needle": "Hud/Needle", "breaklightImg": "Hud/BrakeLamp", "AcclightImg": "Hud/AccLamp",
              "max_speed": 90 } } ] } ] })"), "arcade.json");
    h.world().endConstruction();
    auto* pm = h.component<player_movement>("Player");
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->needle.get(), h.component<ui::Image>("Hud/Needle"));
    EXPECT_EQ(pm->max_speed, 90.f);
    EXPECT_EQ(pm->bike.get(), h.find("Player/bike"));  // the template's own paths still hold
    h.world().input().setAxis("Throttle", 1);
    h.seconds(2.f);
    EXPECT_TRUE(h.active("Hud/AccLamp"));
    EXPECT_LT(h.find("Hud/Needle")->transform().localEulerAngles().z, 320.f);
    // The throttle is still held here, so the brake lamp has to light even while accelerating.
    h.world().input().setAxis("Brake", 1);
    h.frames(1);
    EXPECT_TRUE(h.active("Hud/BrakeLamp"));
}
