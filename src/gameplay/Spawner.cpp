#include "gameplay/Spawner.h"

#include <spdlog/spdlog.h>

#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "gameplay/CourseLink.h"
#include "gameplay/GameManager.h"
#include "prefs/PrefsStore.h"
#include "render/RenderSettings.h"
#include "vehicle_kit/VehicleController.h"

engine::Ref<ChangePlayerInGamePlayTest> ChangePlayerInGamePlayTest::_instance;
int ChangePlayerInGamePlayTest::PlayerNumber = 0;
int ChangePlayerInGamePlayTest::LevelNumber = 0;

namespace {
// A stored index outside its list falls back to the first entry.
int checkedIndex(int stored, size_t count, const char* what) {
    if (stored >= 0 && static_cast<size_t>(stored) < count) return stored;
    spdlog::error("GamePlay: stored {} {} is not one of the {} available; using 0", what, stored,
                  count);
    return 0;
}
}  // namespace

void ChangePlayerInGamePlayTest::Awake() {
    // What the bike's drift step asks of the ride.
    vehicle_kit::VehicleController::currentBikeNumber = [] { return PlayerNumber; };
    vehicle_kit::VehicleController::runCompleted = [] {
        GameManager* gm = GameManager::_instance.get();
        return gm && gm->IsLevelComplete;
    };
    auto& store = world().prefs();
    PlayerNumber = store.GetInt(keys::BikeCostume);
    LevelNumber = store.GetInt(keys::LevelNumber);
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
    if (!Levels.empty() && LevelSpawnPosition) {
        LevelNumber = checkedIndex(LevelNumber, Levels.size(), "course");
        course_ = courselink::build(world(), Levels[static_cast<size_t>(LevelNumber)],
                                    LevelSpawnPosition->transform());
        if (course_) course_->SetActive(true);
    } else {
        spdlog::error("GamePlay: the spawner has no courses or no course spawn point");
    }
}

void ChangePlayerInGamePlayTest::Start() {
    _instance = this;
    ChangeMusicAccordingToLevel();
}

void ChangePlayerInGamePlayTest::OnDestroy() {
    if (_instance == this) _instance.reset();
}

void ChangePlayerInGamePlayTest::ChangeMusicAccordingToLevel() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get())
        d->ChangeBGMusic(engine::Random::Range(0, 5));
}

void ChangePlayerInGamePlayTest::Update() { RotateSkyBox(); }

void ChangePlayerInGamePlayTest::RotateSkyBox() {
    GameManager* gm = GameManager::_instance.get();
    if (gm && gm->IsGamePause) return;
    render::RenderSettings::get().skybox.SetFloat("_Rotation", engine::GameTime::time() * 0.5f);
}

namespace {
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
    if (skybox.empty()) return;
    render::RenderSettings::get().skybox =
        skybox[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(skybox.size())))];
}
