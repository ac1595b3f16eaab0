// The ride's effects in the real "GamePlay" scene: dust on landings and
// skids, sparks on rails, the nitro trail, the camera's jolt, and the
// fireworks of the finish.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "gameplay/FireworksShow.h"
#include "gameplay/ResultSequence.h"
#include "gameplay/RideEffects.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/FollowCamera.h"
#include "RideFixture.h"
#include "vehicle_kit/VehicleController.h"

using engine::Vec3;
using ridetest::Ride;
using vehicle_kit::VehicleController;

namespace {

// A fresh ride for each test, with raw pointers to scene objects that stay good only while r lives
// and its scene is loaded. The constructor can't use ASSERT, which returns from the function, so
// it records a failure with EXPECT and the tests assert the pointers again before using them.
struct Effects {
    Ride r;
    RideEffects* fx = nullptr;
    VehicleController* bike = nullptr;
    render::FollowCamera* cam = nullptr;
    Effects() {
        r.start();
        fx = RideEffects::instance.get();
        bike = r.h.world().FindObjectOfType<VehicleController>();
        cam = r.h.component<render::FollowCamera>("PlayerCamera");
        EXPECT_TRUE(fx && bike && cam);
        r.h.seconds(1.5f);  // settled on the start platform
    }
    // A running total that doesn't fall when particles die, so the difference between two readings
    // is what was emitted in between.
    uint64_t dust() const { return fx->Dust->emittedTotal(); }
    uint64_t sparks() const { return fx->Sparks->emittedTotal(); }
    Vec3 at() const { return bike->transform().position(); }
    // Lifts the bike straight up, keeping its heading, and waits for the landing counter to rise.
    // The counter is read after Reset, so only a touchdown from this drop counts. Two more frames
    // let the effects answer it. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void dropFrom(float metres) {
        bike->Reset(at() + Vec3(0, metres, 0), bike->transform().rotation());
        const int before = bike->landings();
        ASSERT_TRUE(r.h.runUntil([&] { return bike->landings() > before; }, 3.f)) << metres;
        r.h.frames(2);
    }
};

TEST(RideEffects, AHardLandingThrowsDustAndJoltsTheCameraABumpDoesNot) {
    Effects e;
    ASSERT_TRUE(e.fx && e.bike && e.cam);
    // Standing still: no dust from the tyres.
    uint64_t before = e.dust();
    e.r.h.seconds(0.5f);
    EXPECT_EQ(e.dust(), before);

    const int bursts = e.fx->landingBursts();  // the drop onto the course at the start may be one
    e.dropFrom(0.45f);  // a touchdown, but a soft one
    EXPECT_LT(e.bike->lastLandingImpact(), e.fx->minLandingImpact);
    // No dust from the soft drop also means that `before` still serves as the baseline for the
    // next one.
    EXPECT_EQ(e.dust(), before);
    EXPECT_EQ(e.cam->shakeAmount(), 0.f);
    EXPECT_EQ(e.fx->landingBursts(), bursts);

    e.r.h.seconds(1.f);
    e.dropFrom(1.2f);
    const float soft = e.bike->lastLandingImpact();
    ASSERT_GE(soft, e.fx->minLandingImpact);
    const uint64_t softDust = e.dust() - before;
    EXPECT_GT(softDust, 0u);
    // Compares two conditions, so the check holds on whichever side of the camera's threshold the
    // 1.2 m drop falls.
    EXPECT_EQ(e.cam->shakeAmount() > 0.f, soft >= e.fx->minShakeImpact);
    EXPECT_EQ(e.fx->landingBursts(), bursts + 1);

    // Harder: more dust. The puffs rise from the ground round the bike.
    e.r.h.seconds(1.5f);
    // Read again, so that only the dust of the 3 m drop is compared with softDust.
    before = e.dust();
    e.dropFrom(3.f);
    // The impact must beat both the previous landing and the camera's threshold, otherwise the two
    // checks below would prove nothing.
    EXPECT_GT(e.bike->lastLandingImpact(), std::max(soft, e.fx->minShakeImpact));
    EXPECT_GT(e.dust() - before, softDust);
    EXPECT_GT(e.cam->shakeAmount(), 0.f);  // a hard one jolts the camera
    for (const render::Particle& p : e.fx->Dust->particles()) EXPECT_LT(glm::distance(p.position, e.at()), 4.f);
    e.r.h.seconds(1.f);
    EXPECT_EQ(e.cam->shakeAmount(), 0.f);  // short
}

TEST(RideEffects, ASlidingTyreKicksUpDust) {
    Effects e;
    ASSERT_TRUE(e.fx && e.bike);
    e.bike->useDeviceInput = false;
    e.bike->throttleInput = 1.f;
    ASSERT_TRUE(e.r.h.runUntil([&] { return e.bike->speed() > 45.f; }, 8.f));
    const uint64_t rolling = e.dust();
    e.r.h.seconds(0.3f);
    EXPECT_EQ(e.dust(), rolling);  // rolling straight: none
    // Rear wheel locked at speed: it slides, and the dust comes from under it.
    e.bike->throttleInput = 0.f;
    e.bike->handbrakeInput = 1.f;
    e.r.h.seconds(0.4f);
    // The limit is read from the effect itself, so retuning skidSlip doesn't break the test as
    // long as a locked wheel still exceeds it.
    EXPECT_GT(e.bike->wheel(1).slip, e.fx->skidSlip);
    EXPECT_GT(e.dust(), rolling);
}

TEST(RideEffects, SparksOnlyWhileRubbingARail) {
    Effects e;
    ASSERT_TRUE(e.fx && e.bike);
    // A rail beside the bike, its inner face a few centimetres off the bike's side.
    const Vec3 p = e.at();
    // Needs the bike standing on its wheels: the contact point gives the height at which the rail
    // is placed.
    const float ground = e.bike->wheel(1).contactPoint.y;
    auto* box = e.bike->gameObject().GetComponent<physics::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // World x of the bike's +x side. For a box 0.6 wide centred on a bike at x = 0 this is 0.3.
    // The rail then goes to 0.3 + 0.05 + 0.1 = 0.45, and with half its 0.2 thickness taken off,
    // its inner face is at 0.35, 5 cm away.
    const float side = p.x + box->center.x + box->size.x * 0.5f;
    const nlohmann::json course = {
        {"name", "Rail test"},
        {"pieces",
         {{{"type", "spawn"}, {"name", "Spawn"}, {"position", {p.x, ground - 50.f, p.z}}},
          {{"type", "rail"}, {"name", "Rail"}, {"position", {side + 0.05f + 0.1f, ground, p.z - 10.f}},
           {"length", 60}, {"height", 0.9}, {"thickness", 0.2}}}}};
    std::string err;
    auto data = course::CourseData::parse(course, "rail-test", err);
    ASSERT_TRUE(data) << err;
    ASSERT_TRUE(course::BuildCourse(e.r.h.world(), data, nullptr, err)) << err;
    const size_t rails = e.fx->railCount();
    // The rail was built after the scene started, so the effect has to look for rails again. The
    // count must grow by exactly one, as the spawn piece is no rail.
    e.fx->findRails();
    ASSERT_EQ(e.fx->railCount(), rails + 1);

    // dx shifts the bike sideways from its settled place, with negative values leading away from
    // the rail, and speed is along z. The cases show that nearness without motion gives no sparks,
    // and neither does motion without nearness.
    struct Case {
        const char* what;
        float dx, speed;
        bool sparks;
    };
    const Case cases[] = {
        {"resting against it", 0.f, 0.f, false},
        {"rubbing along it", 0.f, 8.f, true},
        {"riding by a metre off", -1.f, 8.f, false},
    };
    physics::Rigidbody* rb = e.bike->rigidbody();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from p and not from where the last one ended, since 20 frames at speed
        // 8 carry the bike some 2.7 m along the rail.
        e.bike->Reset(p + Vec3(c.dx, 0.05f, 0), e.bike->transform().rotation());
        e.r.h.frames(2);
        const uint64_t before = e.sparks();
        bool scraped = false;
        for (int i = 0; i < 20; ++i) {
            // Set anew each frame so that friction can't slow the bike and contact can't push it
            // sideways. The vertical part is kept, leaving the bike to rest on its wheels as
            // usual.
            rb->setVelocity({0, rb->velocity().y, c.speed});
            e.r.h.frames(1);
            // Stays true once set: one scraping frame is enough for the rubbing case, and a single
            // one fails the other two.
            scraped = scraped || e.fx->scraping();
        }
        EXPECT_EQ(scraped, c.sparks);
        EXPECT_EQ(e.sparks() > before, c.sparks);
    }
    // The sparks fly from the rail's side.
    for (const render::Particle& s : e.fx->Sparks->particles()) EXPECT_LT(glm::distance(s.position, e.at()), 6.f);
}

TEST(RideEffects, ATrailOnlyWhileTheNitroIsHeld) {
    Effects e;
    ASSERT_TRUE(e.fx && e.bike);
    e.bike->useDeviceInput = false;
    e.bike->throttleInput = 1.f;
    e.r.h.seconds(2.f);
    EXPECT_FALSE(e.fx->nitroOn());
    EXPECT_EQ(e.fx->Trail->emittedTotal(), 0u);
    ASSERT_TRUE(e.r.h.pointerDown("Canvas/GamePlayPanel/Nos"));
    e.r.h.seconds(0.5f);
    EXPECT_TRUE(e.fx->nitroOn());
    const uint64_t lit = e.fx->Trail->emittedTotal();
    EXPECT_GT(lit, 20u);
    // The trail is laid behind the bike.
    for (const render::Particle& t : e.fx->Trail->particles())
        EXPECT_LT(glm::dot(t.position - e.at(), e.bike->transform().forward()), 0.f);
    ASSERT_TRUE(e.r.h.pointerUp("Canvas/GamePlayPanel/Nos"));
    // One frame for the release to reach the effect before the final total is read.
    e.r.h.frames(1);
    const uint64_t off = e.fx->Trail->emittedTotal();
    e.r.h.seconds(0.5f);
    EXPECT_FALSE(e.fx->nitroOn());
    EXPECT_EQ(e.fx->Trail->emittedTotal(), off);
    e.r.h.seconds(0.5f);
    EXPECT_EQ(e.fx->Trail->particleCount(), 0);  // and it fades away
}

TEST(RideEffects, TheExhaustSmokesMoreWithThrottle) {
    Effects e;
    ASSERT_TRUE(e.fx && e.bike);
    e.bike->useDeviceInput = false;
    uint64_t before = e.fx->Smoke->emittedTotal();
    e.r.h.seconds(2.f);
    // Both windows last two seconds, so the totals compare as rates: full throttle must smoke at
    // more than twice the idle rate.
    const uint64_t idle = e.fx->Smoke->emittedTotal() - before;
    EXPECT_GT(idle, 0u);
    e.bike->throttleInput = 1.f;
    before = e.fx->Smoke->emittedTotal();
    e.r.h.seconds(2.f);
    EXPECT_GT(e.fx->Smoke->emittedTotal() - before, idle * 2);
}

TEST(RideEffects, FireworksBurstInTheSkyDuringTheFinish) {
    Effects e;
    ASSERT_TRUE(e.fx && e.bike);
    auto* show = e.r.h.component<FireworksShow>("FireWorks");
    ASSERT_NE(show, nullptr);
    auto* finish = e.r.h.world().FindObjectOfType<LevelComplete>();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(show->burst(), 0);
    // Starts the finish directly, without riding the course to its end.
    finish->playerEntered();
    e.r.h.seconds(3.5f);  // riding on to the fireworks: none yet
    EXPECT_EQ(show->burst(), 0);
    ASSERT_TRUE(e.r.h.runUntil([&] { return e.r.shown("Canvas/FireworksPanel"); }, 2.f));
    e.r.h.seconds(3.f);
    EXPECT_GE(show->burst(), 3);
    // Coloured sparks, high up, in front of the fireworks camera.
    auto* bursts = show->Bursts.get();
    // Enough particles for the shares below to mean something.
    ASSERT_GT(bursts->particleCount(), 100);
    const engine::Transform& eye = show->transform();
    int inFront = 0, high = 0, coloured = 0;
    for (const render::Particle& s : bursts->particles()) {
        const Vec3 to = s.position - eye.position();
        // Within 35 degrees of the view direction: the dot product of two unit vectors is the
        // cosine of their angle, so a larger value means a smaller angle.
        if (glm::dot(glm::normalize(to), eye.forward()) > std::cos(glm::radians(35.f))) ++inFront;
        if (s.position.y > e.at().y + 8.f) ++high;
        // The gap between the strongest and weakest channel: grey or white gives 0, while a tint
        // of (1, 0.5, 0.2) gives 0.8 and counts as coloured.
        if (std::max({s.tint.r, s.tint.g, s.tint.b}) - std::min({s.tint.r, s.tint.g, s.tint.b}) > 0.3f) ++coloured;
    }
    const int n = bursts->particleCount();
    // Integer shares: with 150 particles, more than 120 must be in front and more than 50
    // coloured.
    EXPECT_GT(inFront, n * 8 / 10);
    EXPECT_GT(high, n * 8 / 10);
    EXPECT_GT(coloured, n / 3);
    // The show ends with the stage.
    ASSERT_TRUE(e.r.h.click("Canvas/FireworksPanel/Skip"));
    // Read right after the click, so one further burst in the next two seconds fails the test.
    const int done = show->burst();
    e.r.h.seconds(2.f);
    EXPECT_EQ(show->burst(), done);
}

}  // namespace
