#pragma once
// Runs real scenes headless for tests: a temporary data folder, a fixed frame
// delta, buttons pressed by object path, inputs held, and texts, flags and
// preference values read back.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/World.h"

namespace ui {
class Text;
}

namespace engine::testing {

class Harness {
public:
    struct Options {
        std::filesystem::path assetsDir = STUNTBIKE_ASSETS_DIR;
        std::filesystem::path dataDir;  // empty: a fresh temporary folder, removed afterwards
        uint64_t seed = 1;
        float frameDelta = 1.f / 60.f;
        std::function<void(Registry&)> registerTypes;  // game types; platform types always
    };
    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    World& world() { return *world_; }
    prefs::PrefsStore& prefs();
    const std::filesystem::path& dataDir() const { return dataDir_; }
    float frameDelta() const { return options_.frameDelta; }

    // Loads a scene of the build list at once; false (and the error) on failure.
    bool loadScene(const std::string& name, std::string* error = nullptr);
    // Runs frames at the fixed delta.
    void frames(int n);
    void seconds(float s);
    // Runs frames until pred holds or maxSeconds have passed; true if it held.
    bool runUntil(const std::function<bool()>& pred, float maxSeconds);

    // Objects by slash path from a root (active or not).
    GameObject* find(const std::string& path) const;
    template <class T>
    T* component(const std::string& path) const {
        GameObject* go = find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    bool active(const std::string& path) const;
    std::string text(const std::string& path) const;

    // Pointer on a button: a click (press then release), or held.
    bool click(const std::string& path);
    bool pointerDown(const std::string& path);
    bool pointerUp(const std::string& path);

    void holdKey(Key k) { world_->input().setKey(k, true); }
    void releaseKey(Key k) { world_->input().setKey(k, false); }
    void tapKey(Key k);

    std::string activeScene() const { return world_->scenes().GetActiveScene().name; }

    // Ends the World and starts a new one on the same data folder (a relaunch).
    void relaunch();

private:
    void makeWorld();
    Options options_;
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    std::unique_ptr<World> world_;
};

// A fresh, empty temporary folder.
std::filesystem::path makeTempDir(const std::string& prefix);

}  // namespace engine::testing
