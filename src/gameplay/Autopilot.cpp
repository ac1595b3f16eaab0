#include "gameplay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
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
constexpr const char* kPanel = "Canvas/GamePlayPanel/";
constexpr const char* kResult = "Canvas/CompletePanel/";
}  // namespace

bool Autopilot::shown(const std::string& path) const {
    engine::GameObject* go = world_.FindByPath(path);
    return go && go->activeInHierarchy();
}

bool Autopilot::click(const std::string& path) {
    engine::GameObject* go = world_.FindByPath(path);
    auto* b = go ? go->GetComponent<ui::Button>() : nullptr;
    if (!b || !b->usable()) return false;
    b->click();
    return true;
}

void Autopilot::hold(const char* pedal, bool down) {
    engine::GameObject* go = world_.FindByPath(std::string(kPanel) + pedal);
    auto* b = go ? go->GetComponent<ui::Button>() : nullptr;
    if (!b) return;
    if (down && !b->pressed() && b->usable()) b->press();
    if (!down && b->pressed()) b->release();
}

void Autopilot::phase(const std::string& what) {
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

void Autopilot::ride(GameManager& gm) {
    auto* v = dynamic_cast<vehicle_kit::VehicleController*>(gm.PlyScript.get());
    if (!v) return;
    engine::Transform& t = v->transform();
    const engine::Vec3 pos = t.position();
    engine::Vec3 fwd = flat(t.forward());
    if (glm::length(fwd) < 1e-3f) fwd = {0, 0, 1};
    fwd = glm::normalize(fwd);
    if (path_.empty()) planPath(pos, fwd);
    const float kmh = v->speed();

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
    steerDuty_ += std::fabs(want);
    const bool press = steerDuty_ >= 1.f && std::fabs(want) > 0.03f;
    if (press) steerDuty_ -= 1.f;
    hold("Right", press && want > 0.f);
    hold("Left", press && want < 0.f);

    // Slow down for the turns ahead and before a drop (ground far below the wheels).
    bool brake = false, coast = false;
    const float bend = std::max(turn, std::fabs(heading));
    const float limit = bend < 0.15f ? 1e9f : bend < 0.4f ? 75.f : bend < 0.8f ? 50.f : 30.f;
    if (kmh > limit + 10.f) brake = true;
    else if (kmh > limit) coast = true;
    if (kmh > 45.f) {
        physics::RaycastHit hit;
        const engine::Vec3 ahead = pos + fwd * (kmh / 6.f) + engine::Vec3(0, 1.f, 0);
        if (physics::Physics::Raycast(ahead, {0, -1, 0}, hit, 40.f) && hit.distance > 6.f)
            brake = true;
    }
    // Stuck against something: back off for a moment, as a player would.
    if (kmh < 3.f) stuckFor_ += world_.time().deltaTime;
    else stuckFor_ = 0.f;
    if (stuckFor_ > 4.f) {
        reverseUntil_ = world_.time().time + 1.5;
        stuckFor_ = 0.f;
    }
    if (world_.time().time < reverseUntil_) {
        // Backing up turns the other way round.
        brake = true;
        coast = true;
        hold("Right", want < 0.f);
        hold("Left", want >= 0.f);
    }
    hold("Brake", brake);
    hold("Throttle", !brake && !coast);
}

void Autopilot::printResult() {
    auto text = [&](const char* path) {
        engine::GameObject* go = world_.FindByPath(std::string(kResult) + path);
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
    if (shown("Canvas/TutorialPanel")) {
        phase("tutorial");
        click("Canvas/TutorialPanel/Play");
        return;
    }
    if (gm->SavePointCounter > saves_) {
        saves_ = gm->SavePointCounter;
        phase("checkpoint saved (" + std::to_string(saves_) + ")");
    }
    if (shown("Canvas/CompletePanel")) {
        for (const char* p : {"Throttle", "Brake", "Left", "Right"}) hold(p, false);
        if (!resultPrinted_) {
            phase(gm->IsLevelComplete ? "result: completed" : "result: failed");
            resultPrinted_ = true;
        }
        if (gm->IsLevelComplete && shown(std::string(kResult) + "Buttons/Next")) {
            printResult();
            completed_ = true;
            left_ = click(std::string(kResult) + "Buttons/Next");
            phase("next");
        } else if (!gm->IsLevelComplete && gm->IsLevelFail &&
                   shown(std::string(kResult) + "Buttons/Home")) {
            printResult();
            left_ = click(std::string(kResult) + "Buttons/Home");
            phase("home");
        }
        return;
    }
    if (shown("Canvas/FireworksPanel")) {
        phase("fireworks");
        if (fireworksSince_ < 0) fireworksSince_ = world_.time().unscaledTime;
        if (world_.time().unscaledTime - fireworksSince_ > 2.0) click("Canvas/FireworksPanel/Skip");
        return;
    }
    if (gm->IsLevelComplete) {
        phase("finish");
        for (const char* p : {"Throttle", "Brake", "Left", "Right"}) hold(p, false);
        return;
    }
    if (shown("Canvas/RevivalPanel")) {
        phase("revival offer");
        if (click("Canvas/RevivalPanel/RevivalOnDiamond")) {
            phase("revival for cash");
            reviving_ = true;
        }
        return;
    }
    if (shown("Canvas/FadePanel")) {
        if (!reviving_ && phase_ != "falling" && gm->PlayerTransform) {
            const engine::Vec3 at = gm->PlayerTransform->transform().position();
            spdlog::info("autopilot: fell at ({:.1f}, {:.1f}, {:.1f})", at.x, at.y, at.z);
        }
        phase(reviving_ ? "reviving" : "falling");
        for (const char* p : {"Throttle", "Brake", "Left", "Right"}) hold(p, false);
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
    const PilotLoop loop = runPilot(world, pilot, run.maxSeconds, run.maxFrames);
    if (!pilot.done()) {
        out << "gave up after " << loop.frames << " frames";
        if (GameManager* gm = GameManager::_instance.get(); gm && gm->PlayerTransform) {
            const engine::Vec3 at = gm->PlayerTransform->transform().position();
            out << " at (" << at.x << ", " << at.y << ", " << at.z << ")";
        }
        out << "\n";
    }
    out << pilotTimes(world.time().unscaledTime, loop.wallSeconds) << "\n";
    return pilot.completed() ? 0 : 1;
}
