/*
 * Runs delayed calls as coroutines, on a component the caller gives or on one shared host. The
 * AfterWait overloads wrap their arguments in a CoroutineDelay or CoroutineCondition, or take a
 * ready list; runOne or runAll turns that into a routine, and startOn starts it. Overloads without
 * a component go through Instance(), which finds, wakes or creates the host behind s_instance.
 * Awake and Instance() both register through keepSingleCopy, so either may come first.
 */
#include "foundation/CoroutineHandler.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/CoroutineCondition.h"
#include "foundation/CoroutineDelay.h"
#include "foundation/SingleCopy.h"

std::vector<std::function<void()>> CoroutineHandler::updator;
engine::Ref<CoroutineHandler> CoroutineHandler::s_instance;

namespace {

// Runs one sequence to its end; holding the pointer keeps it alive.
engine::Routine runOne(std::shared_ptr<CoroutineSequence> seq) { co_await seq->Behaviour(); }

// Runs the steps strictly in order: each starts only after the one before has finished. The
// by-value vector lives in the coroutine frame and keeps the steps alive; null entries are
// skipped.
engine::Routine runAll(std::vector<std::shared_ptr<CoroutineSequence>> seqs) {
    for (auto& s : seqs)
        if (s) co_await s->Behaviour();
}

engine::RoutineHandle startOn(engine::Component* obj, engine::Routine r) {
    // Without a component the routine is never handed to StartCoroutine, and the caller gets a
    // default handle.
    if (!obj) {
        spdlog::warn("AfterWait: no component to run on");
        return {};
    }
    return obj->StartCoroutine(std::move(r));
}

}  // namespace

CoroutineHandler& CoroutineHandler::Instance() {
    if (CoroutineHandler* h = s_instance.get()) return *h;
    engine::World& w = engine::World::current();
    // A host that a scene brought along but that has not woken (its object
    // is inactive) is woken; one already on its way out does not count.
    for (CoroutineHandler* found : w.FindObjectsOfType<CoroutineHandler>(true)) {
        // Taking a host that is about to be destroyed would leave new routines on an object that
        // soon goes.
        if (found->gameObject().pendingDestroy()) continue;
        if (!found->gameObject().activeInHierarchy()) found->gameObject().SetActive(true);
        if (keepSingleCopy(s_instance, *found, DuplicateRemoval::ObjectAtEndOfFrame)) return *found;
    }
    engine::GameObject* go = w.CreateGameObject("CoroutineHandler");
    auto* h = go->AddComponent<CoroutineHandler>();  // Awake registers it
    keepSingleCopy(s_instance, *h, DuplicateRemoval::ObjectAtEndOfFrame);
    return *h;
}

void CoroutineHandler::Awake() {
    keepSingleCopy(s_instance, *this, DuplicateRemoval::ObjectAtEndOfFrame);
}

void CoroutineHandler::Update() {
    // Iterates over a copy, so a callback may add to or clear updator without invalidating the
    // loop; the change counts from the next frame.
    const auto calls = updator;
    for (auto& f : calls)
        if (f) f();
}

engine::RoutineHandle CoroutineHandler::StartStaticCoroutine(engine::Routine coroutine) {
    return Instance().StartCoroutine(std::move(coroutine));
}

engine::RoutineHandle CoroutineHandler::StartStaticCoroutine(
    std::shared_ptr<CoroutineSequence> sequence) {
    // Checked before Instance(), so a null sequence does not create a host.
    if (!sequence) return {};
    return Instance().StartCoroutine(runOne(std::move(sequence)));
}

void CoroutineHandler::StopStaticCoroutine(engine::RoutineHandle coroutine) {
    // Uses s_instance rather than Instance(): with no host there is nothing to stop, and none is
    // created for it.
    if (CoroutineHandler* h = s_instance.get()) h->StopCoroutine(coroutine);
}

engine::RoutineHandle CoroutineHandler::AfterWait(engine::Component* Obj,
                                                  std::function<void()> action, float seconds,
                                                  bool realTime) {
    return startOn(Obj, runOne(std::make_shared<CoroutineDelay>(std::move(action), seconds,
                                                                realTime)));
}

engine::RoutineHandle CoroutineHandler::AfterWait(std::function<void()> action, float seconds,
                                                  bool realTime) {
    return AfterWait(&Instance(), std::move(action), seconds, realTime);
}

engine::RoutineHandle CoroutineHandler::AfterWait(
    engine::Component* Obj, bool /*realTime: each step carries its own*/,
    std::vector<std::shared_ptr<CoroutineSequence>> sequences) {
    return startOn(Obj, runAll(std::move(sequences)));
}

engine::RoutineHandle CoroutineHandler::AfterWait(
    bool realTime, std::vector<std::shared_ptr<CoroutineSequence>> sequences) {
    return AfterWait(&Instance(), realTime, std::move(sequences));
}

engine::RoutineHandle CoroutineHandler::AfterWait(engine::Component* Obj,
                                                  std::function<void()> action,
                                                  std::function<bool()> condition) {
    return startOn(Obj, runOne(std::make_shared<CoroutineCondition>(std::move(action),
                                                                    std::move(condition))));
}

engine::RoutineHandle CoroutineHandler::AfterWait(std::function<void()> action,
                                                  std::function<bool()> condition) {
    return AfterWait(&Instance(), std::move(action), std::move(condition));
}
