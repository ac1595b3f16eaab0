#pragma once
// Scenes by name and build index. The build list (assets/scenes/build.json)
// names the scenes in build order; the first is the start scene. A load
// replaces every object that is not persistent; it is applied at the end of
// the frame in which it was asked for.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    bool valid() const { return buildIndex >= 0; }
};

// A background load. progress stops at 0.9 while allowSceneActivation is
// false; once allowed, the scene takes over at the end of that frame.
class AsyncOperation {
public:
    float progress = 0.f;
    bool allowSceneActivation = true;
    bool isDone = false;
};

class Scenes {
public:
    explicit Scenes(World& world) : world_(world) {}

    bool loadBuildList(std::string& error);
    const std::vector<std::string>& buildList() const { return build_; }
    int buildIndexOf(std::string_view name) const;
    int sceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }

    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    const SceneInfo& GetActiveScene() const { return active_; }
    bool hasPendingLoad() const { return !pending_.empty() || async_ != nullptr; }

    // Loads a scene at once (start-up, tests). False and a logged error when
    // the scene is unknown or its file is bad; the current scene then stays.
    bool loadNow(std::string_view name, std::string* error = nullptr);

    // Start-up: reads the build list and loads `scene`, or the first scene of
    // the list when it is empty. False (logged) when either fails.
    bool start(std::string_view scene, std::string* error = nullptr);

    // Called by the World at the end of every frame.
    void endOfFrame();

private:
    World& world_;
    std::vector<std::string> build_;
    SceneInfo active_;
    std::string pending_;
    std::string asyncName_;
    std::shared_ptr<AsyncOperation> async_;
    bool asyncReady_ = false;
};

// The running World's scenes, for game code.
struct SceneManager {
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static const SceneInfo& GetActiveScene();
};

}  // namespace engine
