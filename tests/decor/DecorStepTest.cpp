// The decorative behaviours, one step each: a row per component sets up a
// small object, runs one frame (or one physics step, or calls the operation
// a scene binds), and names the change that step makes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "anim/Animation.h"
#include "decor/Dummy_Game.h"
#include "decor/FPS.h"
#include "decor/ForAnim.h"
#include "decor/GameControl.h"
#include "decor/GravityController.h"
#include "decor/MoveArrow.h"
#include "decor/MoveBalloons.h"
#include "decor/MoveBoxArrow.h"
#include "decor/MoveObjectStart.h"
#include "decor/ParticlesLife.h"
#include "decor/ROL.h"
#include "decor/RotateObject.h"
#include "decor/ScrollDot.h"
#include "decor/TestforGyro.h"
#include "decor/accelGlow.h"
#include "decor/animTest.h"
#include "decor/moveTo.h"
#include "decor/posTest.h"
#include "decor/rendererCheck.h"
#include "decor/scrollS.h"
#include "decor/wheelRotate.h"
#include "engine/Time.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "support/GameOptions.h"
#include "support/LogCapture.h"
#include "ui/Image.h"
#include "ui/Scrollbar.h"
#include "ui/Text.h"
#include "vehicle_kit/VehicleController.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::testing::Harness;

// The length of one frame in each row that doesn't set its own frameDelta. The expected values are
// worked out from it, so a row given another frame length can't use it in its check.
constexpr float kDt = 1.f / 60.f;

// Angle in degrees between two rotations.
float degreesBetween(const engine::Quat& a, const engine::Quat& b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them. Its
    // sign is dropped because q and -q are the same rotation, and the min guards acos against a
    // value rounded above 1.
    return glm::degrees(2.f * std::acos(std::min(1.f, std::fabs(glm::dot(a, b)))));
}

// A clip one second long with a single curve from 0 to `to`, so its value at time t is simply to x
// t. With `to` at 2, one frame in gives 2 x kDt.
anim::AnimationClip clip(const char* name, const char* path, const char* property, float to) {
    anim::AnimationClip c;
    c.name = name;
    c.length = 1.f;
    c.curves.push_back({path, property, {{0.f, 0.f}, {1.f, to}}});
    return c;
}

// A row works in two halves: setUp builds the object and hands back the check, which is run after
// the frames. What the check needs from the set-up has to travel in its captures.
struct Row {
    const char* component;
    // Sets the object up; returns the check to run after the step.
    std::function<std::function<void()>(Harness&, GameObject&)> setUp;
    int frames = 1;  // 0: the set-up itself makes the step (an operation or a callback)
    // Put into the harness options before the world is made, so it holds for the whole row.
    float frameDelta = kDt;
};

// A check runs after its setUp has returned, so local pointers must be captured by value.
// Capturing go or h by reference is fine, since both belong to the test body and outlive the
// check.
const Row kRows[] = {
    {"accelGlow: the press shows the glow and brightens it by one step",
     [](Harness&, GameObject& go) {
         auto* img = go.AddComponent<ui::Image>();
         img->color = {0.2f, 0.4f, 0.6f, 0.5f};
         // Hidden at the start, so that the press has to show it. The alpha then goes from 0.5 to
         // 0.55 in the one frame.
         img->setEnabled(false);
         auto* g = go.AddComponent<accelGlow>();
         g->accelGlowImg = img;
         g->glowOn();
         return std::function<void()>([img, g] {
             EXPECT_TRUE(img->enabled());
             EXPECT_FLOAT_EQ(img->color.a, 0.55f);
             EXPECT_FLOAT_EQ(img->color.r, 0.2f);  // only the alpha changes
             EXPECT_EQ(g->lastColor(), img->color);
             EXPECT_EQ(accelGlow::instance.get(), g);
         });
     }},
    {"animTest: the axis scrubs the right lean forward and the left one back, on top of the ride",
     [](Harness& h, GameObject& go) {
         // The name must match the path given to the clips below, which is how their curves find
         // this child.
         GameObject* body = h.world().CreateGameObject("Body", &go.transform());
         auto* t = go.AddComponent<animTest>();  // first: it scrubs before the player samples
         auto* a = go.AddComponent<anim::Animation>();
         // With automatic play off, slow_run can be playing at the end only because animTest
         // started it.
         a->playAutomatically = false;
         a->clips = {clip("Left_H_Down", "Body", "rotation.z", 30.f), clip("Right_H_Down", "Body", "position.x", 1.f),
                     clip("slow_run", "Body", "position.y", 2.f)};
         t->myAnim = a;
         // 0.96 is rounded to the nearest tenth, so the lean aims for a full 1.
         h.world().input().setAxis("Horizontal", 0.96f);  // in steps of 0.1: 1
         return std::function<void()>([a, body] {
             anim::AnimationState* right = (*a)["Right_H_Down"];
             anim::AnimationState* left = (*a)["Left_H_Down"];
             EXPECT_EQ(right->layer, 10);
             EXPECT_TRUE(right->additive && left->additive);
             EXPECT_EQ(left->wrapMode, anim::WrapMode::ClampForever);
             // Speed 0 keeps the player from advancing the lean by itself; its time is set by the
             // script.
             EXPECT_FLOAT_EQ(right->speed, 0.f);
             EXPECT_NEAR(right->normalizedTime(), kDt, 1e-6f);  // from 0 towards 1 by dt
             // The lean is eased twice in the frame, and the left clip gets the second result with
             // its sign turned. The first ease gives kDt, about 0.0167, and the second adds kDt of
             // what is left, for about 0.0331. The right clip above still holds the first.
             EXPECT_NEAR(left->normalizedTime(), -(kDt + (1.f - kDt) * kDt), 1e-6f);
             EXPECT_EQ((*a)["slow_run"]->wrapMode, anim::WrapMode::Loop);
             EXPECT_TRUE(a->IsPlaying("slow_run"));
             // The ride's own curve and the lean's offset both show.
             EXPECT_NEAR(body->transform().localPosition().y, 2.f * kDt, 1e-5f);
             // Right_H_Down runs x from 0 to 1, so at a normalized time of kDt its offset is kDt.
             EXPECT_NEAR(body->transform().localPosition().x, kDt, 1e-5f);
         });
     }},
    {"MoveArrow: the texture runs along u by dt x speed, v back to 0",
     [](Harness&, GameObject& go) {
         auto* r = go.AddComponent<render::MeshRenderer>();
         // Both offsets start away from 0, so that the reset of the one shows as well as the
         // movement of the other. Here u goes from 0.3 to about 0.267.
         r->material.mainTextureOffset = {0.3f, 0.7f};
         go.AddComponent<MoveArrow>()->speed = 2.f;
         return std::function<void()>([r] {
             EXPECT_NEAR(r->material.mainTextureOffset.x, 0.3f - 2.f * kDt, 1e-6f);
             EXPECT_EQ(r->material.mainTextureOffset.y, 0.f);
         });
     }},
    {"MoveBoxArrow: the texture runs along v by dt x speed, u back to 0",
     [](Harness&, GameObject& go) {
         auto* r = go.AddComponent<render::MeshRenderer>();
         r->material.mainTextureOffset = {0.3f, 0.7f};
         go.AddComponent<MoveBoxArrow>()->speed = 2.f;
         return std::function<void()>([r] {
             EXPECT_EQ(r->material.mainTextureOffset.x, 0.f);
             // The same step of 2 / 60 as for MoveArrow, but along v: 0.7 becomes about 0.667.
             EXPECT_NEAR(r->material.mainTextureOffset.y, 0.7f - 2.f * kDt, 1e-6f);
         });
     }},
    {"MoveBalloons: first heads for Min by dt x Speed; y stays",
     [](Harness&, GameObject& go) {
         // The middle of the range, so neither end interferes: one frame takes x from 5 to 4.9.
         go.transform().setLocalPosition({5.f, 3.f, 5.f});
         auto* b = go.AddComponent<MoveBalloons>();
         b->MoveOnX = true;
         b->Min = 0.f;
         b->Max = 10.f;
         b->Speed = 6.f;
         return std::function<void()>([&go] {
             EXPECT_NEAR(go.transform().localPosition().x, 5.f - 6.f * kDt, 1e-5f);
             EXPECT_EQ(go.transform().localPosition().y, 3.f);
             EXPECT_EQ(go.transform().localPosition().z, 5.f);  // MoveOnZ is off
         });
     }},
    {"ScrollDot: the first physics step puts the bar back on page one and lights its dot",
     [](Harness& h, GameObject& go) {
         auto* bar = go.AddComponent<ui::Scrollbar>();
         // All starts the wrong way round: the bar is away from page one, the first dot is off and
         // the second on. Each of the three checks therefore needs a real change.
         bar->value = 0.8f;
         GameObject* d1 = h.world().CreateGameObject("Dot1");
         GameObject* d2 = h.world().CreateGameObject("Dot2");
         d1->SetActive(false);
         auto* s = go.AddComponent<ScrollDot>();
         s->YellowDot1 = d1;
         s->YellowDot2 = d2;
         s->ScrollBar = bar;
         return std::function<void()>([bar, d1, d2] {
             EXPECT_EQ(bar->value, 0.f);
             EXPECT_TRUE(d1->activeSelf());
             EXPECT_FALSE(d2->activeSelf());
         });
     },
     2},  // the first physics step falls in the second frame
    {"scrollS: starts at startValue and eases 2 x dt of the way to 0 per physics step",
     [](Harness&, GameObject& go) {
         auto* bar = go.AddComponent<ui::Scrollbar>();
         auto* s = go.AddComponent<scrollS>();
         s->myScrollBar = bar;
         s->startValue = 1.f;
         s->stopValue = 0.1f;
         return std::function<void()>([bar, s] {
             // Two frames are 0.033 s and hold one physics step of 0.02 s, so the bar goes from 1
             // to 1 - 2 x 0.02 = 0.96. That is far from the stopValue of 0.1, and the easing is
             // still on.
             EXPECT_NEAR(bar->value, 1.f - 2.f * engine::Time::kFixedDelta, 1e-6f);
             EXPECT_TRUE(s->easing());
         });
     },
     2},
    {"wheelRotate: 600 degrees a second about local x",
     [](Harness&, GameObject& go) {
         go.AddComponent<wheelRotate>();
         return std::function<void()>([&go] {
             const engine::Quat q = go.transform().localRotation();
             // One frame gives 600 / 60 = 10 degrees, measured from the identity rotation, whose w
             // comes first.
             EXPECT_NEAR(degreesBetween(q, engine::Quat(1, 0, 0, 0)), 600.f * kDt, 1e-3f);
             // The axis may come out as +x or -x, so only its line is checked and not the
             // direction of the turn.
             EXPECT_NEAR(std::fabs(glm::axis(q).x), 1.f, 1e-4f);
         });
     }},
    {"posTest: its height starts after the target's, x and z stay",
     [](Harness& h, GameObject& go) {
         GameObject* target = h.world().CreateGameObject("Target");
         // The target's x and z differ from the object's, so that following it on those axes would
         // show.
         target->transform().setPosition({9.f, 10.f, 9.f});
         go.transform().setPosition({1.f, 0.f, 2.f});
         auto* p = go.AddComponent<posTest>();
         p->target = target;
         return std::function<void()>([&go, p] {
             const Vec3 at = go.transform().position();
             EXPECT_GT(at.y, 0.f);
             EXPECT_LT(at.y, 1.f);  // 0.3 s to get there: a small first step
             EXPECT_GT(p->velocity(), 0.f);
             EXPECT_EQ(at.x, 1.f);
             EXPECT_EQ(at.z, 2.f);
         });
     }},
    {"ParticlesLife: one frame off its five seconds",
     [](Harness&, GameObject& go) {
         auto* p = go.AddComponent<ParticlesLife>();
         return std::function<void()>([p, &go] {
             // 5 - 1/60 leaves about 4.983 s, and the object must not be marked for destruction
             // yet.
             EXPECT_NEAR(p->remaining(), 5.f - kDt, 1e-5f);
             EXPECT_FALSE(go.pendingDestroy());
         });
     }},
    {"TestforGyro: drag, handbrake and steering on the label",
     [](Harness& h, GameObject& go) {
         // The label is given no reference to the bike; it has to find the vehicle in the world by
         // itself.
         GameObject* bike = h.world().CreateGameObject("Bike");
         bike->AddComponent<physics::Rigidbody>()->drag = 0.05f;
         auto* vc = bike->AddComponent<vehicle_kit::VehicleController>();
         vc->setEnabled(false);  // its inputs stay as set
         vc->handbrakeInput = 1.f;
         vc->steerInput = -0.25f;
         auto* t = go.AddComponent<ui::Text>();
         go.AddComponent<TestforGyro>();
         // The whole text is compared, tabs and line breaks included. The drag keeps its leading
         // zero, 0.05, while the steering is written without one, as -.25.
         return std::function<void()>(
             [t] { EXPECT_EQ(t->text, "Drag :\t0.05\nHandBrake :\t1\nSteerInput :\t-.25"); });
     }},
    {"FPS: a 30 fps frame pulls the read-out from 60 by dt / (dt + 0.5) of the way",
     [](Harness&, GameObject& go) {
         auto* t = go.AddComponent<ui::Text>();
         auto* f = go.AddComponent<FPS>();
         return std::function<void()>([t, f] {
             const float dt = 1.f / 30.f;
             // With dt = 1/30 the share is (1/30) / (16/30) = 1/16. The gap of 30 shrinks by
             // 1.875, which gives 58.125, shown as 58.
             EXPECT_NEAR(f->value(), 60.f + (30.f - 60.f) * dt / (dt + 0.5f), 1e-3f);  // 58.125
             EXPECT_EQ(t->text, "Direct  / 58fps");
         });
     },
     1, 1.f / 30.f},
    {"ForAnim: a call hides this step and shows the next; only \"GO\" touches the clock",
     [](Harness& h, GameObject& go) {
         // Any name but "GO" will do. The clock is stopped below so that a step which wrongly
         // released it would be noticed.
         go.name = "3";
         GameObject* next = h.world().CreateGameObject("2");
         next->SetActive(false);
         auto* f = go.AddComponent<ForAnim>();
         f->nextGo = next;
         engine::GameTime::setTimeScale(0.f);
         f->callOther();
         return std::function<void()>([&go, next] {
             EXPECT_FALSE(go.activeSelf());
             EXPECT_TRUE(next->activeSelf());
             EXPECT_EQ(engine::GameTime::timeScale(), 0.f);
         });
     },
     0},
    {"GameControl: holding the back key quits",
     [](Harness& h, GameObject& go) {
         go.AddComponent<GameControl>();
         // Held before the frame runs, since GameControl looks at the key in its update. The quit
         // is only a flag on the platform, so the test goes on and can read it.
         h.holdKey(engine::Key::Escape);
         return std::function<void()>([&h] { EXPECT_TRUE(h.world().platform().quitRequested); });
     }},
    {"Dummy_Game: pause stops the game clock",
     [](Harness&, GameObject& go) {
         go.AddComponent<Dummy_Game>()->OnBtnPause();
         return std::function<void()>([] { EXPECT_EQ(engine::GameTime::timeScale(), 0.f); });
     },
     0},
    {"MoveObjectStart: the player entering runs a tyre's RotateObject",
     [](Harness& h, GameObject& go) {
         GameObject* tyre = h.world().CreateGameObject("Tyre");
         tyre->tag = "tyre";
         auto* spin = tyre->AddComponent<RotateObject>();
         spin->setEnabled(false);
         go.AddComponent<MoveObjectStart>()->MovingObject = tyre;
         GameObject* player = h.world().CreateGameObject("Player");
         player->tag = "Player";
         auto* c = player->AddComponent<physics::BoxCollider>();
         // The callback is called by hand after MovingObject is set, so the row needs no frame and
         // no physics contact.
         go.GetComponent<MoveObjectStart>()->OnTriggerEnter(*c);
         return std::function<void()>([spin] { EXPECT_TRUE(spin->enabled()); });
     },
     0},
    {"RotateObject: speed degrees a second about each chosen axis in the frame update",
     [](Harness&, GameObject& go) {
         // Neither IsInUpdate nor IsInFixedUpdate is set, so this also pins the default: it turns
         // in the frame update. One frame of 1/60 s is too short for a physics step, and 90 / 60 =
         // 1.5 degrees.
         auto* r = go.AddComponent<RotateObject>();
         r->Yaxis = true;
         r->speed = 90.f;
         return std::function<void()>([&go] {
             const engine::Quat q = go.transform().localRotation();
             EXPECT_NEAR(degreesBetween(q, engine::Quat(1, 0, 0, 0)), 90.f * kDt, 1e-3f);
             EXPECT_NEAR(std::fabs(glm::axis(q).y), 1.f, 1e-4f);
         });
     }},
    {"rendererCheck: coming into view and leaving it are logged",
     [](Harness&, GameObject& go) {
         auto* r = go.AddComponent<rendererCheck>();
         // The capture must exist before the two calls and still be there for the check. The
         // shared pointer in the lambda keeps it alive after setUp returns.
         auto logs = std::make_shared<testsupport::LogCapture>();
         r->OnBecameVisible();
         r->OnBecameInvisible();
         return std::function<void()>([logs] {
             EXPECT_TRUE(logs->has(spdlog::level::info, "Visible Called...."));
             EXPECT_TRUE(logs->has(spdlog::level::info, "InVisible Called...."));
         });
     },
     0},
    {"moveTo, GravityController, ROL: nothing moves",
     [](Harness& h, GameObject& go) {
         // A position and rotation known beforehand, so that a change by any of the three
         // components would show. moveTo is even given a goal and must still stay put.
         go.transform().setLocalPosition({1.f, 2.f, 3.f});
         go.AddComponent<moveTo>()->goal = h.world().CreateGameObject("Goal");
         go.AddComponent<GravityController>();
         go.AddComponent<ROL>();
         return std::function<void()>([&go] {
             EXPECT_EQ(go.transform().localPosition(), Vec3(1.f, 2.f, 3.f));
             EXPECT_EQ(go.transform().localRotation(), engine::Quat(1, 0, 0, 0));
         });
     }},
};

// Each row gets a harness of its own, so nothing a row adds to its world reaches the next.
TEST(DecorStep, EachBehavioursOneStep) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.component);
        auto o = testsupport::gameOptions();
        o.frameDelta = row.frameDelta;
        Harness h(o);
        GameObject* go = h.world().CreateGameObject("Decor");
        auto check = row.setUp(h, *go);
        // Rows with 0 frames run none here, as their set-up has already made the step.
        h.frames(row.frames);
        // Runs while the harness is still alive, since the check reads objects that belong to its
        // world.
        check();
    }
}

}  // namespace
