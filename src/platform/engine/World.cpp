/*
 * Runs one game world: it owns the objects, gives components their lifecycle and frame calls, and
 * destroys them. step() drives a frame through starts, fixed steps, updates, routines, late
 * updates, drawing and deferred destruction. Per phase, calls_ holds the components and due_ a
 * parallel byte saying whether to call them; removal only empties a slot, and compact() closes the
 * gaps at the end of the frame, so game code may add or remove things during a loop. Construction
 * batches hold back Awake and OnEnable until the outermost one ends. The static facades at the end
 * reach the World through g_current.
 */
#include "engine/World.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <spdlog/spdlog.h>
#include <unordered_set>

#include "engine/Assets.h"
#include "engine/SceneLoader.h"
#include "prefs/PrefsStore.h"

namespace engine {

namespace {
World* g_current = nullptr;
}

// Needs a live World; hasCurrent() lets a caller ask first.
World& World::current() {
    assert(g_current && "no World is running");
    return *g_current;
}
bool World::hasCurrent() { return g_current != nullptr; }

World::World(WorldConfig config)
    : scenes_(*this),
      scheduler_(*this),
      assets_(std::make_unique<Assets>(config.assetsDir)),
      platform_(config.platform ? std::move(config.platform)
                                : std::make_unique<PlatformServices>()),
      random_(config.seed),
      dataDir_(config.dataDir) {
    assert(!g_current && "only one World may run at a time");
    assert(!dataDir_.empty() && "the World needs a data folder");
    // The member initializers above ran before this, so none of them could use World::current().
    g_current = this;
    for (auto& d : config.extraAssetDirs) assets_->addSearchRoot(d);
    prefs_ = prefs::PrefsStore::open(dataDir_ / "prefs.db");
}

World::~World() {
    // Writes still under way finish first (they use only what they were
    // given); one posted during the teardown runs when the jobs go.
    fileJobs_->waitIdle();
    // Tear down without game callbacks: OnDestroy must not run against a
    // half-destroyed world.
    scheduler_.clear();
    // Links are cut first so that no transform points at one already deleted while the list is
    // being emptied.
    for (auto& o : objects_)
        if (o) o->transform_.parent_ = nullptr, o->transform_.children_.clear();
    objects_.clear();
    components_.clear();
    for (auto& l : calls_) l.clear();
    for (auto& l : due_) l.clear();
    systems_.clear();
    systemOrder_.clear();
    // Cleared last, so destructors that run above can still reach World::current().
    g_current = nullptr;
}

// ---------------------------------------------------------------- the frame

namespace {

// The first entry from `from` on that is due, else the list's end. Most
// entries are not (the components of hidden panels and pieces), and the
// bytes are 0 or 1: memchr skips the zeros many at a time. Asked again after
// every call, so a call that changes the flags (or adds entries) is seen.
size_t nextDue(const std::vector<uint8_t>& due, size_t from) {
    // After a call to the last entry the search starts at size(), and an empty list has nothing to
    // search. For {0,0,1,0}, from 0 gives 2 and from 3 gives 4, the end.
    if (from >= due.size()) return due.size();
    const void* hit = std::memchr(due.data() + from, 1, due.size() - from);
    return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - due.data()) : due.size();
}

}  // namespace

void World::step(float realDelta) {
    realDelta = std::max(0.f, realDelta);
    inFrame_ = true;
    ++time_.frameCount;
    time_.unscaledDeltaTime = realDelta;
    time_.unscaledTime += realDelta;
    // The cap comes before the scale: a real delta of 1 s at scale 2 gives about 0.667 s, so at
    // most 33 or so fixed steps follow, while unscaledTime still gains the full second.
    time_.deltaTime = std::min(realDelta, Time::kMaxDelta) * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.timeSinceLevelLoad += time_.deltaTime;

    // Components enabled since the last frame get their Start before the first physics step.
    flushStarts();

    accumulator_ += time_.deltaTime;
    // Game time is paid out in fixed portions and the rest waits: 0.05 s runs two steps and
    // carries 0.01 s over. The small tolerance lets a sum that rounding left just short of a step
    // still count as one.
    while (accumulator_ + 1e-7 >= Time::kFixedDelta) {
        accumulator_ -= Time::kFixedDelta;
        time_.fixedTime += Time::kFixedDelta;
        time_.inFixedStep = true;
        auto& fixed = calls_[kFixedUpdate];
        auto& fixedDue = due_[kFixedUpdate];
        // A due byte of 1 means the slot isn't null, as optOut() clears both together. Size and
        // flags are read again after each call, so entries added or switched off by a FixedUpdate
        // are handled.
        for (size_t i = nextDue(fixedDue, 0); i < fixed.size(); i = nextDue(fixedDue, i + 1))
            fixed[i]->FixedUpdate();
        for (size_t i = 0; i < systemOrder_.size(); ++i)
            systemOrder_[i]->fixedStep(*this, Time::kFixedDelta);
        time_.inFixedStep = false;
        flushStarts();
    }

    // The last flush in step(): a component first enabled by an Update, a routine or a LateUpdate
    // isn't due until a later flush has started it.
    flushStarts();
    auto& updates = calls_[kUpdate];
    auto& updatesDue = due_[kUpdate];
    for (size_t i = nextDue(updatesDue, 0); i < updates.size(); i = nextDue(updatesDue, i + 1))
        updates[i]->Update();

    // Runs between the two loops, so a LateUpdate sees what the routines and delayed calls
    // changed.
    scheduler_.tick();

    auto& lates = calls_[kLateUpdate];
    auto& latesDue = due_[kLateUpdate];
    for (size_t i = nextDue(latesDue, 0); i < lates.size(); i = nextDue(latesDue, i + 1))
        lates[i]->LateUpdate();

    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->draw(*this);

    // Queued destruction waits until after drawing, so pointers to these objects stay usable
    // through the update loops unless DestroyImmediate() is called.
    flushDestroyed();
    fileJobs_->deliverNotes();
    input_.endFrame();
    scenes_.endOfFrame();
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->endOfFrame(*this);
    // Moves entries to new slots, so it must not run while one of the loops above is walking the
    // lists; an entry would be skipped or called twice.
    compact();
    inFrame_ = false;
}

void World::sceneLoaded() {
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->sceneLoaded(*this);
}

// ------------------------------------------------------------------ objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    raw->worldSlot_ = objects_.size();
    objects_.push_back(std::move(go));
    ++structureVersion_;
    registerObject(raw);
    if (parent) {
        // Linked directly instead of through SetParent(): a new transform has no kept world values
        // to drop, and no parent-changed call is made. With its initial local values the object
        // sits at the parent's origin.
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
        raw->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
    }
    return raw;
}

// Outside a batch nothing is recorded, as there is no later wake-up to prepare.
void World::registerObject(GameObject* go) {
    if (constructing_ > 0) constructed_.emplace_back(go);
}

GameObject* World::Instantiate(const Template& t, Transform* parent) {
    std::string err;
    GameObject* go = SceneLoader::instantiate(*this, t, parent, err);
    if (!go) spdlog::error("{}", err);
    return go;
}

GameObject* World::Instantiate(const Template& t, const Vec3& pos, const Quat& rot,
                               Transform* parent) {
    std::string err;
    GameObject* go = SceneLoader::instantiate(*this, t, parent, err, &pos, &rot);
    if (!go) spdlog::error("{}", err);
    return go;
}

// Enters the component into the three phase lists at once, with a matching due byte each;
// calls_[p] and due_[p] must keep the same length and order.
void World::registerComponent(Component* c) {
    ++structureVersion_;
    c->worldSlot_ = components_.size();
    components_.push_back(c);
    for (int p = 0; p < 3; ++p) {
        c->callSlot_[p] = calls_[p].size();
        calls_[p].push_back(c);
        due_[p].push_back(0);
    }
    markDue(*c);
}

void World::markDue(Component& c) {
    // Being enabled isn't enough: until Start has been reached the component gets no frame calls.
    const uint8_t due = c.live_ && c.started_;
    for (int p = 0; p < 3; ++p) {
        const size_t slot = c.callSlot_[p];
        // The slot number can be out of date: after optOut(), compact() may give that index to
        // another component, whose flag must not be touched.
        if (slot < calls_[p].size() && calls_[p][slot] == &c) due_[p][slot] = due;
    }
}

// Slots are set to null instead of erased, which keeps the indexes of running loops and of the
// other components valid until compact().
void World::unregisterComponent(Component* c) {
    ++structureVersion_;
    if (c->worldSlot_ < components_.size() && components_[c->worldSlot_] == c) {
        components_[c->worldSlot_] = nullptr;
        needsCompact_ = true;
    }
    for (int p = 0; p < 3; ++p) optOut(*c, static_cast<Phase>(p));
}

// Takes the component out of one phase. markDue() can't bring it back, since its slot no longer
// holds it. A second call does nothing.
void World::optOut(Component& c, Phase p) {
    auto& list = calls_[p];
    const size_t slot = c.callSlot_[p];
    if (slot < list.size() && list[slot] == &c) {
        list[slot] = nullptr;
        due_[p][slot] = 0;
        needsCompact_ = true;
    }
}

void World::wake(Component& c) {
    if (c.awoken_) return;
    // Set before the call, so a nested wake() from inside Awake doesn't run it again.
    c.awoken_ = true;
    c.Awake();
}

// A component that hasn't had its Awake is refused, which keeps Awake before OnEnable.
void World::enable(Component& c) {
    if (c.live_ || !c.awoken_ || c.destroyed_) return;
    c.live_ = true;
    markDue(c);
    c.OnEnable();
    // OnEnable may have switched the component off again.
    if (c.live_) queueStart(c);
}

void World::disable(Component& c) {
    if (!c.live_) return;
    // Cleared before the callback: a nested disable() returns at once, and a loop in progress
    // passes over the component.
    c.live_ = false;
    markDue(c);
    c.OnDisable();
}

// Start runs once in a component's life, so enabling it again later queues nothing; startQueued_
// stops a second entry while one is waiting.
void World::queueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.emplace_back(&c);
}

void World::flushStarts() {
    // Starts may enable more components; run until none is waiting.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        // Swapping leaves pendingStart_ empty for components that a Start enables. They run in the
        // next round, and the batch being walked doesn't change.
        batch.swap(pendingStart_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the checks below, or a component skipped for being disabled could not
            // be queued again.
            c->startQueued_ = false;
            if (c->started_ || !c->live_) continue;  // queued again when it is next enabled
            if (c->pendingDestroy_ || c->owner_->pendingDestroy_) continue;
            // Set before Start, so disabling and enabling inside it doesn't queue a second one.
            c->started_ = true;
            markDue(*c);
            c->Start();
        }
    }
}

// Recomputes whether the object is active and passes a change down. If nothing changes here the
// children are unaffected too: switching off the parent of an object that is already off stops at
// that object.
void World::updateActive(GameObject& go) {
    const Transform* p = go.transform_.parent();
    const bool parentActive = !p || p->gameObject().activeInHierarchy_;
    const bool now = go.activeSelf_ && parentActive;
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    ++structureVersion_;
    // Callbacks below may delete the object; this reference is checked before go is used again for
    // the children.
    Ref<GameObject> self(&go);
    // During construction just the flags change; endConstruction() makes the calls later.
    if (constructing_ == 0) {
        // A copy, because an Awake or OnDisable may add or remove components while the loop runs.
        std::vector<Ref<Component>> comps;
        for (auto& c : go.components_)
            if (!c->destroyed_) comps.emplace_back(c.get());
        if (now) {
            // Two passes, so each component here is awake before the first OnEnable. The state is
            // checked again each time because a callback may deactivate or destroy the object.
            for (auto& r : comps)
                if (Component* c = r.get(); c && go.activeInHierarchy_ && !go.pendingDestroy_)
                    wake(*c);
            for (auto& r : comps)
                if (Component* c = r.get(); c && go.activeInHierarchy_ && c->enabled_) enable(*c);
        } else {
            for (auto& r : comps)
                if (Component* c = r.get()) {
                    disable(*c);
                    // Deactivating stops routines but leaves delayed calls queued; those are
                    // cancelled on destruction.
                    scheduler_.stopAll(*c);
                }
        }
    }
    if (!self) return;
    std::vector<Ref<GameObject>> kids;
    for (Transform* t : go.transform_.children_) kids.emplace_back(&t->gameObject());
    for (auto& k : kids)
        if (GameObject* ch = k.get()) updateActive(*ch);
}

void World::beginConstruction() {
    // Remembers where this batch begins in constructed_, so that a nested batch can be dropped
    // alone.
    batchStarts_.push_back(constructed_.size());
    ++constructing_;
}

void World::endConstruction() {
    assert(constructing_ > 0);
    batchStarts_.pop_back();
    // The objects of an ended inner batch stay in constructed_ and so become part of the enclosing
    // one.
    if (--constructing_ > 0) return;  // the outermost batch wakes everything
    std::vector<Ref<GameObject>> batch;
    // Taken out first, so a batch begun by an Awake below collects into an empty list.
    batch.swap(constructed_);
    // Wake every active object of the batch, then enable.
    for (auto& r : batch) {
        GameObject* go = r.get();
        if (!go || !go->activeInHierarchy_ || go->pendingDestroy_) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->components_) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (c && go->activeInHierarchy_) wake(*c.get());
    }
    // A second pass over the batch, so an OnEnable can count on the Awake of active objects built
    // alongside it.
    for (auto& r : batch) {
        GameObject* go = r.get();
        if (!go || !go->activeInHierarchy_) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->components_) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (c && go->activeInHierarchy_ && c->enabled_) enable(*c.get());
    }
}

void World::abandonConstruction() {
    assert(constructing_ > 0);
    // Only this batch goes; an enclosing one keeps what it built.
    const size_t start = batchStarts_.back();
    batchStarts_.pop_back();
    --constructing_;
    std::vector<Ref<GameObject>> batch(constructed_.begin() + static_cast<std::ptrdiff_t>(start),
                                       constructed_.end());
    // If the outer batch had built 3 objects when this one began, start is 3 and those first 3
    // remain.
    constructed_.resize(start);
    // Parentless objects go first and take their children along. The second loop catches those
    // attached to a parent outside the batch; references to objects already deleted give null.
    // Components not yet awake get no OnDestroy.
    for (auto& r : batch)
        if (GameObject* go = r.get(); go && !go->transform_.parent()) destroyNow(*go);
    for (auto& r : batch)
        if (GameObject* go = r.get()) destroyNow(*go);
}

// Without a delay the object is marked at once but deleted by flushDestroyed(). The due time is in
// scaled game time: at time 10 a delay of 2 waits until time reaches 12, and a time scale of 0
// holds it back.
void World::Destroy(GameObject* go, float delay) {
    if (!go || go->destroyed_) return;
    if (delay <= 0.f) markPendingDestroy(*go);
    destroyQueue_.push_back({Ref<GameObject>(go), {}, time_.time + std::max(0.f, delay)});
}

void World::Destroy(Component* c, float delay) {
    if (!c || c->destroyed_) return;
    if (delay <= 0.f) c->pendingDestroy_ = true;
    destroyQueue_.push_back({{}, Ref<Component>(c), time_.time + std::max(0.f, delay)});
}

// Marks the objects below too, so flushStarts() doesn't start components that are about to go.
void World::markPendingDestroy(GameObject& go) {
    go.pendingDestroy_ = true;
    for (Transform* t : go.transform_.children_) markPendingDestroy(t->gameObject());
}

// Skips the queue: OnDisable and OnDestroy run before this returns, and the object is deleted.
void World::DestroyImmediate(GameObject* go) {
    if (go) destroyNow(*go);
}
void World::DestroyImmediate(Component* c) {
    if (c) destroyNow(*c);
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The flag goes on the root because destroySceneObjects() looks at roots alone; the whole tree
    // is therefore kept.
    Transform* root = go->transform_.root();
    root->gameObject().dontDestroyOnLoad_ = true;
}

// Works in passes over the whole tree: mark, disable, OnDestroy, then delete. An OnDestroy can
// therefore still reach the other objects of the tree.
void World::destroyNow(GameObject& go) {
    if (go.destroyed_) return;
    // Everything below goes too: collect the tree first, parents before children.
    std::vector<Ref<GameObject>> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        if (g.destroyed_) return;
        tree.emplace_back(&g);
        for (Transform* t : g.transform_.children_) collect(t->gameObject());
    };
    collect(go);
    ++structureVersion_;
    // Marked before the first callback, so a Destroy() from a callback on an object of this tree
    // does nothing.
    for (auto& r : tree) r->destroyed_ = true, r->pendingDestroy_ = true;
    for (auto& r : tree)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) disable(*g->components_[i]);
    for (auto& r : tree)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                scheduler_.stopAll(c);
                scheduler_.cancelInvoke(c, {});
                ++structureVersion_;
                // A component that was never awake gets no OnDestroy. The flag is set before the
                // call, so destroying the component from inside it doesn't repeat it.
                if (c.awoken_ && !c.destroyed_) {
                    c.destroyed_ = true;
                    c.OnDestroy();
                }
                c.destroyed_ = true;
            }
    if (GameObject* g = tree.front().get()) {
        // Just the top is detached; deleteTree() needs the links below it to find the children.
        g->transform_.detachFromParent();
        deleteTree(*g);
    }
}

void World::deleteTree(GameObject& go) {
    // A copy of the child list, which isn't touched until the children are gone. Each child loses
    // its parent link before it is deleted.
    std::vector<Transform*> kids = go.transform_.children_;
    for (Transform* t : kids) {
        t->parent_ = nullptr;
        deleteTree(t->gameObject());
    }
    go.transform_.children_.clear();
    // Must come before the object is deleted, or the World's lists would keep pointers to freed
    // components.
    for (auto& c : go.components_) unregisterComponent(c.get());
    const size_t slot = go.worldSlot_;
    assert(slot < objects_.size() && objects_[slot].get() == &go);
    // Deletes the object but leaves its slot empty, so loops over objects_ have to test for null
    // until compact() has run.
    objects_[slot].reset();
    ++structureVersion_;
    needsCompact_ = true;
}

void World::destroyNow(Component& c) {
    if (c.destroyed_) return;
    disable(c);
    scheduler_.stopAll(c);
    scheduler_.cancelInvoke(c, {});
    ++structureVersion_;
    c.destroyed_ = true;
    if (c.awoken_) c.OnDestroy();
    unregisterComponent(&c);
    GameObject& go = *c.owner_;
    auto& v = go.components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == &c) {
            // Moved out before erasing, so the component's destructor runs when the list is
            // already in order. c must not be used after this.
            std::unique_ptr<Component> dead = std::move(*it);
            v.erase(it);
            break;
        }
}

void World::flushDestroyed() {
    if (destroyQueue_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroyQueue_) (d.due <= time_.time + 1e-9 ? due : later).push_back(d);
    // The queue is replaced before any callback runs, so a Destroy() made by an OnDestroy lands in
    // the new queue and waits for the next flush.
    destroyQueue_ = std::move(later);
    for (auto& d : due) {
        // An entry holds either an object or a component. The reference gives null if the target
        // has already gone, for instance with its parent.
        if (GameObject* go = d.object.get()) destroyNow(*go);
        if (Component* c = d.component.get()) destroyNow(*c);
    }
}

// Closes the gaps and renumbers each stored slot to match its new index; order is kept. A wrong
// worldSlot_ would make deleteTree() clear the wrong object.
void World::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::erase_if(objects_, [](auto& o) { return !o; });
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldSlot_ = i;
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldSlot_ = i;
    for (int p = 0; p < 3; ++p) {
        std::erase(calls_[p], nullptr);
        // Only fixes the length: the old bytes no longer line up with the entries, so each is
        // worked out again below.
        due_[p].resize(calls_[p].size());
        for (size_t i = 0; i < calls_[p].size(); ++i) {
            Component* c = calls_[p][i];
            c->callSlot_[p] = i;
            due_[p][i] = c->live_ && c->started_;
        }
    }
}

void World::destroySceneObjects() {
    // Objects being built right now (the incoming scene) stay.
    std::unordered_set<const GameObject*> building;
    // The objects under construction are already in objects_, so they have to be told apart here.
    for (auto& r : constructed_)
        if (GameObject* g = r.get()) building.insert(g);
    // Gathered first, because destroying runs callbacks that can change objects_.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : objects_)
        if (o && !o->destroyed_ && !o->transform_.parent() && !o->dontDestroyOnLoad_ &&
            !building.count(o.get()))
            roots.emplace_back(o.get());
    for (auto& r : roots)
        if (GameObject* go = r.get()) destroyNow(*go);
    // Entries with a living target stay, so a delayed Destroy() of a kept object still happens.
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                       [](auto& d) { return !d.object && !d.component; }),
                        destroyQueue_.end());
}

// ------------------------------------------------------------------ finding

GameObject* World::Find(std::string_view path) const {
    // With a path, the first match decides, and if it is inactive the answer is null. A plain name
    // instead passes over inactive objects and goes on looking.
    if (path.find('/') != std::string_view::npos) {
        GameObject* go = FindByPath(path);
        return go && go->activeInHierarchy() ? go : nullptr;
    }
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy() && o->name == path) return o.get();
    return nullptr;
}

// Finds inactive objects too. "/A/B" looks for a root "A" and then "B" below it; with "A" alone
// the rest is empty and the root itself is returned. If several roots share the name, the next is
// tried when the rest isn't found.
GameObject* World::FindByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& o : objects_)
        if (o && !o->destroyed_ && !o->transform_.parent() && o->name == rootName)
            if (Transform* t = o->transform_.Find(rest)) return &t->gameObject();
    return nullptr;
}

// Scans in creation order, so the oldest active match wins.
GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroyed_ && !o->transform_.parent()) out.push_back(o.get());
    return out;
}

Component* World::FindComponentByTypeName(std::string_view type) const {
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy())
            if (Component* c = o->GetComponentByTypeName(type)) return c;
    return nullptr;
}

size_t World::objectCount() const {
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return o && !o->destroyed_; }));
}

// ------------------------------------------------------------- app events

void World::forEachLiveComponent(const std::function<void(Component&)>& fn) {
    // Walks by index and reads the size each time, since a callback may register components;
    // emptied slots are passed over.
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->live_) fn(*c);
}

void World::sendApplicationPause(bool paused) {
    forEachLiveComponent([&](Component& c) { c.OnApplicationPause(paused); });
}
void World::sendApplicationFocus(bool focused) {
    forEachLiveComponent([&](Component& c) { c.OnApplicationFocus(focused); });
}
void World::sendApplicationQuit() {
    forEachLiveComponent([&](Component& c) { c.OnApplicationQuit(); });
}

// ----------------------------------------------------------- static facades

float GameTime::deltaTime() {
    const Time& t = World::current().time();
    // Gives the fixed step while physics runs, so movement written as speed * deltaTime() works in
    // FixedUpdate and Update alike.
    return t.inFixedStep ? Time::kFixedDelta : t.deltaTime;
}
float GameTime::unscaledDeltaTime() { return World::current().time().unscaledDeltaTime; }
float GameTime::timeScale() { return World::current().time().timeScale; }
// Negative values become 0, so game time can't run backwards. The current frame's delta is already
// computed; the new scale counts from the next step().
void GameTime::setTimeScale(float s) { World::current().time().timeScale = std::max(0.f, s); }
// The clock is kept as a double and narrowed here. From 131072 s, about 36 hours, a float can tell
// apart only steps of 1/64 s.
float GameTime::time() { return static_cast<float>(World::current().time().time); }
float GameTime::unscaledTime() { return static_cast<float>(World::current().time().unscaledTime); }
float GameTime::timeSinceLevelLoad() {
    return static_cast<float>(World::current().time().timeSinceLevelLoad);
}
uint64_t GameTime::frameCount() { return World::current().time().frameCount; }

bool Input::GetKey(Key k) { return World::current().input().GetKey(k); }
bool Input::GetKeyDown(Key k) { return World::current().input().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return World::current().input().GetKeyUp(k); }
float Input::GetAxis(std::string_view n) { return World::current().input().GetAxis(n); }
Vec3 Input::acceleration() { return World::current().input().acceleration(); }
bool Input::gamepadConnected() { return World::current().input().gamepadConnected(); }

int Random::Range(int min, int maxExclusive) {
    return World::current().random().range(min, maxExclusive);
}
float Random::Range(float min, float max) { return World::current().random().range(min, max); }
float Random::value() { return World::current().random().value(); }

}  // namespace engine
