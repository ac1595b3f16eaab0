#pragma once
// Places the stored course and bike when "GamePlay" wakes, picks the ride's
// music track, and turns the sky while the ride is not paused.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "render/Material.h"

class ChangePlayerInGamePlayTest : public engine::Component {
public:
    static engine::Ref<ChangePlayerInGamePlayTest> _instance;
    static int PlayerNumber;
    static int LevelNumber;

    std::vector<engine::AssetRef<engine::Template>> Players;
    engine::Ref<engine::GameObject> PlayerSpawnPosition;
    // Course files (assets/courses/*.json) or object templates.
    std::vector<std::string> Levels;
    engine::Ref<engine::GameObject> LevelSpawnPosition;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Test stepping through bikes and courses; each reloads the scene.
    void OnButtonNext();
    void OnButtonPrev();
    void OnButtonNextLevel();
    void OnButtonPrevLevel();

    engine::GameObject* spawnedBike() const { return bike_.get(); }
    engine::GameObject* spawnedCourse() const { return course_.get(); }

private:
    void ChangeMusicAccordingToLevel();
    void RotateSkyBox();
    void restart();

    engine::Ref<engine::GameObject> bike_;
    engine::Ref<engine::GameObject> course_;
};

// Gives its scene a random sky when the scene starts.
class SelectSkybox : public engine::Component {
public:
    std::vector<render::Material> skybox;
    void Start() override;
};
