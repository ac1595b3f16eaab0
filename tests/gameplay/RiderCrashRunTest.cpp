#include <gtest/gtest.h>

#include "RideFixture.h"
#include "engine/GameObject.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/ResultSequence.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "vehicle_kit/RiderCrash.h"
#include "vehicle_kit/VehicleController.h"

namespace {

using engine::Vec3;
using ridetest::Ride;
using vehicle_kit::RiderCrash;

RiderCrash& crashOf(GameManager& gm) {
    RiderCrash* c = gm.PlyScript->gameObject().GetComponent<RiderCrash>();
    EXPECT_NE(c, nullptr);
    return *c;
}

engine::GameObject& riderOf(GameManager& gm) {
    RiderCrash& c = crashOf(gm);
    EXPECT_TRUE(c.rider);
    return *c.rider.get();
}

// A fall-off throws the rider: its parts leave the bike and fall, wearing
// the suit the rider wore; the revival puts the rider back on the bike,
// sitting as it rode.
TEST(RiderCrashRun, AFallThrowsTheRiderAndTheRevivalPutsItBack) {
    Ride r;
    r.h.prefs().SetInt("BikerCostume", 5);
    GameManager& gm = r.start();
    r.h.prefs().SetInt("TotalCash", gm.RevivalDiamondLimit);
    r.h.seconds(1.f);
    engine::GameObject& rider = riderOf(gm);
    const Vec3 seat = rider.transform().localPosition();
    gm.OnButtonFade();
    r.h.frames(2);
    RiderCrash& crash = crashOf(gm);
    auto doll = crash.ragdoll();
    ASSERT_EQ(doll.size(), 10u);
    EXPECT_FALSE(rider.activeInHierarchy());
    for (const char* part : {"RagdollRider", "RagdollArmL", "RagdollShinR"}) {
        engine::GameObject* p = r.h.world().FindByPath(part);
        ASSERT_NE(p, nullptr) << part;
        auto pics = p->GetComponentsInChildren<render::MeshRenderer>();
        ASSERT_FALSE(pics.empty()) << part;
        EXPECT_EQ(pics[0]->material.mainTexture, "costumes/rider5.png") << part;
    }
    const float y0 = doll[0]->transform().position().y;
    r.h.seconds(0.8f);
    ASSERT_NE(doll[0] = crash.ragdoll()[0], nullptr);
    EXPECT_LT(doll[0]->transform().position().y, y0 - 0.2f) << "the torso falls";
    const Vec3 bike = gm.PlyScript->gameObject().transform().position();
    EXPECT_GT(glm::length(doll[0]->transform().position() - (bike + Vec3(0, 0.6f, 0))), 0.3f) << "off the seat";
    // Under the black screen the bike goes back to the respawn point with its rider.
    ASSERT_TRUE(r.h.runUntil([&] { return r.shown("Canvas/RevivalPanel"); }, 5.f));
    r.h.frames(1);
    EXPECT_TRUE(rider.activeInHierarchy());
    EXPECT_FALSE(crash.crashed());
    EXPECT_EQ(r.h.world().FindByPath("RagdollRider"), nullptr);
    EXPECT_EQ(r.h.world().FindByPath("RagdollHead"), nullptr);
    ASSERT_TRUE(r.h.click("Canvas/RevivalPanel/RevivalOnDiamond"));
    ASSERT_TRUE(r.backToRiding());
    EXPECT_TRUE(rider.activeInHierarchy());
    EXPECT_LT(glm::length(rider.transform().localPosition() - seat), 0.05f);
    // A second fall throws it again.
    gm.OnButtonFade();
    r.h.frames(2);
    EXPECT_EQ(crash.ragdoll().size(), 10u);
}

// Counts what enters a trigger.
class Entries : public engine::Component {
public:
    int count = 0;
    void OnTriggerEnter(engine::Collider&) override { ++count; }
};

// The doll's parts are not the player: dropped through a checkpoint and the
// finish they are seen entering, yet neither takes them for the bike.
TEST(RiderCrashRun, TheDollNeverPassesACheckpointOrTheFinish) {
    Ride r;
    GameManager& gm = r.start();
    r.h.seconds(1.f);
    auto trigger = [&](const char* name, Vec3 at) {
        auto* go = r.h.world().CreateGameObject(name);
        go->transform().setPosition(at);
        auto* box = go->AddComponent<physics::BoxCollider>();
        box->size = {6, 6, 6};
        box->isTrigger = true;
        return go;
    };
    auto* finishObj = trigger("TestFinish", {40, 3, 0});
    auto* finish = finishObj->AddComponent<LevelComplete>();
    finish->FireWorksAndCamere = r.h.find("FireWorks");
    auto* cpObj = trigger("TestCheckpoint", {-40, 3, 0});
    auto* cp = cpObj->AddComponent<CheckPoint>();
    auto* atFinish = finishObj->AddComponent<Entries>();
    auto* atCheckpoint = cpObj->AddComponent<Entries>();
    const Vec3 respawn = gm.TempPlayerPosition;
    gm.OnButtonFade();
    r.h.frames(2);
    for (Vec3 at : {Vec3(40, 5, 0), Vec3(-40, 5, 0)}) {
        for (engine::GameObject* p : crashOf(gm).ragdoll()) {
            ASSERT_NE(p, nullptr);
            p->transform().setPosition(at + Vec3(0, 0.2f, 0) * static_cast<float>(p->name.size() % 5));
            p->GetComponent<physics::Rigidbody>()->setVelocity(Vec3(0));
        }
        r.h.frames(10);
    }
    EXPECT_GE(atFinish->count, 5) << "the parts went through the finish";
    EXPECT_GE(atCheckpoint->count, 5) << "and through the checkpoint";
    EXPECT_FALSE(gm.IsLevelComplete);
    EXPECT_FALSE(cp->passed());
    EXPECT_EQ(gm.TempPlayerPosition, respawn);
}

// A bike that lands on its back throws its rider and starts the fall-off.
TEST(RiderCrashRun, LandingUpsideDownIsAFallOff) {
    Ride r;
    GameManager& gm = r.start();
    r.h.seconds(1.f);
    engine::GameObject& bike = gm.PlyScript->gameObject();
    auto* vc = static_cast<vehicle_kit::VehicleController*>(gm.PlyScript.get());
    // On its back, resting on the road where it stands.
    const Vec3 at = bike.transform().position() + bike.transform().up() * -0.02f;
    vc->ResetEuler(at, bike.transform().eulerAngles() + Vec3(0, 0, 180));
    r.h.frames(3);
    EXPECT_TRUE(crashOf(gm).crashed());
    ASSERT_TRUE(r.h.runUntil([&] { return r.shown("Canvas/RevivalPanel"); }, 5.f));
    EXPECT_FALSE(crashOf(gm).crashed());
    EXPECT_GT(glm::dot(bike.transform().up(), Vec3(0, 1, 0)), 0.9f);
}

}  // namespace
