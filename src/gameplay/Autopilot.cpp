#include "gameplay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <spdlog/spdlog.h>

#include "course/CourseBuilder.h"
#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "vehicle/TrackZones.h"
#include "foundation/GameTypes.h"
#include "foundation/PrefKeys.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/GameManager.h"
#include "gameplay/PilotRun.h"
#include "gameplay/ResultSequence.h"
#include "physics/PhysicsWorld.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "vehicle_kit/VehicleController.h"

namespace {
constexpr const char* kResult = "Canvas/CompletePanel/";

// The objects the pilot looks at every frame, by Autopilot::Spot.
constexpr const char* kSpots[] = {
    "Canvas/TutorialPanel",
    "Canvas/TutorialPanel/Play",
    "Canvas/CompletePanel",
    "Canvas/CompletePanel/Buttons/Next",
    "Canvas/CompletePanel/Buttons/Home",
    "Canvas/FireworksPanel",
    "Canvas/FireworksPanel/Skip",
    "Canvas/RevivalPanel",
    "Canvas/RevivalPanel/RevivalOnDiamond",
    "Canvas/FadePanel",
    "Canvas/GamePlayPanel/Throttle",
    "Canvas/GamePlayPanel/Brake",
    "Canvas/GamePlayPanel/Left",
    "Canvas/GamePlayPanel/Right",
};
static_assert(std::size(kSpots) == static_cast<size_t>(Autopilot::Spot::Count));
}  // namespace

Autopilot::Autopilot(engine::World& world, std::ostream& out)
    : world_(world), out_(out), trace_(std::getenv("SB_PILOT_TRACE") != nullptr) {}

const Autopilot::Found& Autopilot::find(Spot s) const {
    if (spotsAt_ != world_.structureVersion()) {
        for (bool& k : spotKnown_) k = false;
        spotsAt_ = world_.structureVersion();
    }
    const size_t i = static_cast<size_t>(s);
    if (!spotKnown_[i]) {
        Found& f = spots_[i];
        f.object = world_.FindByPath(kSpots[i]);
        f.button = f.object ? f.object->GetComponent<ui::Button>() : nullptr;
        spotKnown_[i] = true;
    }
    return spots_[i];
}

bool Autopilot::shown(Spot s) const {
    engine::GameObject* go = find(s).object;
    return go && go->activeInHierarchy();
}

bool Autopilot::click(Spot s) {
    ui::Button* b = find(s).button;
    if (!b || !b->usable()) return false;
    b->click();
    return true;
}

void Autopilot::hold(Spot pedal, bool down) {
    ui::Button* b = find(pedal).button;
    if (!b) return;
    if (down && !b->pressed() && b->usable()) b->press();
    if (!down && b->pressed()) b->release();
}

void Autopilot::phase(std::string_view what) {
    if (what == phase_) return;
    phase_ = what;
    out_ << "[" << std::fixed;
    out_.precision(2);
    out_ << world_.time().time << " s] " << what << "\n";
}

namespace {

engine::Vec3 flat(engine::Vec3 v) {
    v.y = 0.f;
    return v;
}

// Closest point of segment ab to p (on the ground plane), as a fraction of ab.
float along(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& p) {
    const engine::Vec3 ab = flat(b - a);
    const float len2 = glm::dot(ab, ab);
    return len2 > 1e-6f ? std::clamp(glm::dot(flat(p - a), ab) / len2, 0.f, 1.f) : 1.f;
}

}  // namespace

void Autopilot::planPath(const engine::Vec3& start, const engine::Vec3& forward) {
    // The line to follow: the start, the checkpoints in course order, the
    // finish, and on past it.
    path_.clear();
    path_.push_back(start);
    std::vector<CheckPoint*> cps = world_.FindObjectsOfType<CheckPoint>();
    std::stable_sort(cps.begin(), cps.end(), [](CheckPoint* a, CheckPoint* b) {
        return a->transform().GetSiblingIndex() < b->transform().GetSiblingIndex();
    });
    for (CheckPoint* cp : cps) {
        const engine::Vec3 p = cp->transform().position();
        // Checkpoints at or behind the start (the one the bike starts in) are not on the way.
        if (path_.size() == 1 && glm::dot(flat(p - start), forward) < 1.f) continue;
        if (glm::length(flat(p - path_.back())) > 1.f) path_.push_back(p);
    }
    if (LevelComplete* finish = world_.FindObjectOfType<LevelComplete>()) {
        const engine::Vec3 f = finish->transform().position();
        engine::Vec3 dir = flat(f - path_.back());
        if (glm::length(dir) < 1e-3f) dir = finish->transform().forward();
        path_.push_back(f);
        path_.push_back(f + glm::normalize(flat(dir)) * 40.f);
    }
    segment_ = 0;
}

engine::Vec3 Autopilot::target(const engine::Vec3& from, float lookahead, float& turn) {
    turn = 0.f;
    if (path_.size() < 2) return from;
    // Move on along the line as the bike gets past each point.
    while (segment_ + 2 < path_.size() && along(path_[segment_], path_[segment_ + 1], from) >= 1.f)
        ++segment_;
    const float t = along(path_[segment_], path_[segment_ + 1], from);
    engine::Vec3 at = path_[segment_] + (path_[segment_ + 1] - path_[segment_]) * t;
    float left = lookahead;
    size_t i = segment_;
    engine::Vec3 dir0 = glm::normalize(flat(path_[i + 1] - path_[i]) + engine::Vec3(1e-6f, 0, 0));
    while (left > 0.f) {
        const engine::Vec3 next = path_[i + 1];
        const float d = glm::length(flat(next - at));
        if (d >= left || i + 2 >= path_.size()) {
            at += (d > 1e-6f ? (next - at) / d : engine::Vec3(0.f)) * std::min(left, d);
            break;
        }
        left -= d;
        at = next;
        ++i;
        const engine::Vec3 dir = glm::normalize(flat(path_[i + 1] - path_[i]) + engine::Vec3(1e-6f, 0, 0));
        turn = std::max(turn, std::acos(std::clamp(glm::dot(dir0, dir), -1.f, 1.f)));
    }
    return at;
}

namespace {

constexpr float kG = 9.81f;

// How far a bike leaving a lip at `v` m/s, `angle` radians up, flies before
// it comes down `drop` metres lower.
float flight(float v, float angle, float drop) {
    const float vy = v * std::sin(angle);
    const float t = (vy + std::sqrt(std::max(0.f, vy * vy + 2.f * kG * drop))) / kG;
    return v * std::cos(angle) * t;
}

// The launch speed (m/s) that flies `distance` metres.
float speedFor(float distance, float angle, float drop) {
    float lo = 0.5f, hi = 120.f;
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        (flight(mid, angle, drop) < distance ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

bool isRoad(course::PieceKind k) {
    using course::PieceKind;
    return k == PieceKind::Platform || k == PieceKind::Ramp || k == PieceKind::CurvedRamp ||
           k == PieceKind::BankedTurn;
}

}  // namespace

void Autopilot::planJumps() {
    jumps_.clear();
    course::Course* c = world_.FindObjectOfType<course::Course>();
    if (!c || !c->data) return;
    const auto& ps = c->data->pieces;
    using course::PieceKind;
    for (size_t i = 0; i + 1 < ps.size(); ++i) {
        const course::Piece& k = ps[i];
        if (k.kind != PieceKind::Kicker || ps[i + 1].kind != PieceKind::Gap) continue;
        const float gapLen = ps[i + 1].length;
        // What it lands on: the next road piece, or a deck (an anchor with a box).
        const course::Piece* land = nullptr;
        for (size_t j = i + 2; j < ps.size() && !land; ++j) {
            const course::Piece& q = ps[j];
            if (isRoad(q.kind) || (q.kind == PieceKind::Anchor && q.size.x > 0.f)) land = &q;
        }
        engine::GameObject* kg = c->piece(k.name);
        engine::GameObject* lg = land ? c->piece(land->name) : nullptr;
        if (!kg || !lg) continue;
        Jump jump;
        jump.heading = glm::normalize(flat(kg->transform().forward()) + engine::Vec3(1e-6f, 0, 0));
        jump.lip = kg->transform().position() + jump.heading * k.length + engine::Vec3(0, k.height, 0);
        const float angle = std::atan2(k.height, k.length);
        float landY = lg->transform().position().y;
        float room = 0.f;  // metres of landing after the gap
        if (land->kind == PieceKind::Platform) room = land->size.z - 6.f;
        else if (land->kind == PieceKind::Anchor) room = land->size.z - 4.f;
        else room = land->length + 20.f;  // a landing ramp: further down is only softer
        if (auto* lift = lg->GetComponent<CarLifter>()) {
            // A deck on a lift: plan for it half-way down.
            landY += 0.5f * (lift->Min + 0.5f);
        }
        const float drop = std::max(0.f, jump.lip.y - landY);
        jump.slowest = speedFor(gapLen + 3.f, angle, drop) * 3.6f * 1.1f;
        jump.fastest = speedFor(gapLen + std::max(4.f, room), angle, drop) * 3.6f * 0.93f;
        jumps_.push_back(jump);
    }
}

float Autopilot::jumpLimit(const engine::Vec3& pos, const engine::Vec3& fwd, float kmh) const {
    float limit = 1e9f;
    const float v = kmh / 3.6f;
    for (const Jump& j : jumps_) {
        const engine::Vec3 to = flat(j.lip - pos);
        const float d = glm::dot(to, j.heading);
        if (d < -1.f || glm::length(to - j.heading * d) > 8.f || glm::dot(fwd, j.heading) < 0.5f) continue;
        if (j.fastest >= 1e8f) continue;
        const float want = std::max(j.slowest * 1.05f, 0.5f * (j.slowest + j.fastest));
        const float vw = want / 3.6f;
        // Far enough off, there is still time to brake later.
        if (d > (v * v - vw * vw) / (2.f * 5.f) + 15.f) continue;
        limit = std::min(limit, want);
    }
    return limit;
}


void Autopilot::ride(GameManager& gm) {
    auto* v = dynamic_cast<vehicle_kit::VehicleController*>(gm.PlyScript.get());
    if (!v) return;
    engine::Transform& t = v->transform();
    const engine::Vec3 pos = t.position();
    engine::Vec3 fwd = flat(t.forward());
    if (glm::length(fwd) < 1e-3f) fwd = {0, 0, 1};
    fwd = glm::normalize(fwd);
    if (path_.empty()) {
        planPath(pos, fwd);
        planJumps();
    }
    const float kmh = v->speed();
    // How hard this bike speeds up at full throttle, from what it did last frame.
    const float dt = world_.time().deltaTime;
    if (throttled_ && dt > 0.f && kmh > 2.f && kmh < 50.f && v->wheel(1).grounded) {
        const float a = (kmh - lastKmh_) / 3.6f / dt;
        if (a > 0.5f) accel_ += (std::clamp(a, 1.f, 15.f) - accel_) * 0.05f;
    }
    lastKmh_ = kmh;

    float turn = 0.f, unused = 0.f;
    const size_t segment = segment_;
    // Turns are looked for further ahead than the steering aims: braking needs room.
    target(pos, std::max(20.f, kmh / 3.6f * 2.5f), turn);
    segment_ = segment;
    const engine::Vec3 aim = target(pos, std::max(8.f, kmh / 3.6f * 0.9f), unused);
    engine::Vec3 to = flat(aim - pos);
    float heading = 0.f;  // radians, positive: the aim lies to the right
    if (glm::length(to) > 1e-3f) {
        to = glm::normalize(to);
        heading = std::atan2(fwd.z * to.x - fwd.x * to.z, glm::dot(fwd, to));
    }
    // Steering in proportion: the buttons are pressed for a share of the
    // frames that grows with the error.
    const float want = std::clamp(heading / 0.35f, -1.f, 1.f);
    // The handlebar follows a held button at its own pace and springs back
    // as fast: held while it is short of the wanted angle, let go past it.
    const float bar = v->steerInput;
    hold(Spot::Right, want > 0.03f && bar < want);
    hold(Spot::Left, want < -0.03f && bar > want);

    // Slow down for the turns ahead and before a drop (ground far below the wheels).
    bool brake = false, coast = false;
    const float bend = std::max(turn, std::fabs(heading));
    const float limit = bend < 0.15f ? 1e9f : bend < 0.4f ? 75.f : bend < 0.8f ? 50.f : 30.f;
    // And for the jumps: fast enough to clear the gap, slow enough to land on the road.
    const float jump = jumpLimit(pos, fwd, kmh);
    if (kmh > limit + 10.f || kmh > jump + 8.f) brake = true;
    else if (kmh > limit || kmh > jump) coast = true;
    // A lifter or a swing that would be in the way on arrival: wait for it.
    const bool waiting = obstacleInTheWay(*v, fwd);
    // SB_PILOT_TRACE=1: a line four times a second, to see where a ride waits.
    if (trace_ && (++traceN_ % 15) == 0)
        out_ << "    t " << world_.time().time << " pos " << pos.x << " " << pos.y << " " << pos.z << " kmh " << kmh
             << (waiting ? " WAIT" : "") << "\n";
    if (waiting) {
        brake = kmh > 1.5f;
        coast = true;
    }
    if (kmh > 45.f && !brake) {
        // Already braking, the ground ahead cannot add anything.
        physics::RaycastHit hit;
        const engine::Vec3 ahead = pos + fwd * (kmh / 6.f) + engine::Vec3(0, 1.f, 0);
        if (physics::Physics::Raycast(ahead, {0, -1, 0}, hit, 40.f) && hit.distance > 6.f)
            brake = true;
    }
    // Stuck against something: back off for a moment, as a player would.
    if (kmh < 3.f && !waiting) stuckFor_ += world_.time().deltaTime;
    else stuckFor_ = 0.f;
    if (stuckFor_ > 4.f) {
        reverseUntil_ = world_.time().time + 1.5;
        stuckFor_ = 0.f;
    }
    if (world_.time().time < reverseUntil_) {
        // Backing up turns the other way round.
        brake = true;
        coast = true;
        hold(Spot::Right, want < 0.f);
        hold(Spot::Left, want >= 0.f);
    }
    hold(Spot::Brake, brake);
    hold(Spot::Throttle, !brake && !coast);
    throttled_ = !brake && !coast;
}

void Autopilot::printResult() {
    auto text = [&](const char* path) {
        engine::GameObject* go = world_.FindByPath(std::string(kResult) + path);  // once a ride
        auto* t = go ? go->GetComponent<ui::Text>() : nullptr;
        return t ? t->plainText() : std::string("?");
    };
    out_ << "  title: " << text("BlueTitle") << "\n"
         << "  time: " << text("Time/Counter") << "\n"
         << "  time bonus: " << text("Bonus/TimeBonus") << "\n"
         << "  stunt bonus: " << text("Bonus/StuntBonus") << "\n"
         << "  checkpoint bonus: " << text("Bonus/SavePointBonus") << "\n"
         << "  air time bonus: " << text("Bonus/AirBonus") << "\n"
         << "  total: " << text("Bonus/TotalBonus") << "\n"
         << "  stars: " << text("Bonus/Stars") << "\n"
         << "  cash: " << text("Bonus/Diamonds") << "\n";
}

void Autopilot::beforeFrame() {
    if (done_) return;
    GameManager* gm = GameManager::_instance.get();
    if (!gm) {
        // Left the ride.
        if (left_) done_ = true;
        return;
    }
    if (left_) return;
    if (!gm->rideError().empty()) {
        out_ << "the ride cannot start: " << gm->rideError() << "\n";
        done_ = true;
        return;
    }
    if (shown(Spot::Tutorial)) {
        phase("tutorial");
        click(Spot::TutorialPlay);
        return;
    }
    if (gm->SavePointCounter > saves_) {
        saves_ = gm->SavePointCounter;
        phase("checkpoint saved (" + std::to_string(saves_) + ")");
    }
    if (shown(Spot::Complete)) {
        for (Spot p : {Spot::Throttle, Spot::Brake, Spot::Left, Spot::Right}) hold(p, false);
        if (!resultPrinted_) {
            phase(gm->IsLevelComplete ? "result: completed" : "result: failed");
            resultPrinted_ = true;
        }
        if (gm->IsLevelComplete && shown(Spot::Next)) {
            printResult();
            completed_ = true;
            left_ = click(Spot::Next);
            phase("next");
        } else if (!gm->IsLevelComplete && gm->IsLevelFail &&
                   shown(Spot::Home)) {
            printResult();
            left_ = click(Spot::Home);
            phase("home");
        }
        return;
    }
    if (shown(Spot::Fireworks)) {
        phase("fireworks");
        if (fireworksSince_ < 0) fireworksSince_ = world_.time().unscaledTime;
        if (world_.time().unscaledTime - fireworksSince_ > 2.0) click(Spot::FireworksSkip);
        return;
    }
    if (gm->IsLevelComplete) {
        if (phase_ != "finish") {
            phase("finish");
            out_ << "  level time: " << gm->HiddenTimer << " s\n";
        }
        for (Spot p : {Spot::Throttle, Spot::Brake, Spot::Left, Spot::Right}) hold(p, false);
        return;
    }
    if (shown(Spot::Revival)) {
        phase("revival offer");
        if (click(Spot::RevivalOnDiamond)) {
            phase("revival for cash");
            reviving_ = true;
        }
        return;
    }
    if (shown(Spot::Fade)) {
        if (!reviving_ && phase_ != "falling" && gm->PlayerTransform) {
            const engine::Vec3 at = gm->PlayerTransform->transform().position();
            spdlog::info("autopilot: fell at ({:.1f}, {:.1f}, {:.1f})", at.x, at.y, at.z);
        }
        phase(reviving_ ? "reviving" : "falling");
        for (Spot p : {Spot::Throttle, Spot::Brake, Spot::Left, Spot::Right}) hold(p, false);
        return;
    }
    if (gm->IsLevelStart) {
        reviving_ = false;
        phase("riding");
        ride(*gm);
    }
}

int runAutopilot(const AutopilotRun& run, std::ostream& out) {
    auto game = makePilotWorld(run);
    engine::World& world = *game;
    world.prefs().SetInt(keys::LevelNumber, run.course);
    world.prefs().SetInt(keys::BikeCostume, run.bike);
    if (!world.scenes().start("GamePlay")) return 1;

    Autopilot pilot(world, out);
    // The ride is timed up to the press of the result panel's button that
    // leaves it; the menu that button loads is not part of the ride.
    const PilotLoop loop = runPilot(world, pilot, run.maxSeconds, run.maxFrames, [&] { return !pilot.left(); });
    if (!pilot.done()) {
        out << "gave up after " << loop.frames << " frames";
        if (GameManager* gm = GameManager::_instance.get(); gm && gm->PlayerTransform) {
            const engine::Vec3 at = gm->PlayerTransform->transform().position();
            out << " at (" << at.x << ", " << at.y << ", " << at.z << ")";
        }
        out << "\n";
    }
    out << pilotTimes(loop.simulatedSeconds, loop.wallSeconds) << "\n";
    return pilot.completed() ? 0 : 1;
}
