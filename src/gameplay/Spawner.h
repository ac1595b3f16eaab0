#pragma once
// Places the stored course and bike when "GamePlay" wakes, picks the ride's
// music track, and turns the sky while the ride is not paused (and is seen).
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/Material.h"

// Where a ride can be: the built course's extent with a margin, the lowest
// point a bike can be at before it counts as fallen, and the number of
// checkpoints the course carries.
struct RideArea {
    engine::Vec3 min{0.f}, max{0.f};
    float floorY = 0.f;  // the bottom of the catch volume (or of the extent)
    int checkpoints = 0;
    bool contains(const engine::Vec3& p) const;
};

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
    // Why no course was built (empty when it was), and the file it came from.
    const std::string& courseError() const { return courseError_; }
    const std::string& courseFile() const { return courseFile_; }
    // Only meaningful when a course was built.
    const RideArea& area() const { return area_; }

private:
    void ChangeMusicAccordingToLevel();
    // Gives the scene's SelectSkybox the skies of the built course's theme.
    void handThemeSkies();
    void RotateSkyBox();
    void restart();

    engine::Ref<engine::GameObject> bike_;
    engine::Ref<engine::GameObject> course_;
    std::string courseError_;
    std::string courseFile_;
    RideArea area_;
};

// Gives its scene a random sky when the scene starts (the spawner replaces
// the list with the course theme's skies when the course has a theme).
class SelectSkybox : public engine::Component {
public:
    std::vector<render::Material> skybox;
    void Start() override;
};
