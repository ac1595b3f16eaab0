/*
 * Loads the kept best run of the current course and bike, builds a stripped copy of the bike from
 * it and moves that copy along the recorded poses. Start does the loading and leaves best_ set
 * only if a ghost was really made, so the other methods use best_ as their on switch. FixedUpdate
 * counts steps of the level clock, shownStep turns the count into a position on the recording, and
 * LateUpdate places the ghost there. Checkpoints come in separately through the static
 * playerPassed, which finds the live component through instance.
 */
#include "gameplay/GhostRider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/BestRuns.h"
#include "gameplay/GameManager.h"
#include "gameplay/ReplayRecorder.h"
#include "gameplay/Spawner.h"
#include "prefs/PrefsStore.h"
#include "render/MeshRenderer.h"
#include "ui/Text.h"

using nlohmann::json;

engine::Ref<GhostRider> GhostRider::instance;

namespace ghost {

Gap gapOf(float playerTime, float bestTime) {
    // Rounding comes before the sign test, so that text and colour agree. Times of 61.234 and
    // 61.236 differ by -0.002, which rounds to zero and falls through to the white "0.00";
    // unrounded, it would print as a green "-0.00".
    const double d = std::round((static_cast<double>(playerTime) - static_cast<double>(bestTime)) * 100.0) / 100.0;
    // A NaN or infinite time gives an empty text instead of printing "nan" or "inf".
    if (!std::isfinite(d)) return {"", {1, 1, 1, 1}};
    char buf[32];
    if (d < 0) {
        std::snprintf(buf, sizeof buf, "%.2f", d);
        return {buf, {0.25f, 0.95f, 0.35f, 1.f}};
    }
    if (d > 0) {
        std::snprintf(buf, sizeof buf, "+%.2f", d);
        return {buf, {1.f, 0.3f, 0.25f, 1.f}};
    }
    return {"0.00", {1, 1, 1, 1}};
}

namespace {

// Template hops and child levels both count towards this limit, so a template that names itself
// ends in an error instead of endless recursion.
constexpr int kMaxDepth = 64;

// Children were already pruned when this is asked, so a non-empty list means that something below
// is drawn.
bool drawsSomething(const json& e) {
    return (e.contains("components") && !e["components"].empty()) ||
           (e.contains("children") && !e["children"].empty());
}

// Collects the drawable parts of e into out, which may already hold parts of a template. Failure
// is reported only through a non-empty error, so the text is checked after each recursive call.
void addVisuals(engine::Assets& assets, const json& e, json& out, std::string& error, int depth) {
    if (!e.is_object() || depth > kMaxDepth) {
        error = "a bike's object entry is not an object or nests too deeply";
        return;
    }
    // The template goes in first so that the entry's own keys, copied below, overwrite it.
    // Components and children are appended instead: a template with two renderers and an entry
    // with one give three.
    if (e.contains("template")) {
        if (!e["template"].is_string()) {
            error = "a bike's template is not a path";
            return;
        }
        auto t = assets.load<engine::Template>(e["template"].get<std::string>(), error);
        if (!t) return;
        addVisuals(assets, t->root, out, error, depth + 1);
        if (!error.empty()) return;
    }
    for (const char* key : {"name", "position", "rotation", "scale", "active"})
        if (e.contains(key)) out[key] = e[key];
    if (e.contains("components") && e["components"].is_array())
        for (const json& c : e["components"]) {
            if (!c.is_object() || !c.contains("type") || c["type"] != "MeshRenderer") continue;
            json kept = c;
            // Makes sure there is an object to write castShadows into.
            if (!kept.contains("fields") || !kept["fields"].is_object()) kept["fields"] = json::object();
            kept["fields"]["castShadows"] = false;
            out["components"].push_back(std::move(kept));
        }
    if (e.contains("children") && e["children"].is_array())
        for (const json& child : e["children"]) {
            json kid = json::object();
            addVisuals(assets, child, kid, error, depth + 1);
            if (!error.empty()) return;
            // A branch without a renderer anywhere below it is dropped here, which keeps empty
            // objects out of the ghost.
            if (drawsSomething(kid)) out["children"].push_back(std::move(kid));
        }
}

}  // namespace

// A null result means failure. An entry that has nothing to draw still succeeds, with an object
// that lacks components and children.
json visualsOf(engine::Assets& assets, const json& entry, std::string& error) {
    error.clear();
    json out = json::object();
    addVisuals(assets, entry, out, error, 0);
    if (!error.empty()) return json();
    return out;
}

}  // namespace ghost

void GhostRider::Awake() { instance = this; }

void GhostRider::OnDestroy() {
    // Clears the pointer only if it is still ours, so a newer component that has taken it over in
    // Awake keeps it.
    if (instance == this) instance.reset();
}

bool GhostRider::enabled(const prefs::PrefsStore& store) {
    // HasKey is asked first, so that a missing key counts as on and only a stored 0 turns the
    // ghost off.
    return !(store.HasKey(keys::GhostOn) && store.GetInt(keys::GhostOn) == 0);
}

// Runs through the reasons for having no ghost and returns at the first that applies. Nothing here
// tries again later, so the course and bike must already be spawned by now. The label is hidden
// before any of these returns.
void GhostRider::Start() {
    if (gapText) gapText->SetActive(false);
    if (!enabled(world().prefs())) return;
    if (ReplayRecorder::playing()) return;
    const ReplayRecorder* rec = ReplayRecorder::instance.get();
    if (rec && rec->tape().header.resumed) return;  // a ghost from the start would be far off
    const auto* spawner = world().FindObjectOfType<ChangePlayerInGamePlayTest>();
    if (!spawner || !spawner->spawnedCourse() || !spawner->spawnedBike()) return;
    const int course = ChangePlayerInGamePlayTest::LevelNumber;
    const int bike = ChangePlayerInGamePlayTest::PlayerNumber;
    world().fileJobs().waitIdle();  // the last ride's files may still be being written
    std::error_code ec;
    // A missing file is the ordinary case of no best run yet and passes silently, unlike an
    // unreadable one, which is logged.
    if (!std::filesystem::exists(bestruns::bestFile(world().dataDir(), course, bike), ec)) return;
    std::string why;
    auto best = bestruns::load(world().dataDir(), course, bike, &why);
    if (!best) {
        spdlog::warn("ghost: the best run of course {} bike {} cannot be read: {}", course, bike, why);
        return;
    }
    // The hash is taken from the course file as it is now. If the file has changed since the run,
    // the recorded poses may no longer fit the track, so the run is not used.
    const auto hash = replay::hashFile(world().assets().resolve(spawner->courseFile()));
    if (best->header.course != course || best->header.bike != bike ||
        best->header.courseFile != spawner->courseFile() || !hash || best->header.courseHash != *hash ||
        best->poses.empty()) {
        spdlog::info("ghost: the best run of course {} bike {} was ridden on another course or bike", course, bike);
        return;
    }
    // The look of the bike the best run rode (its template, as recorded),
    // else the ridden bike's.
    std::shared_ptr<const engine::Template> bikeTemplate;
    if (!best->header.bikeFile.empty()) bikeTemplate = world().assets().load<engine::Template>(best->header.bikeFile, why);
    const auto& players = spawner->Players;
    // The lower bound is tested before the cast, since a negative number would turn into a huge
    // index.
    if (!bikeTemplate && bike >= 0 && static_cast<size_t>(bike) < players.size())
        bikeTemplate = players[static_cast<size_t>(bike)].asset;
    if (!bikeTemplate) return;
    engine::Template visuals;
    visuals.file = bikeTemplate->file;
    visuals.root = ghost::visualsOf(world().assets(), bikeTemplate->root, why);
    if (visuals.root.is_null()) {
        spdlog::warn("ghost: the bike's look cannot be read: {}", why);
        return;
    }
    visuals.root["name"] = "Ghost";
    // best_ has to be set before shownStep is called, which returns 0 without it. If the
    // instantiation fails it is cleared again, leaving the component idle.
    best_ = std::move(best);
    const replay::Pose start = replay::poseAt(*best_, shownStep());
    ghost_ = world().Instantiate(visuals, start.position, start.rotation);
    if (!ghost_) {
        best_.reset();
        return;
    }
    // A pale, faintly glowing shell of the bike: its colours washed towards
    // ice blue, only its nearest surface drawn.
    for (render::MeshRenderer* r : ghost_->GetComponentsInChildren<render::MeshRenderer>(true)) {
        r->castShadows = false;
        engine::Color& c = r->material.color;
        // Halving and lifting each channel keeps some of the bike's own colour: red 0 becomes 0.35
        // and red 1 becomes 0.85, while blue ends between 0.5 and 1.
        c = {0.5f * c.r + 0.35f, 0.5f * c.g + 0.45f, 0.5f * c.b + 0.5f, c.a * std::clamp(alpha, 0.05f, 0.95f)};
        r->material.SetFloat("_SeeThroughShell", 1.f);
        // The larger value wins, so parts that already glow more strongly keep their glow.
        r->material.SetFloat("_Emission", std::max(r->material.GetFloat("_Emission"), 0.35f));
        r->material.SetFloat("_ReceiveShadows", 0.f);
    }
    spdlog::info("ghost: the best run of course {} bike {} ({:.2f} s) rides along", course, bike,
                 best_->result.levelTime);
}

void GhostRider::FixedUpdate() {
    if (!best_) return;
    const GameManager* gm = GameManager::_instance.get();
    // After the ride's end the ghost rides on to the end of its own run.
    counted_ = gm && (gm->levelClockRunning() || gm->IsLevelComplete || gm->IsLevelFail);
    if (counted_) ++clockSteps_;
}

double GhostRider::shownStep() const {
    if (!best_) return 0;
    double n = static_cast<double>(clockSteps_);
    // One step behind, blended into the next, as the player's bike is drawn.
    if (counted_) {
        // With 10 steps counted and a quarter of the next one elapsed, n is 9.25. When the clock
        // halts, n stays at the whole 10, and the next counted step starts again from 11 - 1 = 10,
        // so the ghost does not jump at either change.
        const double into = world().stepRemainder() / engine::Time::kFixedDelta;
        n += std::clamp(into, 0.0, 1.0) - 1.0;
    }
    return replay::stepAtClock(*best_, std::max(0.0, n));
}

void GhostRider::LateUpdate() { place(); }

void GhostRider::place() {
    engine::GameObject* g = ghost_.get();
    if (!g || !best_) return;
    const replay::Pose p = replay::poseAt(*best_, shownStep());
    g->transform().setPosition(p.position);
    g->transform().setRotation(p.rotation);
}

void GhostRider::playerPassed(int checkpoint, float levelTime) {
    GhostRider* self = instance.get();
    // A negative checkpoint is refused before the cast below, where -1 would become a large
    // unsigned number.
    if (!self || !self->best_ || !self->gapText || checkpoint < 0) return;
    for (const replay::Passage& p : self->best_->passages) {
        // The first recorded passage of this checkpoint is used; if the best run has none, the
        // label is left as it is.
        if (p.checkpoint != static_cast<uint32_t>(checkpoint)) continue;
        const ghost::Gap gap = ghost::gapOf(levelTime, p.levelTime);
        if (auto* t = self->gapText->GetComponent<ui::Text>()) {
            t->text = gap.text;
            t->color = gap.color;
        }
        self->gapText->SetActive(true);
        // The earlier timer must go first. With a gap of 2 s, checkpoints at 10 s and 11.5 s would
        // otherwise have the first timer hide the second gap at 12 s instead of 13.5 s.
        self->StopCoroutine("HideGap");
        self->StartCoroutine("HideGap", self->HideGap(self->gapSeconds));
        return;
    }
}

engine::Routine GhostRider::HideGap(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (gapText) gapText->SetActive(false);
}
