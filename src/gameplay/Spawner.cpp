/*
 * Builds the stored course, puts the stored bike on it and measures the space a ride may occupy.
 * Awake does this in a fixed order: course, theme skies, bike, area; without a course it stops
 * early and leaves the area at its defaults. SaveManager later tests saved positions against that
 * area. Start publishes the instance and picks the music, and Update turns the sky. Both
 * preference indexes pass through checkedIndex before they index a list.
 */
#include "gameplay/Spawner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "course/ThemeDresser.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "physics/Collider.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/CourseLink.h"
#include "gameplay/GameManager.h"
#include "prefs/PrefsStore.h"
#include "render/RenderSettings.h"
#include "vehicle_kit/VehicleController.h"

engine::Ref<ChangePlayerInGamePlayTest> ChangePlayerInGamePlayTest::_instance;
// Static, so the hook that Awake installs can read it without capturing the spawner.
int ChangePlayerInGamePlayTest::PlayerNumber = 0;
int ChangePlayerInGamePlayTest::LevelNumber = 0;

namespace {
// A stored index outside its list falls back to the first entry.
int checkedIndex(int stored, size_t count, const char* what) {
    // The caller must make sure the list is not empty, since the fallback 0 needs a first entry.
    if (stored >= 0 && static_cast<size_t>(stored) < count) return stored;
    spdlog::error("GamePlay: stored {} {} is not one of the {} available; using 0", what, stored,
                  count);
    return 0;
}
}  // namespace

// Both bounds are inclusive, so a point exactly on the edge is inside.
bool RideArea::contains(const engine::Vec3& p) const {
    for (int i = 0; i < 3; ++i)
        if (!(p[i] >= min[i] && p[i] <= max[i])) return false;  // NaN fails too
    return true;
}

namespace {

// Room around the built course that still counts as on it: a jump's arc, a
// bike thrown off a ramp.
constexpr float kAreaMargin = 100.f;

// How far an object's box collider reaches from its position.
float reach(const engine::GameObject& go) {
    const auto* box = go.GetComponent<physics::BoxCollider>();
    if (!box) return 0.f;
    const engine::Vec3 s = go.transform().lossyScale();
    // Half the scaled box's diagonal plus the centre's offset, a radius that holds however the
    // object is turned. At scale 1, a size of (2, 2, 1) centred at (0, 1, 0) gives 1.5 + 1 = 2.5.
    // The abs keeps mirrored scales from shrinking it.
    return glm::length(box->size * glm::abs(s)) * 0.5f + glm::length(box->center * glm::abs(s));
}

// Widens lo and hi to take in the object and, by recursion, everything below it in the hierarchy.
void grow(engine::Vec3& lo, engine::Vec3& hi, const engine::GameObject& go) {
    const engine::Vec3 p = go.transform().position();
    const float r = reach(go);
    // One non-finite value would spoil the whole extent, so such an object is left out, while its
    // children are still visited.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(r)) {
        lo = glm::min(lo, p - engine::Vec3(r));
        hi = glm::max(hi, p + engine::Vec3(r));
    }
    for (engine::Transform* t : go.transform().children()) grow(lo, hi, t->gameObject());
}

RideArea measure(engine::GameObject& course, const engine::Vec3& spawn) {
    RideArea a;
    // Starting from the spawn point keeps it inside the area even if the course has little or no
    // extent of its own.
    engine::Vec3 lo = spawn, hi = spawn;
    grow(lo, hi, course);
    a.min = lo - engine::Vec3(kAreaMargin);
    a.max = hi + engine::Vec3(kAreaMargin);
    a.floorY = a.min.y;
    // Stays infinite when the course has no InVisibleGround, and floorY then keeps the bottom of
    // the widened extent. Otherwise the lowest one counts: a position at y -20 with a reach of 5
    // gives -25.
    float floor = std::numeric_limits<float>::infinity();
    for (InVisibleGround* g : course.GetComponentsInChildren<InVisibleGround>(true)) {
        const engine::GameObject& go = g->gameObject();
        floor = std::min(floor, go.transform().position().y - reach(go));
    }
    if (std::isfinite(floor)) a.floorY = floor;
    // The upper limit for a saved counter; readRecord turns a larger one into 0.
    a.checkpoints = static_cast<int>(course.GetComponentsInChildren<CheckPoint>(true).size());
    return a;
}

}  // namespace

void ChangePlayerInGamePlayTest::Awake() {
    // What the bike's drift step asks of the ride.
    vehicle_kit::VehicleController::currentBikeNumber = [] { return PlayerNumber; };
    // Looks the GameManager up at each call, so it may come later than this hook; until there is
    // one the answer is false.
    vehicle_kit::VehicleController::runCompleted = [] {
        GameManager* gm = GameManager::_instance.get();
        return gm && gm->IsLevelComplete;
    };
    auto& store = world().prefs();
    // The costume store writes this same key, so the bike chosen there is the one spawned here.
    PlayerNumber = store.GetInt(keys::BikeCostume);
    LevelNumber = store.GetInt(keys::LevelNumber);
    // The course first: without one there is nothing to ride, and a bike
    // spawned over nothing would only fall.
    if (!Levels.empty() && LevelSpawnPosition) {
        LevelNumber = checkedIndex(LevelNumber, Levels.size(), "course");
        // Kept before building, so courseFile() can name the file even when the build fails.
        courseFile_ = Levels[static_cast<size_t>(LevelNumber)];
        course_ = courselink::build(world(), courseFile_, LevelSpawnPosition->transform(),
                                    courseError_);
        if (course_) {
            course_->SetActive(true);
            // An empty error stands for a built course, so any text the build left is dropped
            // here, and the branch below fills in a general reason when a failed build gave none.
            courseError_.clear();
            handThemeSkies();
        } else if (courseError_.empty()) {
            courseError_ = "the course could not be built";
        }
    } else {
        courseError_ = "the ride has no courses or no place for one";
        spdlog::error("GamePlay: the spawner has no courses or no course spawn point");
    }
    // Stopping here also skips measure, which needs the course object.
    if (!course_) {
        spdlog::info("GamePlay: no course, so no bike is spawned");
        return;
    }
    if (!Players.empty() && PlayerSpawnPosition) {
        PlayerNumber = checkedIndex(PlayerNumber, Players.size(), "bike");
        const auto& bike = Players[static_cast<size_t>(PlayerNumber)];
        engine::Transform& at = PlayerSpawnPosition->transform();
        if (bike) {
            bike_ = world().Instantiate(*bike.get(), at.position(), at.rotation(), &at);
            if (bike_) bike_->SetActive(true);
        }
        if (!bike_) spdlog::error("GamePlay: bike {} could not be built", PlayerNumber);
    } else {
        spdlog::error("GamePlay: the spawner has no bikes or no spawn point");
    }
    // The fallback can be dereferenced because a course is built only when LevelSpawnPosition is
    // set. A missing bike does not prevent the measuring.
    area_ = measure(*course_, PlayerSpawnPosition ? PlayerSpawnPosition->transform().position()
                                                  : LevelSpawnPosition->transform().position());
}

void ChangePlayerInGamePlayTest::handThemeSkies() {
    // The course's theme brings the skies that suit it; the scene's sky
    // picker chooses among those instead of its own when the scene starts.
    const auto dressers = course_->GetComponentsInChildren<course::ThemeDresser>(true);
    // The first dresser alone decides; if it is absent or has no skies, the pickers keep their own
    // lists.
    if (dressers.empty() || dressers.front()->skies().empty()) return;
    for (SelectSkybox* pick : world().FindObjectsOfType<SelectSkybox>(true)) pick->skybox = dressers.front()->skies();
}

void ChangePlayerInGamePlayTest::Start() {
    _instance = this;
    ChangeMusicAccordingToLevel();
}

void ChangePlayerInGamePlayTest::OnDestroy() {
    // Cleared only while it still points here, so a spawner that has since taken over stays
    // published.
    if (_instance == this) _instance.reset();
}

void ChangePlayerInGamePlayTest::ChangeMusicAccordingToLevel() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get())
        d->ChangeBGMusic(engine::Random::Range(0, 5));
}

void ChangePlayerInGamePlayTest::Update() { RotateSkyBox(); }

void ChangePlayerInGamePlayTest::RotateSkyBox() {
    // The sky's turn follows the clock, so an unseen ride need not turn it.
    if (!world().presenting()) return;
    GameManager* gm = GameManager::_instance.get();
    // Without a GameManager the ride counts as not paused.
    if (gm && gm->IsGamePause) return;
    // Computed from the clock instead of added up per frame, so skipped frames cause no drift: at
    // time 90 the value is 45.
    render::RenderSettings::get().skybox.SetFloat("_Rotation", engine::GameTime::time() * 0.5f);
}

namespace {
// Steps with wrap-round: among 5 entries, 4 + 1 gives 0 and 0 - 1 gives 4. An overshoot lands on
// the first or last entry whatever its size, which suits steps of one. An empty list gives 0,
// since count - 1 would be -1.
int stepIndex(int i, int delta, size_t count) {
    if (count == 0) return 0;
    i += delta;
    if (i > static_cast<int>(count) - 1) return 0;
    if (i < 0) return static_cast<int>(count) - 1;
    return i;
}
}  // namespace

void ChangePlayerInGamePlayTest::OnButtonNext() {
    PlayerNumber = stepIndex(PlayerNumber, 1, Players.size());
    restart();
}
void ChangePlayerInGamePlayTest::OnButtonPrev() {
    PlayerNumber = stepIndex(PlayerNumber, -1, Players.size());
    restart();
}
void ChangePlayerInGamePlayTest::OnButtonNextLevel() {
    LevelNumber = stepIndex(LevelNumber, 1, Levels.size());
    restart();
}
void ChangePlayerInGamePlayTest::OnButtonPrevLevel() {
    LevelNumber = stepIndex(LevelNumber, -1, Levels.size());
    restart();
}

void ChangePlayerInGamePlayTest::restart() {
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void SelectSkybox::Start() {
    // With no skies the scene keeps the sky it has; it also keeps the index below from reaching
    // into an empty list.
    if (skybox.empty()) return;
    // The size is passed as the upper bound, so this relies on Range leaving that bound out.
    render::RenderSettings::get().skybox =
        skybox[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(skybox.size())))];
}
