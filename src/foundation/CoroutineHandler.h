#pragma once
// The persistent host of "static" routines: they keep running across scene
// changes until they end or are stopped.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "foundation/CoroutineSequence.h"

class CoroutineHandler : public engine::Component {
public:
    // Repeated calls run by the host every frame (not used by the game itself).
    static std::vector<std::function<void()>> updator;

    // The host: found among the loaded objects, or created on first use.
    static CoroutineHandler& Instance();

    void Awake() override;
    void Update() override;

    static engine::RoutineHandle StartStaticCoroutine(engine::Routine coroutine);
    // Starts a sequence's Behaviour and keeps the sequence alive while it runs.
    static engine::RoutineHandle StartStaticCoroutine(std::shared_ptr<CoroutineSequence> sequence);
    static void StopStaticCoroutine(engine::RoutineHandle coroutine);

    static engine::RoutineHandle AfterWait(engine::Component* Obj, std::function<void()> action,
                                           float seconds, bool realTime);
    static engine::RoutineHandle AfterWait(std::function<void()> action, float seconds,
                                           bool realTime);
    static engine::RoutineHandle AfterWait(engine::Component* Obj, bool realTime,
                                           std::vector<std::shared_ptr<CoroutineSequence>> sequences);
    static engine::RoutineHandle AfterWait(bool realTime,
                                           std::vector<std::shared_ptr<CoroutineSequence>> sequences);
    static engine::RoutineHandle AfterWait(engine::Component* Obj, std::function<void()> action,
                                           std::function<bool()> condition);
    static engine::RoutineHandle AfterWait(std::function<void()> action,
                                           std::function<bool()> condition);

private:
    static engine::Ref<CoroutineHandler> s_instance;
};
