#include "gameplay/Autopilot.h"

#include <chrono>
#include <cmath>

#include <spdlog/spdlog.h>

#include "PlatformTypes.h"
#include "engine/GameObject.h"
#include "foundation/GameTypes.h"
#include "foundation/PrefKeys.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/GameManager.h"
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

engine::Vec3 Autopilot::target(const engine::Vec3& from, const engine::Vec3& forward) const {
    // The nearest checkpoint ahead that is still to be passed; else the finish.
    float best = 1e30f;
    engine::Vec3 at = from + forward * 50.f;
    for (CheckPoint* cp : world_.FindObjectsOfType<CheckPoint>()) {
        if (cp->passed()) continue;
        const engine::Vec3 d = cp->transform().position() - from;
        if (glm::dot(d, forward) < 2.f) continue;
        if (const float dist = glm::length(d); dist < best) {
            best = dist;
            at = cp->transform().position();
        }
    }
    if (best < 1e30f) return at;
    if (LevelComplete* finish = world_.FindObjectOfType<LevelComplete>())
        return finish->transform().position();
    return at;
}

void Autopilot::ride(GameManager& gm) {
    auto* v = dynamic_cast<vehicle_kit::VehicleController*>(gm.PlyScript.get());
    if (!v) return;
    engine::Transform& t = v->transform();
    const engine::Vec3 pos = t.position();
    engine::Vec3 fwd = t.forward();
    fwd.y = 0.f;
    if (glm::length(fwd) < 1e-3f) fwd = {0, 0, 1};
    fwd = glm::normalize(fwd);
    engine::Vec3 to = target(pos, fwd) - pos;
    to.y = 0.f;
    float steer = 0.f;
    if (glm::length(to) > 1e-3f) {
        to = glm::normalize(to);
        // Positive: the target lies to the right.
        const float side = fwd.x * to.z - fwd.z * to.x;
        steer = -side;
    }
    hold("Right", steer > 0.08f);
    hold("Left", steer < -0.08f);

    // Brake before a drop: ground ahead that lies well below the wheels.
    bool brake = false;
    const float kmh = v->speed();
    if (kmh > 45.f) {
        physics::RaycastHit hit;
        const engine::Vec3 ahead = pos + fwd * (kmh / 6.f) + engine::Vec3(0, 1.f, 0);
        if (physics::Physics::Raycast(ahead, {0, -1, 0}, hit, 40.f) && hit.distance > 6.f)
            brake = true;
    }
    hold("Brake", brake);
    hold("Throttle", !brake);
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
    engine::WorldConfig cfg;
    cfg.dataDir = run.dataDir;
    cfg.seed = run.seed;
    if (!run.assetsDir.empty()) cfg.assetsDir = run.assetsDir;
    engine::World world(std::move(cfg));
    engine::registerPlatformTypes(world.registry());
    registerGameTypes(world.registry());
    std::string err;
    if (!world.scenes().loadBuildList(err)) {
        spdlog::error("{}", err);
        return 1;
    }
    world.prefs().SetInt(keys::LevelNumber, run.course);
    world.prefs().SetInt(keys::BikeCostume, run.bike);
    if (!world.scenes().loadNow("GamePlay", &err)) return 1;

    Autopilot pilot(world, out);
    constexpr float kDelta = 1.f / 60.f;
    const auto wallStart = std::chrono::steady_clock::now();
    while (!pilot.done() && world.time().unscaledTime < run.maxSeconds) {
        pilot.beforeFrame();
        world.step(kDelta);
    }
    world.sendApplicationQuit();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!pilot.done()) out << "gave up after " << run.maxSeconds << " simulated seconds\n";
    out.precision(2);
    out << std::fixed << "simulated " << world.time().unscaledTime << " s, wall-clock " << wall
        << " s\n";
    return pilot.completed() ? 0 : 1;
}
