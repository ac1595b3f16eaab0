// Rides in the platform's test harness (engine::testing::Harness: a World
// with the course and the bike and a scripted rider, no game scene, no UI;
// the game's component types are registered only for the pieces' own
// components, such as lifters, swings and barrels), headless at 60 frames a
// second. These are NOT the game's figures: the game (the GamePlay scene with
// its panels, run controller and autopilot) is timed by bench_game and
// scripts/bench_game.sh, and runs several times slower per simulated second.
// The course's Bullet objects (the merged road mesh, the trigger sets) are
// made before any timing: that is loading, timed by BM_LoadRideScene.
//
// A rider who comes off is put back on at the start 1.5 s later (the game
// puts them back at a checkpoint after a fade of about that long), so a
// fallen rider's ragdoll does not lie in the world for the rest of the run.
//
// BM_HarnessRide60s: 60 s of riding; the cost of one fixed step of the whole
//   harness ride (frame loop, the bike, course triggers, physics) against
//   Bullet's step, and harness_realtime_factor, how many times faster than
//   real time the harness ride (platform code only, not the game) runs on
//   one core. The bike's wheels are simulated inside Bullet's step (as
//   Bullet's own vehicles are); their share is reported too, as is the ratio
//   with them counted outside. "long10x" is course 3 ten times over
//   (bench/LongCourse.h).
//
// BM_RidePhysicsStepVsBareBullet/<course>: the engine's physics fixed step
//   (PhysicsWorld::fixedStep, the step the game runs 50 times a second:
//   syncing moved bodies, Bullet's step with the bike's wheel rays and
//   forces, write-back, contact and trigger events; not the components'
//   FixedUpdate nor the rest of the frame) during the harness ride, against
//   one plain Bullet step (btDiscreteDynamicsWorld::stepSimulation) of a
//   bare world made of the same course: its solid static pieces' triangles in
//   one btBvhTriangleMeshShape, its moving pieces as Bullet bodies of the
//   same boxes and masses, kinematic ones moved along the same paths before
//   each step and dynamic ones simulated (bench/BareMovers.h), no triggers,
//   and a btRaycastVehicle with two wheels driven along the same checkpoints,
//   held upright by a roll-balancing torque (back to the start when done,
//   fallen, or 20 s without reaching a checkpoint). The bare step's time
//   includes its driver and moving the pieces. Both run in one process in
//   alternating blocks of 250 steps, so a busy machine slows both alike;
//   `ratio` is ride step over bare step, `ride_bullet_step_us` the ride
//   step's part inside Bullet's step, `*_moving_bodies` the bodies each world
//   holds and `*_awake_bodies` those Bullet simulates, at the blocks' ends.
//   Every career course, then long10x.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <chrono>
#include <memory>
#include <spdlog/spdlog.h>
#include <vector>

#include "BareMovers.h"
#include "LongCourse.h"
#include "foundation/GameTypes.h"
#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "course/ScriptedRider.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "prefs/PrefsStore.h"
#include "render/MeshRenderer.h"
#include "testing/Harness.h"
#include "vehicle_kit/RiderCrash.h"
#include "vehicle_kit/VehicleController.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vec3;

engine::GameObject* buildCourse(engine::testing::Harness& h, const std::string& which, std::string& err) {
    if (which != "long10x") return course::BuildCourse(h.world(), which, nullptr, err);
    auto data = course::CourseData::parse(bench::longCourse(STUNTBIKE_ASSETS_DIR), "courses/long10x.json", err);
    return data ? course::BuildCourse(h.world(), data, nullptr, err) : nullptr;
}

// The game's component types, for the pieces' own components (lifters,
// barrels, zones) of the later courses.
engine::testing::Harness::Options harnessOptions() {
    engine::testing::Harness::Options o;
    o.registerTypes = registerGameTypes;
    return o;
}

// A course, the first bike on its spawn, and the scripted rider.
struct HarnessRide {
    engine::testing::Harness h{harnessOptions()};
    course::Course* course = nullptr;
    engine::GameObject* bike = nullptr;
    vehicle_kit::VehicleController* vc = nullptr;
    std::unique_ptr<course::ScriptedRider> rider;
    uint64_t restarts = 0, crashes = 0;
    int offFrames = 0;  // frames since the rider came off
    std::string error;

    explicit HarnessRide(const std::string& which) {
        auto* root = buildCourse(h, which, error);
        if (!root) return;
        course = root->GetComponent<course::Course>();
        auto t = h.world().assets().load<engine::Template>("templates/bikes/bike0.json", error);
        if (!t) return;
        bike = h.world().Instantiate(*t, course->spawn->transform().position(), course->spawn->transform().rotation());
        vc = bike->GetComponent<vehicle_kit::VehicleController>();
        rider = std::make_unique<course::ScriptedRider>(*course, *vc);
        // The course's Bullet objects (the merged mesh, the trigger set) are
        // made now, not in the first timed step: that is loading.
        physics().sync();
    }
    bool ok() const { return rider != nullptr; }
    physics::PhysicsWorld& physics() { return physics::PhysicsWorld::of(h.world()); }
    void frame() {
        // A rider who came off is put back on the bike at the start 1.5 s
        // later, as the game puts them back at a checkpoint after its fade.
        auto* crash = bike->GetComponent<vehicle_kit::RiderCrash>();
        offFrames = crash && crash->crashed() ? offFrames + 1 : 0;
        if (rider->done() || bike->transform().position().y < -20.f || offFrames > 90) {
            if (crash && crash->crashed()) crash->Restore(), ++crashes;
            offFrames = 0;
            rider->restart();
            ++restarts;
        }
        rider->step();
        h.frames(1);
    }
};

void BM_HarnessRide60s(benchmark::State& state, const char* coursePath) {
    spdlog::set_level(spdlog::level::warn);
    HarnessRide ride(coursePath);
    if (!ride.ok()) {
        state.SkipWithError(ride.error.c_str());
        return;
    }
    auto& pw = ride.physics();
    const int frames = 60 * 60;
    double wall = 0, bullet = 0, system = 0, wheels = 0;
    uint64_t steps = 0;
    for (auto _ : state) {
        ride.rider->restart();
        const uint64_t s0 = pw.steps;
        const auto b0 = pw.bulletTime;
        const auto y0 = pw.systemTime;
        const auto a0 = pw.stepActionTime;
        const auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) ride.frame();
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        bullet += std::chrono::duration<double>(pw.bulletTime - b0).count();
        system += std::chrono::duration<double>(pw.systemTime - y0).count();
        wheels += std::chrono::duration<double>(pw.stepActionTime - a0).count();
        steps += pw.steps - s0;
    }
    const double perStep = wall / double(steps) * 1e6;
    const double bulletPerStep = bullet / double(steps) * 1e6;
    state.counters["us_per_step"] = perStep;
    state.counters["bullet_us_per_step"] = bulletPerStep;
    state.counters["whole_over_bullet"] = perStep / bulletPerStep;
    const double wheelsPerStep = wheels / double(steps) * 1e6;
    state.counters["wheels_us_per_step"] = wheelsPerStep;
    state.counters["whole_over_bullet_without_wheels"] = perStep / (bulletPerStep - wheelsPerStep);
    // The physics system's whole step (Bullet plus syncing, write-back and contacts).
    state.counters["physics_us_per_step"] = system / double(steps) * 1e6;
    state.counters["harness_realtime_factor"] = 60.0 * double(state.iterations()) / wall;
    state.counters["restarts"] = double(ride.restarts) / double(state.iterations());
    state.counters["bullet_objects"] = pw.bulletObjects();
}

BENCHMARK_CAPTURE(BM_HarnessRide60s, course3, "courses/course3.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HarnessRide60s, course1, "courses/course1.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HarnessRide60s, long10x, "long10x")->Unit(benchmark::kMillisecond);

// ------------------------------------------------ bare btRaycastVehicle

// The course's solid, static pieces as one triangle mesh, from the meshes
// they are drawn with (the same triangles their colliders use).
struct CourseTriangles {
    std::vector<float> verts;
    std::vector<int> tris;
};

CourseTriangles courseTriangles(engine::GameObject& root) {
    CourseTriangles out;
    for (engine::Collider* c : root.GetComponentsInChildren<engine::Collider>()) {
        if (c->isTrigger || c->gameObject().GetComponentInParent<physics::Rigidbody>()) continue;
        auto* r = c->gameObject().GetComponent<render::MeshRenderer>();
        if (!r || !r->mesh.mesh) continue;
        const render::Mesh& m = *r->mesh.mesh;
        const glm::mat4 w = c->transform().localToWorldMatrix();
        const int base = static_cast<int>(out.verts.size() / 3);
        for (const Vec3& p : m.positions) {
            const Vec3 q = Vec3(w * engine::Vec4(p, 1.f));
            out.verts.insert(out.verts.end(), {q.x, q.y, q.z});
        }
        for (uint32_t i : m.indices) out.tris.push_back(base + static_cast<int>(i));
    }
    return out;
}

class BareVehicle {
public:
    BareVehicle(engine::GameObject& courseRoot, const course::Course& c, const vehicle_kit::VehicleController& bike,
                float mass, int wheels)
        : geometry_(courseTriangles(courseRoot)),
          dispatcher_(&config_),
          world_(&dispatcher_, &broadphase_, &solver_, &config_),
          raycaster_(&world_),
          movers_(world_, *c.data),
          mass_(mass) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        arrays_ = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(geometry_.tris.size() / 3), geometry_.tris.data(), 3 * int(sizeof(int)),
            static_cast<int>(geometry_.verts.size() / 3), geometry_.verts.data(), 3 * int(sizeof(float)));
        ground_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
        // A static rigid body: the vehicle's raycaster only stands on those.
        groundBody_ = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0.f, nullptr, ground_.get(), btVector3(0, 0, 0)));
        world_.addRigidBody(groundBody_.get());

        chassisShape_ = std::make_unique<btBoxShape>(btVector3(0.225f, 0.275f, 0.8f));
        btVector3 inertia;
        chassisShape_->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, chassisShape_.get(), inertia);
        chassis_ = std::make_unique<btRigidBody>(ci);
        chassis_->setActivationState(DISABLE_DEACTIVATION);
        world_.addRigidBody(chassis_.get());

        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = bike.springRate / mass;
        tuning.m_suspensionDamping = bike.damperRate / mass;
        tuning.m_suspensionCompression = bike.damperRate / mass;
        tuning.m_frictionSlip = bike.grip;
        tuning.m_maxSuspensionTravelCm = bike.suspensionLength * 100.f;
        tuning_ = tuning;
        vehicle_ = std::make_unique<btRaycastVehicle>(tuning_, chassis_.get(), &raycaster_);
        vehicle_->setCoordinateSystem(0, 1, 2);
        world_.addAction(vehicle_.get());
        const Vec3 axles[2] = {bike.frontAxle, bike.rearAxle};
        for (int i = 0; i < wheels; ++i) {
            const Vec3 a = axles[i % 2];
            const float side = wheels == 4 ? (i < 2 ? 0.3f : -0.3f) : 0.f;
            vehicle_->addWheel(btVector3(side, a.y, a.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               bike.suspensionLength, bike.wheelRadius, tuning_, i % 2 == 0);
        }
        for (const auto& cp : c.checkpoints) targets_.push_back(cp->transform().position());
        if (c.finish) targets_.push_back(c.finish->transform().position());
        spawnPos_ = c.spawn->transform().position();
        spawnRot_ = c.spawn->transform().rotation();
        lowest_ = spawnPos_.y;
        for (size_t i = 1; i < geometry_.verts.size(); i += 3) lowest_ = std::min(lowest_, geometry_.verts[i]);
        restart();
    }
    ~BareVehicle() {
        world_.removeAction(vehicle_.get());
        world_.removeRigidBody(chassis_.get());
        world_.removeRigidBody(groundBody_.get());
    }

    void restart() {
        btTransform t;
        t.setOrigin(btVector3(spawnPos_.x, spawnPos_.y + 0.4f, spawnPos_.z));
        t.setRotation(btQuaternion(spawnRot_.x, spawnRot_.y, spawnRot_.z, spawnRot_.w));
        chassis_->setWorldTransform(t);
        chassis_->setInterpolationWorldTransform(t);
        chassis_->setLinearVelocity(btVector3(0, 0, 0));
        chassis_->setAngularVelocity(btVector3(0, 0, 0));
        chassis_->clearForces();
        vehicle_->resetSuspension();
        world_.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(chassis_->getBroadphaseHandle(),
                                                                              &dispatcher_);
        next_ = 0;
        sinceTarget_ = 0;
    }

    // One fixed step: the driver, then Bullet's step with the vehicle.
    void step() {
        const btTransform& t = chassis_->getWorldTransform();
        const btVector3 p = t.getOrigin();
        // Done, fallen, or stuck (no new target for 20 s): back to the start.
        if (next_ >= targets_.size() || p.y() < lowest_ - 20.f || ++sinceTarget_ > 1000) {
            restart();
            ++restarts;
        }
        const btMatrix3x3& b = t.getBasis();
        const btVector3 fwd = b.getColumn(2), up = b.getColumn(1);
        while (next_ < targets_.size()) {
            const Vec3 d = Vec3(p.x(), p.y(), p.z()) - targets_[next_];
            if (glm::length(glm::vec2(d.x, d.z)) < 8.f) ++next_, ++targetsReached, sinceTarget_ = 0;
            else break;
        }
        float steer = 0.f, force = 0.f;
        if (next_ < targets_.size()) {
            const Vec3 to = targets_[next_] - Vec3(p.x(), p.y(), p.z());
            float err = std::atan2(to.x, to.z) - std::atan2(fwd.x(), fwd.z());
            while (err > glm::pi<float>()) err -= glm::two_pi<float>();
            while (err < -glm::pi<float>()) err += glm::two_pi<float>();
            steer = std::clamp(err * 1.5f, -0.4f, 0.4f);
            const float kmh = float(vehicle_->getCurrentSpeedKmHour());
            force = std::fabs(err) < 0.2f && kmh < 70.f ? 1800.f : 0.f;
        }
        for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
            const bool front = vehicle_->getWheelInfo(i).m_bIsFrontWheel;
            vehicle_->setSteeringValue(front ? steer : 0.f, i);
            vehicle_->applyEngineForce(front ? 0.f : force, i);
        }
        // Hold it upright about its heading, as a rider would.
        const btVector3 err = up.cross(btVector3(0, 1, 0));
        const btScalar rollErr = err.dot(fwd), rollRate = chassis_->getAngularVelocity().dot(fwd);
        chassis_->applyTorque(fwd * (rollErr * 80.f - rollRate * 12.f) * mass_ * 0.1f);
        movers_.move(0.02f);
        world_.stepSimulation(0.02f, 0, 0.02f);
        movers_.afterStep(chassis_.get(), int(++steps_));
    }
    btDiscreteDynamicsWorld& world() { return world_; }

    uint64_t restarts = 0;
    uint64_t targetsReached = 0;

private:
    CourseTriangles geometry_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btDefaultVehicleRaycaster raycaster_;
    bench::BareMovers movers_;
    uint64_t steps_ = 0;
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::unique_ptr<btBvhTriangleMeshShape> ground_;
    std::unique_ptr<btRigidBody> groundBody_;
    std::unique_ptr<btBoxShape> chassisShape_;
    std::unique_ptr<btRigidBody> chassis_;
    btRaycastVehicle::btVehicleTuning tuning_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    std::vector<Vec3> targets_;
    size_t next_ = 0;
    int sinceTarget_ = 0;  // steps since the last target
    Vec3 spawnPos_{0.f};
    engine::Quat spawnRot_{1, 0, 0, 0};
    float lowest_ = 0.f;
    float mass_ = 1.f;
};

// Bodies Bullet simulates this step (kinematic or dynamic, not asleep), as
// seen at the end of a block.
int awake(btDiscreteDynamicsWorld& w) {
    int n = 0;
    for (int i = 0; i < w.getNonStaticRigidBodies().size(); ++i)
        if (w.getNonStaticRigidBodies()[i]->isActive()) ++n;
    return n;
}

void BM_RidePhysicsStepVsBareBullet(benchmark::State& state, const std::string& coursePath, int wheels) {
    spdlog::set_level(spdlog::level::warn);
    HarnessRide ride(coursePath);
    if (!ride.ok()) {
        state.SkipWithError(ride.error.c_str());
        return;
    }
    auto& pw = ride.physics();
    BareVehicle bare(ride.course->gameObject(), *ride.course, *ride.vc,
                     ride.vc->rigidbody()->mass, wheels);
    constexpr int kBlock = 250;  // steps, 5 s of riding
    Clock::duration rideStep{}, rideWhole{}, bareStep{}, rideBullet{};
    uint64_t rideSteps = 0, bareSteps = 0, rideAwake = 0, bareAwake = 0;
    for (auto _ : state) {
        const auto y0 = pw.systemTime;
        const auto b0 = pw.bulletTime;
        const uint64_t s0 = pw.steps;
        const auto t0 = Clock::now();
        while (pw.steps - s0 < kBlock) ride.frame();
        rideWhole += Clock::now() - t0;
        rideAwake += uint64_t(awake(pw.bullet())) * (pw.steps - s0);
        rideStep += pw.systemTime - y0;
        rideBullet += pw.bulletTime - b0;
        rideSteps += pw.steps - s0;
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) bare.step();
        bareStep += Clock::now() - t1;
        bareAwake += uint64_t(awake(bare.world())) * kBlock;
        bareSteps += kBlock;
    }
    auto us = [](Clock::duration d, uint64_t n) { return std::chrono::duration<double, std::micro>(d).count() / double(n); };
    const double ride_us = us(rideStep, rideSteps), bare_us = us(bareStep, bareSteps);
    state.counters["ride_step_us"] = ride_us;
    state.counters["bare_step_us"] = bare_us;
    state.counters["ratio"] = ride_us / bare_us;
    state.counters["harness_frame_loop_us_per_step"] = us(rideWhole, rideSteps);
    state.counters["ride_bullet_step_us"] = us(rideBullet, rideSteps);
    state.counters["bullet_objects"] = pw.bulletObjects();
    state.counters["ride_moving_bodies"] = double(pw.bullet().getNonStaticRigidBodies().size());
    state.counters["bare_moving_bodies"] = double(bare.world().getNonStaticRigidBodies().size());
    state.counters["ride_awake_bodies"] = double(rideAwake) / double(rideSteps);
    state.counters["bare_awake_bodies"] = double(bareAwake) / double(bareSteps);
    state.counters["ride_restarts"] = double(ride.restarts);
    state.counters["ride_crashes"] = double(ride.crashes);
    state.counters["bare_restarts"] = double(bare.restarts);
    state.counters["bare_targets"] = double(bare.targetsReached);
}

// Every career course, then the long one.
const bool registeredStepBenches = [] {
    std::vector<std::string> courses;
    for (int c = 1; c <= 17; ++c) courses.push_back("course" + std::to_string(c));
    courses.push_back("long10x");
    for (const std::string& name : courses) {
        const std::string path = name == "long10x" ? name : "courses/" + name + ".json";
        benchmark::RegisterBenchmark(("BM_RidePhysicsStepVsBareBullet/" + name).c_str(),
                                     [path](benchmark::State& st) { BM_RidePhysicsStepVsBareBullet(st, path, 2); })
            ->Iterations(120)
            ->Repetitions(name == "long10x" ? 1 : 3)
            ->ReportAggregatesOnly(name != "long10x")
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

// ------------------------------------------------ loading the ride's scene

// BM_LoadRideScene: the game's "GamePlay" scene (panels, run controller,
// the course with its scenery and the bike) loaded for one course, then the
// physics world made ready (the merged road mesh, the trigger sets): what the
// player waits for between pressing Play and the first frame, without the
// window's uploads to the GPU. Each load is in a fresh harness, so the course
// and theme files are read and parsed cold (the assets' cache is empty);
// `first_frame_ms` is the first frame after it (every component's Start).
void BM_LoadRideScene(benchmark::State& state, bool longCourse) {
    const int course = longCourse ? 0 : static_cast<int>(state.range(0));
    spdlog::set_level(spdlog::level::warn);
    engine::testing::Harness::Options options = harnessOptions();
    if (longCourse) {
        // The built-in assets with course 1 replaced by long10x.
        options.assetsDir = std::filesystem::temp_directory_path() / "sb-bench-ride-long10x";
        if (!bench::longCourseAssets(STUNTBIKE_ASSETS_DIR, options.assetsDir)) {
            state.SkipWithError("cannot write the long course's assets");
            return;
        }
    }
    double loadMs = 0, frameMs = 0;
    for (auto _ : state) {
        engine::testing::Harness h{options};
        h.prefs().SetInt("level_number", course);
        h.prefs().SetInt("show_tutorial", 1);
        std::string err;
        const auto t0 = Clock::now();
        if (!h.loadScene("GamePlay", &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        physics::PhysicsWorld::of(h.world()).sync();
        const auto t1 = Clock::now();
        h.frames(1);
        const auto t2 = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.SetIterationTime(ms / 1e3);
        loadMs += ms;
        frameMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["load_ms"] = loadMs / double(state.iterations());
    state.counters["first_frame_ms"] = frameMs / double(state.iterations());
}

void LoadArgs(benchmark::internal::Benchmark* b) {
    for (int c = 0; c < 17; ++c) b->Arg(c);
    b->ArgName("course_from_0")->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_LoadRideScene, career, false)->Apply(LoadArgs);
BENCHMARK_CAPTURE(BM_LoadRideScene, long10x, true)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
