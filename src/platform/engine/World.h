#pragma once
// The runtime: every live object, the clock, and the frame loop.
//
// One frame (World::step), in this order:
//   1. Advance the clock: the real delta is capped at 1/3 s and scaled by the
//      time scale.
//   2. Start: components that were enabled since the last frame and have not
//      started get Start(). (Run again after each physics step and before the
//      frame update, so no component sees FixedUpdate or Update before Start.)
//   3. Physics: fixed steps of 0.02 s while the accumulated scaled time allows
//      (none while the time scale is 0). Each step: FixedUpdate on every
//      component, then each system's fixedStep (the physics world steps and
//      delivers the contacts it collected: trigger enter/leave, collision
//      enter).
//   4. Update on every component.
//   5. Routines whose wait is over resume; due delayed calls (Invoke) run.
//   6. LateUpdate on every component.
//   7. Draw: each system's draw (renderer, audio mixing).
//   8. End of frame: objects destroyed with Destroy() go (OnDisable, then
//      OnDestroy), then a requested scene change is applied: every object
//      that is not persistent goes, and the new scene's objects are built,
//      woken (Awake on every active object first) and then enabled.
// An object destroyed with Destroy() before its first Start never starts.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/FileJobs.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/SceneManager.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"

namespace prefs {
class PrefsStore;
}

namespace engine {

class Assets;
struct Template;

// Something the World drives beside the components: physics, drawing, audio.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void fixedStep(World&, float /*dt*/) {}
    virtual void draw(World&) {}
    virtual void endOfFrame(World&) {}
    // A scene has been built and woken, before its first frame.
    virtual void sceneLoaded(World&) {}
};

struct WorldConfig {
    std::filesystem::path assetsDir = STUNTBIKE_ASSETS_DIR;
    // Searched after assetsDir: assets made at build time.
    std::vector<std::filesystem::path> extraAssetDirs = {STUNTBIKE_GENERATED_ASSETS_DIR};
    std::filesystem::path dataDir;  // the preference store lives here; required
    uint64_t seed = 1;
    std::unique_ptr<PlatformServices> platform;  // defaults to the recording one
};

class World {
public:
    explicit World(WorldConfig config);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The World that game code talks to (one at a time).
    static World& current();
    static bool hasCurrent();

    // Runs one frame with the given real time since the last one.
    void step(float realDelta);

    // Objects.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    void Destroy(GameObject* go, float delay = 0.f);
    void Destroy(Component* c, float delay = 0.f);
    void DestroyImmediate(GameObject* go);
    void DestroyImmediate(Component* c);
    void DontDestroyOnLoad(GameObject* go);

    // Active object by name, or by a slash path from a root ("Canvas/Pause").
    GameObject* Find(std::string_view nameOrPath) const;
    // Any object (active or not) by slash path from a root.
    GameObject* FindByPath(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    std::vector<GameObject*> rootObjects() const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_)
            if (o && !o->destroyed_ && (includeInactive || o->activeInHierarchy()))
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o && !o->destroyed_ && (includeInactive || o->activeInHierarchy()))
                for (auto& c : o->components_)
                    if (!c->destroyed_ && detail::isA<T>(*c)) out.push_back(dynamic_cast<T*>(c.get()));
        return out;
    }
    Component* FindComponentByTypeName(std::string_view type) const;
    size_t objectCount() const;
    // Changes whenever what the Find functions above see may change: an
    // object or component is added or goes, an object is shown or hidden
    // (in the hierarchy) or moves to another parent. Names are not watched:
    // objects keep the name they were built with. A lookup kept with the
    // version it was made at is still the answer while the version is the same.
    uint64_t structureVersion() const { return structureVersion_; }

    // Services.
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Registry& registry() { return registry_; }
    Scenes& scenes() { return scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    Assets& assets() { return *assets_; }
    InputState& input() { return input_; }
    PlatformServices& platform() { return *platform_; }
    RandomSource& random() { return random_; }
    prefs::PrefsStore& prefs() { return *prefs_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // Writes under dataDir that the frame does not wait for (kept replays);
    // whatever reads those files waits for them first.
    FileJobs& fileJobs() { return *fileJobs_; }

    // Systems, one per type, created on first use.
    template <class S>
    S& system() {
        auto it = systems_.find(typeid(S));
        if (it == systems_.end()) {
            auto s = std::make_unique<S>(*this);
            S& ref = *s;
            systemOrder_.push_back(s.get());
            systems_.emplace(typeid(S), std::move(s));
            return ref;
        }
        return static_cast<S&>(*it->second);
    }
    template <class S>
    S* findSystem() {
        auto it = systems_.find(typeid(S));
        return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // Application events, sent to every enabled component.
    void sendApplicationPause(bool paused);
    void sendApplicationFocus(bool focused);
    void sendApplicationQuit();
    // Calls fn on every live (enabled, active, awoken) component.
    void forEachLiveComponent(const std::function<void(Component&)>& fn);

    // Building objects without waking them (scene loading, templates). The
    // outermost endConstruction wakes every new active object, then enables.
    void beginConstruction();
    void endConstruction();
    void abandonConstruction();
    bool constructing() const { return constructing_ > 0; }

    // Used by the scene manager.
    void destroySceneObjects();
    void resetLevelTime() { time_.timeSinceLevelLoad = 0; }
    void sceneLoaded();

    // The scaled time not yet taken by a physics step, and whether a frame
    // (World::step) is running: what a replay must know to start where a
    // recorded run started and to put each recorded action where it was.
    double stepRemainder() const { return accumulator_; }
    void setStepRemainder(double seconds) { accumulator_ = seconds; }
    bool inFrame() const { return inFrame_; }

    // Whether the frames are seen: on (the default) for a window and for
    // tests, off for a run nobody watches (the headless pilots and replay
    // checks). Off, work that only shapes the picture or the sound is
    // skipped (the follow camera's easing and sweep, particles, ride effects,
    // the bike's sounds, key hints, the sky's turning, the rider's and the
    // bike's pictures until a crash needs them); nothing that feeds the game
    // may depend on it, so a ride goes exactly the same either way.
    bool presenting() const { return presenting_; }
    void setPresenting(bool on) { presenting_ = on; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    // Per-phase lists of the components that do something there; a class
    // whose base callback ran once (it has no override) leaves that list.
    enum Phase { kFixedUpdate = 0, kUpdate = 1, kLateUpdate = 2 };
    void optOut(Component& c, Phase phase);

    void registerObject(GameObject* go);
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void updateActive(GameObject& go);
    void wake(Component& c);
    void enable(Component& c);
    void disable(Component& c);
    void queueStart(Component& c);
    void flushStarts();
    void markPendingDestroy(GameObject& go);
    void destroyNow(GameObject& go);
    void destroyNow(Component& c);
    void deleteTree(GameObject& go);
    void flushDestroyed();
    void compact();

    Time time_;
    double accumulator_ = 0;
    bool inFrame_ = false;
    bool presenting_ = true;
    Registry registry_;
    Scenes scenes_;
    Scheduler scheduler_;
    std::unique_ptr<Assets> assets_;
    InputState input_;
    std::unique_ptr<PlatformServices> platform_;
    RandomSource random_;
    std::unique_ptr<prefs::PrefsStore> prefs_;
    std::filesystem::path dataDir_;
    std::unique_ptr<FileJobs> fileJobs_ = std::make_unique<FileJobs>();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> calls_[3];
    // Beside each call list, whether its entry is called now (live and
    // started): the frame loops read these bytes and touch only the
    // components they call, not the many of hidden objects.
    std::vector<uint8_t> due_[3];
    void markDue(Component& c);
    std::vector<Ref<Component>> pendingStart_;
    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due = 0;
    };
    std::vector<PendingDestroy> destroyQueue_;
    int constructing_ = 0;
    std::vector<Ref<GameObject>> constructed_;
    std::vector<size_t> batchStarts_;  // where each open batch begins in constructed_
    bool needsCompact_ = false;
    uint64_t structureVersion_ = 1;

    std::unordered_map<std::type_index, std::unique_ptr<WorldSystem>> systems_;
    std::vector<WorldSystem*> systemOrder_;
};

}  // namespace engine
