/*
 * Plays a race by pressing UI pedals and setting one input axis. runArcadePilot builds the world,
 * starts the scene and hands the pilot to the run loop. In beforeFrame, look refreshes the scene
 * pointers, updateNearest places the bike on the route, watch logs race events and ride works the
 * controls. That order matters: along and what builds on it read near_ and nearT_, and watch can
 * set Mode::Finished, after which ride must not run.
 */
#include "gameplay/ArcadePilot.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "vehicle/player_movement.h"

namespace {

constexpr const char* kHud = "Canvas/HUD/";

// Signed difference a - b of two angles in degrees, in (-180, 180].
float angleDiff(float a, float b) {
    // For 350 and 10, fmod(520, 360) is 160 and the result is -20.
    float d = std::fmod(a - b + 180.f, 360.f);
    // fmod keeps the sign of its first argument: a - b = -350 gives -170, which becomes 190 here
    // and 10 in the end.
    if (d < 0) d += 360.f;
    return d - 180.f;
}

// Heading in degrees from +z towards +x, so (1, 0, 0) gives 90. Height plays no part.
float flatYaw(const engine::Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

engine::Vec3 flat(engine::Vec3 v) {
    v.y = 0.f;
    return v;
}

std::string textAt(engine::GameObject* go) {
    if (!go) return {};
    auto* t = go->GetComponent<ui::Text>();
    return t ? t->plainText() : std::string();
}

}  // namespace

ArcadePilot::ArcadePilot(engine::World& world, std::ostream& out, Options options)
    : world_(world), out_(out), opt_(options) {}

void ArcadePilot::say(const std::string& what) {
    out_ << "[" << std::fixed;
    out_.precision(2);
    out_ << world_.time().time << " s] " << what << "\n";
}

bool ArcadePilot::look() {
    // The raw pointers below are kept between frames, so they are fetched again when the structure
    // version changes or the bike's object is gone.
    if (lookedAt_ == world_.structureVersion() && bikeObject_) return bike_ != nullptr;
    lookedAt_ = world_.structureVersion();
    engine::GameObject* go = world_.FindByPath("Player");
    bikeObject_ = go;
    bike_ = go ? go->GetComponent<player_movement>() : nullptr;
    auto button = [&](const char* name) -> ui::Button* {
        engine::GameObject* b = world_.FindByPath(std::string(kHud) + name);
        return b ? b->GetComponent<ui::Button>() : nullptr;
    };
    gas_ = button("Gas");
    brake_ = button("Brake");
    playerCam_ = world_.FindByPath("PlayerCamera");
    wrongWay_ = world_.FindByPath(std::string(kHud) + "WrongWay");
    line_ = world_.FindByPath("LapLine");
    lapLabel_ = world_.FindByPath(std::string(kHud) + "Lap/Number");
    clock_ = world_.FindByPath(std::string(kHud) + "Clock/Time");
    route_.clear();
    distance_.clear();
    if (engine::GameObject* wps = world_.FindByPath("Waypoints"))
        for (engine::Transform* t : wps->transform().children()) route_.push_back(t->position());
    loop_ = 0.f;
    // The last pass measures from the final waypoint back to the first, which closes the lap. A
    // square with 100 m sides gives distances 0, 100, 200, 300 and a loop_ of 400. Heights are
    // ignored.
    for (size_t i = 0; i < route_.size(); ++i) {
        distance_.push_back(loop_);
        loop_ += glm::length(flat(route_[(i + 1) % route_.size()] - route_[i]));
    }
    if (!bike_) problem_ = "no arcade bike (\"Player\" with player_movement) in the scene";
    else if (route_.size() < 2) problem_ = "no route (\"Waypoints\" with two or more children) in the scene";
    else problem_.clear();
    return problem_.empty();
}

void ArcadePilot::pedal(ui::Button* b, bool down) {
    if (!b) return;
    // Acts only when the wanted state differs from the button's, so ride can call this each frame
    // and the pedal stays held in between.
    if (down && !b->pressed() && b->usable()) b->press();
    if (!down && b->pressed()) b->release();
}

float ArcadePilot::yaw() const { return flatYaw(bike_->transform().forward()); }

void ArcadePilot::updateNearest() {
    const size_t n = route_.size();
    const engine::Vec3 p = flat(bike_->transform().position());
    auto segment = [&](size_t k, float& t) {
        const engine::Vec3 a = flat(route_[k]), b = flat(route_[(k + 1) % n]);
        const engine::Vec3 ab = b - a;
        // Projects the bike onto the segment. On a 10 m segment, a bike 4 m along and 3 m to the
        // side gives t = 0.4 and a distance of 3. Two waypoints in the same place would divide by
        // zero, so t is then 0.
        const float len2 = glm::dot(ab, ab);
        t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        return glm::length(p - (a + ab * t));
    };
    float bestD = 1e30f, bestT = 0.f;
    // The first search spans 6 segments back to 20 ahead, so where two stretches of the route run
    // close together the pick stays near the last one.
    size_t best = near_;
    // Near the last place first; the whole route when the bike is far from it.
    for (int k = -6; k <= 20; ++k) {
        // Adding n twice lets a step back wrap round the start: near_ 2, k -6 and n 50 give 96 %
        // 50 = 46.
        const size_t i = (near_ + n + static_cast<size_t>(k + static_cast<int>(n))) % n;
        float t = 0.f;
        const float d = segment(i, t);
        if (d < bestD) bestD = d, best = i, bestT = t;
    }
    if (bestD > 40.f)
        for (size_t i = 0; i < n; ++i) {
            float t = 0.f;
            const float d = segment(i, t);
            if (d < bestD) bestD = d, best = i, bestT = t;
        }
    near_ = best;
    nearT_ = bestT;
}

engine::Vec3 ArcadePilot::along(float ahead) const {
    const size_t n = route_.size();
    // The last waypoint has no next entry in distance_, so its segment is what remains of loop_.
    const float seg = distance_.size() > near_ + 1 ? distance_[near_ + 1] - distance_[near_] : loop_ - distance_[near_];
    // Wraps past the end of the lap: halfway along the last side of a 400 m square, 80 m ahead is
    // 430, which becomes 30.
    float d = std::fmod(distance_[near_] + nearT_ * seg + ahead, loop_);
    if (d < 0) d += loop_;
    // upper_bound finds the first waypoint beyond d, and the one before it starts the segment.
    // distance_[0] is 0 and d is not negative, so there is one before it.
    const size_t k = static_cast<size_t>(std::upper_bound(distance_.begin(), distance_.end(), d) - distance_.begin()) - 1;
    const float end = k + 1 < n ? distance_[k + 1] : loop_;
    const float t = end > distance_[k] ? (d - distance_[k]) / (end - distance_[k]) : 0.f;
    return route_[k] + (route_[(k + 1) % n] - route_[k]) * t;
}

float ArcadePilot::tightestRadius(float distance) const {
    // Headings over windows of about 20 m along the route ahead.
    float best = 1e9f;
    constexpr float kWindow = 20.f;
    for (float d = 0.f; d + kWindow <= distance; d += 5.f) {
        const engine::Vec3 a = along(d), b = along(d + kWindow * 0.5f), c = along(d + kWindow);
        // Compares the headings of the window's two halves, whose midpoints lie 10 m apart. Radius
        // is arc over angle, so a turn of 30 degrees gives 10 / 0.524, about 19 m.
        const float turn = std::fabs(angleDiff(flatYaw(c - b), flatYaw(b - a)));
        // Nearly straight windows are skipped, which also avoids dividing by zero. With no bend
        // found the result stays 1e9, and ride relies on that by testing for more than 1e8.
        if (turn < 0.5f) continue;
        best = std::min(best, (kWindow * 0.5f) / glm::radians(turn));
    }
    return best;
}

float ArcadePilot::speedForRadius(float radius) const {
    // The yaw rate at full steering, from the bike's speed bands.
    const float top = bike_->max_speed * opt_.maxSpeedShare;
    auto gain = [&](float v) {
        const float m = bike_->max_turn_angle;
        if (v > 150.f) return m - 70.f;
        if (v > 100.f) return m - 60.f;
        if (v > 75.f) return m - 45.f;
        if (v > 40.f) return m - 30.f;
        if (v > 25.f) return m - 20.f;
        return m;
    };
    // Tries speeds downwards and takes the first whose turning circle, v / rate, fits. With a
    // max_turn_angle of 80, speed 50 has a gain of 50 and turns 43.75 degrees a second, a circle
    // of about 65 m, so it needs a bend of about 94 m.
    for (float v = top; v > 6.f; v -= 1.f) {
        // A band can take the gain to zero or below. Without the floor of 1, a negative rate would
        // make v / rate negative and pass the test below at too high a speed.
        const float rate = glm::radians(std::max(gain(v), 1.f) * 0.5f * 1.75f);
        // Some of the steering stays in hand to hold the line.
        if (v / rate <= radius * 0.7f) return v;
    }
    return 6.f;
}

void ArcadePilot::steerTowards(const engine::Vec3& point, float gain) {
    const engine::Vec3 to = flat(point - bike_->transform().position());
    float want = 0.f;
    // Within 0.1 m the direction to the point means little, so the bike steers straight.
    if (glm::length(to) > 0.1f) want = angleDiff(flatYaw(to), yaw());
    // A yaw rate that closes the error in about half a second, as a share of
    // what full steering gives at this speed.
    const float perUnit = std::max(bike_->turn_angle, 1.f) * 1.75f;
    // With turn_angle 40, perUnit is 70: an error of 20 degrees gives 40 / 70 = 0.57, and from 35
    // degrees on the steering is at full lock.
    const float u = std::clamp(want * 2.f * gain / perUnit, -1.f, 1.f);
    world_.input().setAxis("Horizontal", -u);  // right (+) turns right: the yaw falls
}

void ArcadePilot::ride() {
    const float v = bike_->current_speed;
    // The floor of 1 keeps the division by decel below valid when break_power is zero.
    const float decel = std::max(0.5f * bike_->break_power, 1.f);
    const float top = bike_->max_speed * opt_.maxSpeedShare;
    const double now = world_.time().time;


    const float routeYaw = flatYaw(along(4.f) - along(-4.f));
    // A turn-back runs Riding, Slowing, TurningBack, Backwards, TurningAgain and Riding again.
    switch (mode_) {
        case Mode::Riding:
        case Mode::Backwards: {
            const float dir = mode_ == Mode::Riding ? 1.f : -1.f;
            // The slowest of what the bends ahead allow, braking in time.
            float target = mode_ == Mode::Riding ? top : std::min(top, 25.f);
            const float reach = std::clamp(v * v / (2.f * decel) + 40.f, 60.f, 400.f);
            for (float d = 0.f; d < reach; d += 10.f) {
                const float r = mode_ == Mode::Riding ? tightestRadius(d + 20.f) : 1e9f;
                if (r > 1e8f) break;
                const float vb = speedForRadius(r);
                // The speed from which braking still gets down to vb in the distance left, less 10
                // m in hand. For vb 20, decel 10 and d 60 it is sqrt(400 + 1000), about 37.
                target = std::min(target, std::sqrt(vb * vb + 2.f * decel * std::max(0.f, d - 10.f)));
                if (vb >= top) break;
            }
            if (mode_ == Mode::Riding && bike_->at_grass) target = std::min(target, bike_->max_speed_at_grass);
            if (mode_ == Mode::Riding && bike_->at_stones) target = std::min(target, bike_->max_speed_at_stones);
            // The gap between the two limits keeps the pedals from alternating: at a target of 30
            // the gas is held below 29.5 and the brake above 32, with neither in between.
            pedal(brake_, v > target + 2.f);
            pedal(gas_, v < target - 0.5f);
            // The aim point moves out with speed: 40 gives 18 m. When riding backwards the
            // distance is negative, so the point lies behind along the route.
            steerTowards(along(dir * std::clamp(std::fabs(v) * 0.45f, 7.f, 26.f)));
            if (mode_ == Mode::Riding && opt_.turnBackAt >= 0 && !turnedBack_ && started_ &&
                static_cast<int>(near_) == opt_.turnBackAt) {
                mode_ = Mode::Slowing;
                modeSince_ = now;
                say("turning round at waypoint " + std::to_string(near_));
            }
            if (mode_ == Mode::Backwards && now - modeSince_ >= opt_.wrongWaySeconds) {
                mode_ = Mode::TurningAgain;
                modeSince_ = now;
            }
            break;
        }
        case Mode::Slowing:
            pedal(gas_, false);
            pedal(brake_, v > 7.f);
            steerTowards(along(10.f));
            if (v <= 7.f) {
                mode_ = Mode::TurningBack;
                modeSince_ = now;
            }
            break;
        case Mode::TurningBack:
        case Mode::TurningAgain: {
            // Round at a walking pace on full lock, to face the other way.
            const float goal = mode_ == Mode::TurningBack ? routeYaw + 180.f : routeYaw;
            pedal(brake_, v > 9.f);
            pedal(gas_, v < 7.f);
            world_.input().setAxis("Horizontal", -1.f);
            // Full lock ends within 25 degrees of the goal, and steerTowards takes out the rest in
            // the next mode.
            if (std::fabs(angleDiff(goal, yaw())) < 25.f) {
                mode_ = mode_ == Mode::TurningBack ? Mode::Backwards : Mode::Riding;
                modeSince_ = now;
                turnedBack_ = true;
                if (mode_ == Mode::Riding) say("back on the route at waypoint " + std::to_string(near_));
            }
            break;
        }
        default:
            break;
    }
}

void ArcadePilot::watch() {
    const double now = world_.time().time;
    // The line: the first crossing starts the race.
    if (line_) {
        const engine::Vec3 d = bike_->transform().position() - line_->transform().position();
        const float side = glm::dot(flat(d), flat(line_->transform().forward()));
        // Only a change from behind the line to on or past it counts, within 20 m to either side.
        // lineSide_ starts at 0, so the first look cannot pass for a crossing.
        if (!started_ && lineSide_ < 0.f && side >= 0.f && std::fabs(glm::dot(flat(d), line_->transform().right())) < 20.f) {
            started_ = true;
            lapStart_ = now;
            lastLap_ = textAt(lapLabel_);
            say("race started");
        }
        lineSide_ = side;
    }
    // Laps: the label moves on, or the last lap ends the race.
    const std::string lap = textAt(lapLabel_);
    const bool over = bike_->current_state == player_movement::state::lap_complete;
    // A label change and the end of the race in the same frame count as one lap. This must come
    // before the block that sets Mode::Finished, or the last lap would be lost.
    if (started_ && (lap != lastLap_ || (over && mode_ != Mode::Finished))) {
        lapTimes_.push_back(now - lapStart_);
        lapStart_ = now;
        lastLap_ = lap;
        char buf[64];
        std::snprintf(buf, sizeof buf, " (%.2f s)", lapTimes_.back());
        say("lap " + std::to_string(lapTimes_.size()) + ": " + textAt(clock_) + buf);
    }
    if (over && mode_ != Mode::Finished) {
        say("race complete: " + textAt(clock_));
        mode_ = Mode::Finished;
        finishedAt_ = now;
    }
    // The wrong-way warning (it shows from the start until the route is found).
    if (wrongWay_) {
        const bool shown = wrongWay_->activeInHierarchy();
        if (!shown) wrongArmed_ = true;
        if (wrongArmed_ && shown && !wrongShown_) {
            // Counts once per appearance, since wrongShown_ still holds the previous frame's state
            // here.
            ++wrongWays_;
            say("wrong way at waypoint " + std::to_string(near_));
        }
        if (wrongArmed_ && !shown && wrongShown_) say("right way again at waypoint " + std::to_string(near_));
        wrongShown_ = shown && wrongArmed_;
    }
}

void ArcadePilot::beforeFrame() {
    if (done_) return;
    if (!look()) {
        say("the loop cannot be ridden: " + problem_);
        // completed_ stays false, so the run ends with exit code 1.
        done_ = true;
        return;
    }
    const double now = world_.time().time;
    updateNearest();
    if (mode_ == Mode::Waiting) {
        // The start sequence ends on the rider's own camera.
        const bool ready = !playerCam_ || playerCam_->activeInHierarchy() || now > 10.0;
        if (!ready) return;
        mode_ = Mode::Riding;
        say("riding");
    }
    watch();
    if (mode_ == Mode::Finished) {
        pedal(gas_, false);
        pedal(brake_, false);
        world_.input().setAxis("Horizontal", 0.f);
        // The controls stay released for 1.5 s of world time before the run reports that it is
        // done.
        if (now - finishedAt_ >= 1.5) {
            done_ = true;
            completed_ = true;
        }
        return;
    }
    ride();
}

int runArcadePilot(const ArcadeRun& run, std::ostream& out) {
    auto game = makePilotWorld(run);
    engine::World& world = *game;
    // The key depends on the mode stored under ModeSel, so the count applies to that mode only.
    if (run.laps > 0) world.prefs().SetInt(keys::withMode(keys::Laps, world.prefs().GetString(keys::ModeSel)), run.laps);
    if (!world.scenes().start(run.scene)) {
        out << "the scene " << run.scene << " cannot start\n";
        return 1;
    }
    ArcadePilot pilot(world, out, run.pilot);
    const PilotLoop loop = runPilot(world, pilot, run.maxSeconds, run.maxFrames);
    // Reached when the loop returned before the pilot was done; a scene that cannot be ridden
    // counts as done and has logged its own reason.
    if (!pilot.done()) {
        out << "gave up after " << loop.frames << " frames with " << pilot.lapsRidden() << " laps ridden";
        if (engine::GameObject* p = world.FindByPath("Player")) {
            const engine::Vec3 at = p->transform().position();
            out << " at (" << at.x << ", " << at.y << ", " << at.z << "), near waypoint " << pilot.nearestWaypoint();
        }
        out << "\n";
    }
    out << pilotTimes(loop.simulatedSeconds, loop.wallSeconds) << "\n";
    return pilot.completed() ? 0 : 1;
}
