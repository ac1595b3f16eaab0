/*
 * Drives a World one fixed step at a time for tests. Each constructor settles on a data folder and
 * then builds the World through makeWorld(), which relaunch() uses again, so the folder and its
 * contents outlive any one World. Time passes only through step(), reached from frames(),
 * seconds(), tapKey() and runUntil(). The button helpers look up a component by path and report
 * false when it is not there.
 */
#include "testing/Harness.h"

#include <atomic>
#include <cmath>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "PlatformTypes.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace engine::testing {

std::filesystem::path makeTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        // The process id keeps parallel test processes apart, and the counter keeps calls within
        // one process apart.
        auto p = base / (prefix + "-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++));
        std::error_code ec;
        if (std::filesystem::create_directory(p, ec)) return p;
    }
}

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        dataDir_ = makeTempDir("stuntbike-test");
        ownsDataDir_ = true;
    } else {
        dataDir_ = options_.dataDir;
    }
    makeWorld();
}

Harness::~Harness() {
    // The World ends before its folder is removed, so it never runs on a deleted folder.
    world_.reset();
    if (ownsDataDir_) {
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void Harness::makeWorld() {
    WorldConfig cfg;
    cfg.assetsDir = options_.assetsDir;
    cfg.dataDir = dataDir_;
    cfg.seed = options_.seed;
    world_ = std::make_unique<World>(std::move(cfg));
    registerPlatformTypes(world_->registry());
    if (options_.registerTypes) options_.registerTypes(world_->registry());
    std::string err;
    // A build list that fails to load is only logged, and construction still succeeds.
    if (!world_->scenes().loadBuildList(err)) spdlog::warn("harness: {}", err);
}

void Harness::relaunch() {
    // Without this reset, makeWorld() would build the new World while the old one still had the
    // data folder.
    world_.reset();
    makeWorld();
}

prefs::PrefsStore& Harness::prefs() { return world_->prefs(); }

bool Harness::loadScene(const std::string& name, std::string* error) {
    return world_->scenes().loadNow(name, error);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) world_->step(options_.frameDelta);
}

void Harness::seconds(float s) {
    // Rounds up to whole frames: at 1/60, 0.51 s is 30.6 and runs 31. The small subtraction stops
    // a quotient just above 30 from costing an extra frame.
    const int n = static_cast<int>(std::ceil(s / options_.frameDelta - 1e-4f));
    frames(n);
}

bool Harness::runUntil(const std::function<bool()>& pred, float maxSeconds) {
    const int n = static_cast<int>(std::ceil(maxSeconds / options_.frameDelta));
    // pred is tested before each step and once after the last, so a condition that already holds
    // runs no frame.
    for (int i = 0; i < n; ++i) {
        if (pred()) return true;
        world_->step(options_.frameDelta);
    }
    return pred();
}

GameObject* Harness::find(const std::string& path) const { return world_->FindByPath(path); }

bool Harness::active(const std::string& path) const {
    GameObject* go = find(path);
    return go && go->activeInHierarchy();
}

std::string Harness::text(const std::string& path) const {
    auto* t = component<ui::Text>(path);
    return t ? t->text : std::string{};
}

bool Harness::click(const std::string& path) {
    auto* b = component<ui::Button>(path);
    if (!b || !b->usable()) return false;
    b->press();
    b->release();
    b->click();
    return true;
}

bool Harness::pointerDown(const std::string& path) {
    auto* b = component<ui::Button>(path);
    if (!b || !b->usable()) return false;
    b->press();
    return true;
}

bool Harness::pointerUp(const std::string& path) {
    auto* b = component<ui::Button>(path);
    // Unlike pointerDown(), this does not ask for usable(), so a button switched off while held
    // can still be let go.
    if (!b) return false;
    b->release();
    return true;
}

void Harness::tapKey(Key k) {
    holdKey(k);
    frames(1);
    releaseKey(k);
}

}  // namespace engine::testing
