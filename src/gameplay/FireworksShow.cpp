/*
 * Fires rockets from a line across the view and bursts them when their fuse runs out. OnEnable
 * clears the rockets and calls frame, which may move this object to look past the finish and then
 * fixes ground_ and across_, the line that launch starts from. Update does the rest: it counts
 * down to the next launch, moves the rockets, emits trails, then explodes and removes the spent
 * ones. Awake has to come first, as it seeds the random numbers and makes sure there is a colour
 * to pick.
 */
#include "gameplay/FireworksShow.h"

#include <algorithm>

#include "course/CourseBuilder.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "render/InterpolatedPose.h"
#include "vehicle_kit/VehicleController.h"

using engine::Vec3;

void FireworksShow::Awake() {
    rng_.seed(static_cast<unsigned>(seed));
    if (colors.empty())
        colors = {{1.f, 0.35f, 0.25f, 1.f}, {1.f, 0.85f, 0.3f, 1.f}, {0.4f, 0.9f, 1.f, 1.f},
                  {0.6f, 1.f, 0.45f, 1.f},  {1.f, 0.45f, 0.95f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
}

float FireworksShow::uniform(float a, float b) {
    // An empty or reversed range gives a, since uniform_real_distribution requires a not above b.
    if (b <= a) return a;
    return std::uniform_real_distribution<float>(a, b)(rng_);
}

void FireworksShow::OnEnable() {
    rockets_.clear();
    // Zero makes the first Update with a time step launch at once.
    next_ = 0.f;
    frame();
}

void FireworksShow::frame() {
    engine::Transform& t = transform();
    if (frameTheFinish) {
        // Behind the course's finish line looking on along the road; without
        // one, behind the bike.
        Vec3 at(0.f), f(0.f);
        bool found = false;
        for (auto* c : world().FindObjectsOfType<course::Course>())
            if (engine::GameObject* fin = c->finish.get()) {
                at = fin->transform().position();
                f = fin->transform().forward();
                found = true;
                break;
            }
        if (!found)
            if (auto* v = world().FindObjectOfType<vehicle_kit::VehicleController>()) {
                at = render::InterpolatedPose::on(v->gameObject()).position();
                f = v->transform().forward();
                found = true;
            }
        if (found) {
            f.y = 0.f;
            // A nearly vertical direction leaves no usable heading once flattened, and normalizing
            // a zero vector would give NaN, so +z stands in.
            f = glm::length(f) > 0.1f ? glm::normalize(f) : Vec3(0, 0, 1);
            t.setPosition(at - f * 14.f + Vec3(0, 4.f, 0));
            t.LookAt(at + f * distance + Vec3(0, height.x * 0.55f, 0));
        }
    }
    Vec3 f = t.forward();
    f.y = 0.f;
    f = glm::length(f) > 0.1f ? glm::normalize(f) : Vec3(0, 0, 1);
    across_ = Vec3(f.z, 0.f, -f.x);
    // Undoes the offset of 14 back and 4 up: with a distance of 40 the line lies 40 past the
    // finish, at its height. If the object was not moved, the line lies 54 ahead of it and 4
    // below.
    ground_ = t.position() + f * (distance + 14.f) - Vec3(0, 4.f, 0);
}

void FireworksShow::launch() {
    Rocket r;
    r.position = ground_ + across_ * uniform(-width * 0.5f, width * 0.5f);
    // The velocity stays as set at launch, so height divided by time brings the rocket up just as
    // its fuse ends: 30 in 1.5 s is 20 per second. climbTime has to stay above 0.
    const float climb = uniform(climbTime.x, climbTime.y);
    const float up = uniform(height.x, height.y);
    // Rockets slow as they climb (no gravity on the rocket itself: it drives).
    r.velocity = Vec3(0, up / climb, 0) + across_ * uniform(-2.f, 2.f);
    r.fuse = climb;
    // With six colours the draw ends at 5.999, so the cast gives 0 to 5. An upper end of 6 could
    // round to an index past the last.
    r.color = colors[static_cast<size_t>(uniform(0.f, static_cast<float>(colors.size()) - 0.001f))];
    rockets_.push_back(r);
    ++launched_;
}

void FireworksShow::explode(const Rocket& r) {
    ++burst_;
    render::ParticleSystem* b = Bursts.get();
    if (!b) return;
    render::ParticleSystem::Burst burst;
    burst.position = r.position;
    burst.spread = 180.f;
    burst.speed = burstSpeed;
    burst.tint = r.color;
    b->EmitAt(burstSize, burst);
    // A few white-hot sparks in the middle.
    burst.speed = {burstSpeed.x * 0.2f, burstSpeed.x * 0.5f};
    burst.tint = {1.f, 0.95f, 0.8f, 1.f};
    // Position and spread carry over from the first burst. The speed is lower, 2 to 5 for a
    // burstSpeed.x of 10, which keeps these sparks near the middle.
    b->EmitAt(burstSize / 6, burst);
}

void FireworksShow::Update() {
    const float dt = world().time().deltaTime;
    // With no time step nothing moves, and without this return the trails would go on emitting.
    if (dt <= 0.f) return;
    next_ -= dt;
    if (next_ <= 0.f) {
        launch();
        // At most one launch per frame: after a long frame the overshoot is dropped and not caught
        // up.
        next_ = uniform(interval.x, interval.y);
    }
    for (Rocket& r : rockets_) {
        r.position += r.velocity * dt;
        r.fuse -= dt;
        if (render::ParticleSystem* t = Trails.get()) {
            render::ParticleSystem::Burst trail;
            trail.position = r.position;
            trail.direction = Vec3(0, -1, 0);
            trail.spread = 20.f;
            trail.speed = {0.5f, 2.f};
            trail.tint = {1.f, 0.8f, 0.5f, 1.f};
            t->EmitAt(2, trail);
        }
        if (r.fuse <= 0.f) explode(r);
    }
    // The same test as for explode, so a rocket bursts once and is gone before the next Update.
    // Removal waits until the loop over the vector has ended.
    rockets_.erase(std::remove_if(rockets_.begin(), rockets_.end(), [](const Rocket& r) { return r.fuse <= 0.f; }),
                   rockets_.end());
}
