// The autopilot's look at the moving obstacles ahead: the lifters and
// swings near its line, and whether one would be in the way when the bike
// got there.
#include <algorithm>
#include <cmath>

#include "gameplay/Autopilot.h"
#include "physics/Collider.h"
#include "vehicle/TrackZones.h"
#include "vehicle_kit/VehicleController.h"

namespace {
engine::Vec3 flat(engine::Vec3 v) {
    v.y = 0.f;
    return v;
}
}  // namespace

void Autopilot::lookAtObstacles() const {
    if (obstaclesAt_ == world_.structureVersion()) return;
    obstaclesAt_ = world_.structureVersion();
    lifters_.clear();
    swings_.clear();
    for (CarLifter* l : world_.FindObjectsOfType<CarLifter>())
        lifters_.push_back({l, l->gameObject().GetComponentInChildren<Tyre>() != nullptr,
                            l->gameObject().GetComponent<physics::BoxCollider>()});
    for (Limit_rotation* r : world_.FindObjectsOfType<Limit_rotation>())
        swings_.push_back({r, r->gameObject().GetComponent<physics::BoxCollider>()});
}

bool Autopilot::segmentMayEnter(glm::vec2 a, glm::vec2 b, glm::vec2 lo, glm::vec2 hi, float margin) {
    // The share of the segment within each slab, narrowed axis by axis.
    float t0 = 0.f, t1 = 1.f;
    for (int k = 0; k < 2; ++k) {
        const float l = lo[k] - margin, h = hi[k] + margin, d = b[k] - a[k];
        if (std::fabs(d) < 1e-6f) {  // across the slab: the margin covers the rest of it
            if (a[k] < l || a[k] > h) return false;
            continue;
        }
        float ta = (l - a[k]) / d, tb = (h - a[k]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

namespace {

// A lifter's height `t` seconds on, stepped the way it moves itself from
// now in steps of 1/60 s. Asked for later and later times it carries on
// from the step it reached, so a look over a window of times steps once.
class LifterAhead {
public:
    explicit LifterAhead(const CarLifter& l) : l_(l), y_(l.transform().localPosition().y), up_(l.IsUp) {}
    float at(float t) {
        const float dt = 1.f / 60.f;
        auto sign = [](float v) { return v >= 0.f ? 1.f : -1.f; };
        for (; s_ < t; s_ += dt) {
            const float target = up_ ? l_.Max : l_.Min;
            const float step = l_.Speed * dt;
            y_ = std::fabs(target - y_) <= step ? target : y_ + (target > y_ ? step : -step);
            if (up_ && y_ >= l_.Max - 0.5f * sign(l_.Max)) up_ = false;
            else if (!up_ && y_ <= l_.Min - 0.5f * sign(l_.Min)) up_ = true;
        }
        return y_;
    }

private:
    const CarLifter& l_;
    float y_;
    bool up_;
    float s_ = 0.f;
};

// A swing's angle `t` seconds on, the same way.
class SwingAhead {
public:
    explicit SwingAhead(const Limit_rotation& r)
        : r_(r), a_(r.tempZValue), right_(r.isRotateRight), k_(std::clamp(1.f / 60.f * r.SpeedValue, 0.f, 1.f)) {}
    float at(float t) {
        const float dt = 1.f / 60.f;
        for (; s_ < t; s_ += dt) {
            if (right_) {
                a_ += (r_.MinRotationValue - a_) * k_;
                if (a_ < r_.MinRotationValue + r_.wait) right_ = false;
            } else {
                a_ += (r_.MaxRotationValue - a_) * k_;
                if (a_ > r_.MaxRotationValue - r_.wait) right_ = true;
            }
        }
        return a_;
    }

private:
    const Limit_rotation& r_;
    float a_;
    bool right_;
    float k_;
    float s_ = 0.f;
};

// Seconds to cover `d` metres from `v` m/s speeding up at `a` m/s².
float timeToCover(float d, float v, float a) {
    if (d <= 0.f) return 0.f;
    return (-v + std::sqrt(v * v + 2.f * a * d)) / a;
}

}  // namespace

bool Autopilot::obstacleInTheWay(const vehicle_kit::VehicleController& v, const engine::Vec3& fwd) const {
    const engine::Vec3 pos = v.transform().position();
    const float speed = v.speed() / 3.6f;
    const float ground = v.wheel(1).grounded ? v.wheel(1).contactPoint.y : pos.y - 0.6f;
    // The times the bike would be within `reach` metres of a point `d` ahead.
    auto window = [&](float d, float reach, float& from, float& to) {
        // Early as it would get there speeding up a little harder than it has been, late
        // as it would leave a little slower.
        from = timeToCover(d - reach - 1.2f, speed, accel_ * 1.2f) - 0.2f;
        to = timeToCover(d + reach + 1.2f, speed, accel_ * 0.8f) + 0.2f;
    };
    auto near = [&](const engine::Vec3& p, float& d) {
        const engine::Vec3 to = flat(p - pos);
        d = glm::dot(to, fwd);
        // Starting slowly from far off, the time of arrival is too rough a guess: ride closer first.
        // Fast, it looks as far as it needs to stop.
        const float range = speed < 4.f ? 18.f : std::max(45.f, speed * speed / 12.f + 20.f);
        return d > -1.f && d < range && glm::length(to - fwd * d) < 10.f;
    };
    // Only the next one counts: the bike waits between them if it must.
    // How far on each one near the line ahead is (NaN: not in the running;
    // decks are ridden on, not waited for).
    lookAtObstacles();
    float nearest = 1e9f;
    lifterAhead_.resize(lifters_.size());
    swingAhead_.resize(swings_.size());
    for (size_t i = 0; i < lifters_.size(); ++i) {
        const Lifter& it = lifters_[i];
        float d = 0.f;
        const bool in = it.lifter->isActiveAndEnabled() && !it.deck && near(it.lifter->transform().position(), d);
        lifterAhead_[i] = in ? d : NAN;
        if (in) nearest = std::min(nearest, d);
    }
    for (size_t i = 0; i < swings_.size(); ++i) {
        const Swing& it = swings_[i];
        float d = 0.f;
        const bool in = it.swing->isActiveAndEnabled() && near(it.swing->transform().position(), d);
        swingAhead_[i] = in ? d : NAN;
        if (in) nearest = std::min(nearest, d);
    }
    auto ahead = [&](float d) { return !std::isnan(d) && d <= nearest + 0.01f; };
    for (size_t i = 0; i < lifters_.size(); ++i) {
        const Lifter& it = lifters_[i];
        CarLifter* l = it.lifter;
        const float d = lifterAhead_[i];
        if (!ahead(d)) continue;
        const physics::BoxCollider* box = it.box;
        if (!box) continue;
        // Where it is in the world, from its own height over its base.
        const engine::Transform* base = l->transform().parent();
        const float mid0 = (base ? base->position().y : 0.f) + box->center.y;
        float from = 0.f, to = 0.f;
        window(d, box->size.z * 0.5f, from, to);
        LifterAhead ahead(*l);
        for (float t = std::max(0.f, from); t <= to; t += 1.f / 30.f) {
            // In the way when any of it is between the road and the rider's head.
            const float mid = mid0 + ahead.at(t);
            if (mid + box->size.y * 0.5f > ground + 0.3f && mid - box->size.y * 0.5f < ground + 2.6f) return true;
        }
    }
    for (size_t i = 0; i < swings_.size(); ++i) {
        const Swing& it = swings_[i];
        Limit_rotation* r = it.swing;
        const float d = swingAhead_[i];
        if (!ahead(d)) continue;
        const physics::BoxCollider* box = it.box;
        if (!box) continue;
        engine::Transform& t = r->transform();
        const engine::Quat parent = t.parent() ? t.parent()->rotation() : engine::Quat(1, 0, 0, 0);
        const engine::Vec3 pivot = t.position();
        // The bike's slice of the swing's plane: where it crosses, how tall it is.
        const engine::Vec3 across = parent * engine::Vec3(1, 0, 0);
        const float bx = glm::dot(pos - pivot, across);
        const float reach = 0.9f + box->size.x * 0.5f;
        // Far more than the points' rounding, a few units in the last place
        // of the largest coordinate involved.
        const float rounding =
            0.01f + 1e-5f * (std::fabs(pivot.x) + std::fabs(pivot.y) + std::fabs(pivot.z) + glm::length(box->center) +
                             box->size.y);
        float from = 0.f, to = 0.f;
        window(d, box->size.z * 0.5f, from, to);
        SwingAhead swing(*r);
        for (float s = std::max(0.f, from); s <= to; s += 1.f / 30.f) {
            engine::Vec3 e = r->tempAngle;
            const float a = swing.at(s);
            if (r->X) e.x = a;
            if (r->Y) e.y = a;
            if (r->Z) e.z = a;
            const engine::Quat q = parent * engine::quatFromEuler(e);
            // The points below lie along one line, its ends the box's: when
            // the line misses the slice by more than their rounding, none of
            // them is in it.
            const engine::Vec3 end0 = q * (box->center - engine::Vec3(0, box->size.y * 0.5f, 0));
            const engine::Vec3 end1 = q * (box->center + engine::Vec3(0, box->size.y * 0.5f, 0));
            if (!segmentMayEnter({glm::dot(end0, across) - bx, pivot.y + end0.y},
                                 {glm::dot(end1, across) - bx, pivot.y + end1.y}, {-reach, ground - 0.3f},
                                 {reach, ground + 2.f}, rounding))
                continue;
            for (int i = 0; i <= 12; ++i) {
                const engine::Vec3 local =
                    box->center + engine::Vec3(0, box->size.y * (static_cast<float>(i) / 12.f - 0.5f), 0);
                const engine::Vec3 w = pivot + q * local;
                const float x = glm::dot(w - pivot, across) - bx;
                if (std::fabs(x) < reach && w.y > ground - 0.3f && w.y < ground + 2.f)
                    return true;
            }
        }
    }
    return false;
}
