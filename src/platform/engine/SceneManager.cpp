/*
 * Holds the build list, the active scene and at most one waiting load of each kind, and swaps
 * scenes between frames. LoadScene and LoadSceneAsync only record a request; endOfFrame picks it
 * up and calls loadNow, which builds the new objects next to the old ones before replacing them. A
 * scene has to be in the build list to load, so loadBuildList must come first, as it does in
 * start. The SceneManager functions forward to the Scenes of the current World.
 */
#include "engine/SceneManager.h"

#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "engine/LoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

namespace engine {

bool Scenes::loadBuildList(std::string& error) {
    const auto file = world_.assets().root() / "scenes" / "build.json";
    std::string err;
    nlohmann::json j = readJsonFile(file, err);
    if (!err.empty()) {
        error = err;
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = file.string() + ": /: expected {\"scenes\": [names]}";
        return false;
    }
    // Collected aside and moved into build_ only when all entries have proved to be strings, so a
    // bad file leaves the previous list in force.
    std::vector<std::string> names;
    const auto& list = j["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            error = file.string() + ": /scenes/" + std::to_string(i) + ": scene names are strings";
            return false;
        }
        names.push_back(list[i].get<std::string>());
    }
    build_ = std::move(names);
    return true;
}

// A name listed twice gives its first index; -1 means not listed.
int Scenes::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i] == name) return static_cast<int>(i);
    return -1;
}

void Scenes::LoadScene(std::string_view name) {
    if (buildIndexOf(name) < 0) {
        spdlog::error("LoadScene: '{}' is not in the build list", name);
        return;
    }
    // A later call in the same frame replaces this name, so the last request wins.
    pending_ = std::string(name);
}

void Scenes::LoadScene(int index) {
    if (index < 0 || index >= sceneCountInBuildSettings()) {
        spdlog::error("LoadScene: no scene at build index {}", index);
        return;
    }
    pending_ = build_[static_cast<size_t>(index)];
}

std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndexOf(name) < 0) {
        spdlog::error("LoadSceneAsync: '{}' is not in the build list", name);
        return op;
    }
    // There is one slot: a new request takes the place of an unfinished one, whose operation then
    // no longer advances.
    async_ = op;
    asyncName_ = std::string(name);
    asyncReady_ = false;
    return op;
}

std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(int index) {
    if (index < 0 || index >= sceneCountInBuildSettings()) {
        spdlog::error("LoadSceneAsync: no scene at build index {}", index);
        return std::make_shared<AsyncOperation>();
    }
    return LoadSceneAsync(build_[static_cast<size_t>(index)]);
}

bool Scenes::loadNow(std::string_view name, std::string* errorOut) {
    std::string error;
    const int index = buildIndexOf(name);
    if (index < 0) {
        error = "scene '" + std::string(name) + "' is not in the build list";
    } else {
        auto scene = world_.assets().load<SceneFile>("scenes/" + std::string(name) + ".json", error);
        if (scene) {
            world_.beginConstruction();
            try {
                SceneLoader::buildScene(world_, scene->root, scene->file);
            } catch (const LoadError& e) {
                error = e.what();
                world_.abandonConstruction();
            }
            if (error.empty()) {
                // The new objects exist but are not awake yet: the old scene
                // goes first, then the new one wakes.
                world_.destroySceneObjects();
                // The active scene and the level time are set before endConstruction, so code that
                // wakes with the new scene already sees its name and the reset time.
                active_ = {std::string(name), index};
                world_.resetLevelTime();
                world_.endConstruction();
                world_.sceneLoaded();
            }
        }
    }
    if (!error.empty()) {
        spdlog::error("scene load failed: {}", error);
        if (errorOut) *errorOut = error;
        return false;
    }
    spdlog::debug("scene '{}' loaded", name);
    return true;
}

bool Scenes::start(std::string_view scene, std::string* errorOut) {
    std::string error;
    if (!loadBuildList(error) || build_.empty()) {
        if (error.empty()) error = "the build list names no scene";
        spdlog::error("{}", error);
        if (errorOut) *errorOut = error;
        return false;
    }
    return loadNow(scene.empty() ? std::string_view(build_.front()) : scene, errorOut);
}

void Scenes::endOfFrame() {
    if (async_) {
        // A load takes two calls. Asked for in frame 10 with activation allowed, the file is read
        // at the end of frame 10 and the scene takes over at the end of frame 11. The result is
        // not kept here: loadNow asks for the same path again and reports what goes wrong.
        if (!asyncReady_) {
            // Read and parse the file now; the objects are built on activation.
            std::string err;
            world_.assets().load<SceneFile>("scenes/" + asyncName_ + ".json", err);
            asyncReady_ = true;
            async_->progress = 0.9f;
        } else if (async_->allowSceneActivation) {
            auto op = async_;
            // Both slots are emptied before loadNow, because waking code may ask for another load
            // and clearing afterwards would lose it. An earlier LoadScene request is dropped in
            // favour of this one.
            async_.reset();
            pending_.clear();
            loadNow(asyncName_);
            op->progress = 1.f;
            op->isDone = true;
            return;
        }
    }
    // Also reached while an async load is held back; that request outlives the switch.
    if (!pending_.empty()) {
        const std::string name = std::move(pending_);
        pending_.clear();
        loadNow(name);
    }
}

void SceneManager::LoadScene(std::string_view name) { World::current().scenes().LoadScene(name); }
void SceneManager::LoadScene(int i) { World::current().scenes().LoadScene(i); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return World::current().scenes().LoadSceneAsync(name);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int i) {
    return World::current().scenes().LoadSceneAsync(i);
}
const SceneInfo& SceneManager::GetActiveScene() {
    return World::current().scenes().GetActiveScene();
}

}  // namespace engine
