#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "testing/Harness.h"

namespace {

using engine::Vec3;
using engine::testing::Harness;

// Writes "enter:<other>" / "exit:<other>" / "hit:<other>" with the frame number.
class ContactLog : public engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    std::string who;
    void OnTriggerEnter(engine::Collider& o) override { note("enter", o); }
    void OnTriggerExit(engine::Collider& o) override { note("exit", o); }
    void OnCollisionEnter(const engine::Collision& c) override { note("hit", *c.collider); }
    void note(const char* what, engine::Collider& o) {
        log->push_back(who + " " + what + ":" + o.gameObject().name);
    }
};

struct Scene {
    Harness h;
    std::vector<std::string> log;

    engine::GameObject* trigger(const std::string& name, Vec3 pos, Vec3 size) {
        auto* go = h.world().CreateGameObject(name);
        go->transform().setPosition(pos);
        auto* b = go->AddComponent<physics::BoxCollider>();
        b->size = size;
        b->isTrigger = true;
        listen(*go);
        return go;
    }
    engine::GameObject* ball(const std::string& name, Vec3 pos, Vec3 vel, bool gravity = false) {
        auto* go = h.world().CreateGameObject(name);
        go->tag = "Player";
        go->transform().setPosition(pos);
        go->AddComponent<physics::SphereCollider>()->radius = 0.5f;
        auto* rb = go->AddComponent<physics::Rigidbody>();
        rb->useGravity = gravity;
        rb->setVelocity(vel);
        listen(*go);
        return go;
    }
    void listen(engine::GameObject& go) {
        auto* l = go.AddComponent<ContactLog>();
        l->log = &log;
        l->who = go.name;
    }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
};

TEST(Triggers, APassThroughEntersAndLeavesOnceOnBothSides) {
    Scene s;
    s.trigger("Zone", {0, 0, 10}, {4, 4, 4});
    auto* ball = s.ball("Ball", {0, 0, 0}, {0, 0, 10});
    s.h.seconds(3.f);
    EXPECT_EQ(s.log, (std::vector<std::string>{"Zone enter:Ball", "Ball enter:Zone", "Zone exit:Ball",
                                               "Ball exit:Zone"}));
    // The trigger did not slow the ball.
    EXPECT_NEAR(ball->GetComponent<physics::Rigidbody>()->velocity().z, 10.f, 1e-3f);
    EXPECT_GT(ball->transform().position().z, 25.f);
}

TEST(Triggers, EventsArriveAfterTheStepBeforeTheNextFrameUpdate) {
    Scene s;
    s.trigger("Zone", {0, 0, 0}, {4, 4, 4});
    s.ball("Ball", {0, 0, 0}, {0, 0, 0});
    // Within the first frame that runs a physics step.
    for (int i = 0; i < 3 && s.log.empty(); ++i) s.h.frames(1);
    EXPECT_EQ(s.count("Zone enter:Ball"), 1);
    s.h.seconds(1.f);
    EXPECT_EQ(s.count("Zone enter:Ball"), 1);  // staying inside is no new entry
    EXPECT_EQ(s.count("Zone exit:Ball"), 0);
}

// Leaving the world inside a trigger ends the pair without an exit, for
// every way an object can leave; the trigger then works on as before.
TEST(Triggers, AnOccupantThatLeavesTheWorldInsideGetsNoExitAndNothingBreaks) {
    enum class How { Destroy, DestroyImmediate, Deactivate, DisableCollider };
    for (How how : {How::Destroy, How::DestroyImmediate, How::Deactivate, How::DisableCollider}) {
        SCOPED_TRACE(static_cast<int>(how));
        Scene s;
        s.trigger("Zone", {0, 0, 0}, {4, 4, 4});
        auto* ball = s.ball("Ball", {0, 0, 0}, {0, 0, 0});
        s.h.frames(3);
        ASSERT_EQ(s.count("Zone enter:Ball"), 1);
        switch (how) {
            case How::Destroy: s.h.world().Destroy(ball); break;
            case How::DestroyImmediate: s.h.world().DestroyImmediate(ball); break;
            case How::Deactivate: ball->SetActive(false); break;
            case How::DisableCollider: ball->GetComponent<physics::SphereCollider>()->setEnabled(false); break;
        }
        s.h.frames(10);
        EXPECT_EQ(s.count("Zone exit:Ball"), 0);
        EXPECT_EQ(s.count("Zone enter:Ball"), 1);
        // A newcomer is still seen, once.
        s.ball("Other", {0, 0, 0}, {0, 0, 0});
        s.h.frames(3);
        EXPECT_EQ(s.count("Zone enter:Other"), 1);
        if (how == How::Deactivate) {
            // Back in the world: it enters again.
            ball->SetActive(true);
            s.h.frames(3);
            EXPECT_EQ(s.count("Zone enter:Ball"), 2);
        }
    }
}

// A receiver that destroys the other object while handling the event: the
// other side hears nothing further and no event reaches a dead object.
class Eater : public engine::Component {
public:
    int eaten = 0;
    void OnTriggerEnter(engine::Collider& o) override {
        ++eaten;
        world().DestroyImmediate(&o.gameObject());
    }
};

TEST(Triggers, DestroyingTheOtherInsideTheHandlerIsSafe) {
    Scene s;
    auto* zone = s.trigger("Zone", {0, 0, 0}, {6, 4, 4});
    auto* eater = zone->AddComponent<Eater>();
    s.ball("A", {-1.5f, 0, 0}, {0, 0, 0});
    s.ball("B", {1.5f, 0, 0}, {0, 0, 0});
    s.h.frames(5);
    EXPECT_EQ(eater->eaten, 2);
    EXPECT_EQ(s.count("A enter:Zone"), 0);  // died before its own side was told
    EXPECT_EQ(s.count("B enter:Zone"), 0);
    EXPECT_EQ(s.h.world().Find("A"), nullptr);
}

TEST(Triggers, StaticTriggersIgnoreStaticCollidersAndEachOther) {
    Scene s;
    s.trigger("Zone", {0, 0, 0}, {4, 4, 4});
    s.trigger("Zone2", {1, 0, 0}, {4, 4, 4});
    auto* wall = s.h.world().CreateGameObject("Wall");
    wall->AddComponent<physics::BoxCollider>()->size = {2, 2, 2};
    s.listen(*wall);
    s.h.frames(10);
    EXPECT_TRUE(s.log.empty());
}

// Static triggers near each other share one Bullet object; a trigger that
// leaves hands its slot to another. Events and trigger rays keep naming the
// right collider throughout, and an occupant of the moved one is not told
// anything new.
TEST(Triggers, SharedStaticTriggersKeepNamingTheirOwnColliderAsOthersLeaveAndReturn) {
    Scene s;
    auto& pw = physics::PhysicsWorld::of(s.h.world());
    auto* a = s.trigger("A", {0, 0, 0}, {4, 4, 4});
    s.trigger("B", {10, 0, 0}, {4, 4, 4});
    s.trigger("C", {20, 0, 0}, {4, 4, 4});
    auto* ball = s.ball("Ball", {20, 0, 0}, {0, 0, 0});
    s.h.frames(3);
    EXPECT_EQ(pw.setTriggers(), 3u);
    EXPECT_EQ(pw.bulletObjects(), 2);  // the three triggers and the ball
    ASSERT_EQ(s.count("C enter:Ball"), 1);

    a->SetActive(false);  // C takes A's place in the set
    s.h.frames(3);
    EXPECT_EQ(pw.setTriggers(), 2u);
    EXPECT_EQ(s.count("C exit:Ball"), 0);
    EXPECT_EQ(s.count("C enter:Ball"), 1);
    s.ball("Second", {10, 0, 0}, {0, 0, 0});
    s.h.frames(3);
    EXPECT_EQ(s.count("B enter:Second"), 1);
    physics::RaycastHit hit;
    physics::RayQuery q;
    q.hitTriggers = true;
    ASSERT_TRUE(pw.Raycast({20, 10, 0}, {0, -1, 0}, 20.f, hit, q));
    EXPECT_EQ(hit.collider->gameObject().name, "C");
    EXPECT_NEAR(hit.point.y, 2.f, 1e-3f);

    ball->GetComponent<physics::Rigidbody>()->setVelocity({0, 0, 20});
    s.h.seconds(1.f);
    EXPECT_EQ(s.count("C exit:Ball"), 1);
    a->SetActive(true);
    s.ball("Third", {0, 0, 0}, {0, 0, 0});
    s.h.frames(3);
    EXPECT_EQ(s.count("A enter:Third"), 1);
    EXPECT_EQ(s.count("B enter:Third") + s.count("C enter:Third"), 0);

    // A trigger bigger than a set's square keeps its own object, and works.
    s.trigger("Catch", {0, -30, 0}, {400, 4, 400});
    s.h.frames(2);
    EXPECT_EQ(pw.bulletObjects(), 5);  // the set, Catch and three balls
    s.ball("Falling", {0, -30, 0}, {0, 0, 0});
    s.h.frames(3);
    EXPECT_EQ(s.count("Catch enter:Falling"), 1);
}

// A trigger riding on a body (the zone on a carrier's deck), kinematic or
// dynamic, lying partly inside the body's own collider: it meets what the body
// carries it past and never the body itself, also after the body and after
// the trigger got new Bullet objects.
TEST(Triggers, ABodyBorneTriggerMeetsOthersButNeverItsOwnBody) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic);
        Scene s;
        auto* deck = s.h.world().CreateGameObject("Deck");
        deck->AddComponent<physics::BoxCollider>()->size = {4, 1, 4};
        auto* rb = deck->AddComponent<physics::Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = false;
        s.listen(*deck);
        auto* zone = s.h.world().CreateGameObject("Zone");
        zone->transform().SetParent(&deck->transform(), false);
        zone->transform().setLocalPosition({0, 1.5f, 0});  // down into the deck's top half
        auto* box = zone->AddComponent<physics::BoxCollider>();
        box->size = {4, 3, 4};
        box->isTrigger = true;
        s.listen(*zone);
        // Waits above the deck's path, in the zone's.
        s.ball("Ball", {0, 2, 10}, {0, 0, 0});

        const std::vector<std::string> pass{"Zone enter:Ball", "Deck enter:Ball", "Ball enter:Zone",
                                            "Zone exit:Ball",  "Deck exit:Ball",  "Ball exit:Zone"};
        auto ride = [&](float from, float to) {
            s.log.clear();
            const int frames = 80;
            for (int i = 0; i <= frames; ++i) {
                deck->transform().setPosition({0, 0, from + (to - from) * float(i) / frames});
                s.h.frames(1);
            }
            return s.log;
        };
        EXPECT_EQ(ride(0, 20), pass);
        // The body leaves the world and comes back: a new Bullet body.
        rb->setEnabled(false);
        s.h.frames(2);
        rb->setEnabled(true);
        EXPECT_EQ(ride(20, 0), pass);
        // The trigger leaves and comes back onto the body it rides.
        box->setEnabled(false);
        s.h.frames(2);
        box->setEnabled(true);
        EXPECT_EQ(ride(0, 20), pass);
        // The body names only the trigger riding it now, not the one before.
        ASSERT_NE(rb->bulletBody(), nullptr);
        EXPECT_EQ(rb->bulletBody()->getNumObjectsWithoutCollision(), 1);
        // Both leave, the trigger first; then the body without its trigger.
        box->setEnabled(false);
        rb->setEnabled(false);
        s.h.frames(2);
        rb->setEnabled(true);
        EXPECT_EQ(ride(20, 0), std::vector<std::string>{});
        EXPECT_EQ(rb->bulletBody()->getNumObjectsWithoutCollision(), 0);
    }
}

TEST(Collisions, AHitIsReportedOnceToBothSidesWithTheOtherCollider) {
    Scene s;
    auto* wall = s.h.world().CreateGameObject("Wall");
    wall->transform().setPosition({0, 0, 10});
    wall->AddComponent<physics::BoxCollider>()->size = {6, 6, 1};
    s.listen(*wall);
    s.ball("Ball", {0, 0, 0}, {0, 0, 12});
    s.h.seconds(3.f);
    EXPECT_EQ(s.count("Wall hit:Ball"), 1);
    EXPECT_EQ(s.count("Ball hit:Wall"), 1);
}

TEST(Rays, FirstSolidHitWithPointNormalColliderAndTag) {
    Scene s;
    auto* floor = s.h.world().CreateGameObject("Floor");
    floor->tag = "Ground";
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<physics::BoxCollider>()->size = {20, 1, 20};
    auto* ramp = s.h.world().CreateGameObject("Slope");
    ramp->transform().setPosition({5, 1, 0});
    ramp->transform().setEulerAngles({0, 0, 30});
    ramp->AddComponent<physics::BoxCollider>()->size = {4, 0.2f, 4};
    s.trigger("Zone", {0, 3, 0}, {4, 2, 4});
    auto* ball = s.ball("Ball", {-5, 1, 0}, {0, 0, 0});

    struct Case {
        Vec3 from;
        float max;
        bool triggers;
        const char* expect;  // name of the object hit, or "" for none
        Vec3 normal;
        float dist;
    };
    const float slopeTop = 1.f + 0.1f / std::cos(glm::radians(30.f));
    const Case cases[] = {
        {{0, 10, 0}, 100, false, "Floor", {0, 1, 0}, 10.f},   // through the trigger
        {{0, 10, 0}, 100, true, "Zone", {0, 1, 0}, 6.f},      // unless asked
        {{0, 10, 0}, 5, false, "", {0, 0, 0}, 0},             // too short
        {{5, 10, 0}, 100, false, "Slope", {-0.5f, 0.866f, 0}, 10.f - slopeTop},
        {{-5, 10, 0}, 100, false, "Ball", {0, 1, 0}, 8.5f},   // bodies are hit
        {{30, 10, 0}, 100, false, "", {0, 0, 0}, 0},          // nothing there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.x);
        physics::RaycastHit hit;
        physics::RayQuery q;
        q.hitTriggers = c.triggers;
        const bool got = physics::PhysicsWorld::of(s.h.world()).Raycast(c.from, {0, -1, 0}, c.max, hit, q);
        ASSERT_EQ(got, std::string(c.expect) != "");
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name, c.expect);
        EXPECT_EQ(hit.tag(), hit.collider->gameObject().tag);
        EXPECT_NEAR(hit.distance, c.dist, 1e-3f);
        EXPECT_NEAR(hit.point.y, c.from.y - c.dist, 1e-3f);
        EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.f, 1e-3f);
    }
    // A ray can leave out the caster's own body.
    physics::RaycastHit hit;
    physics::RayQuery q;
    q.ignore = ball->GetComponent<physics::Rigidbody>()->bulletBody();
    ASSERT_TRUE(physics::Physics::Raycast({-5, 10, 0}, {0, -1, 0}, hit, 100.f, q));
    EXPECT_EQ(hit.collider->gameObject().name, "Floor");
    EXPECT_EQ(hit.tag(), "Ground");
}

}  // namespace
