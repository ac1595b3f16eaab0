/*
 * Passes three kinds of delayed call on to CoroutineHandler and holds no state. Obj is not checked
 * here, so a null one gets the handler's warning and a default handle.
 */
#pragma once
// Forwarders to the delayed-call host, with the caller's component as host.
#include "foundation/CoroutineHandler.h"

struct CoroutineStatic {
    static engine::RoutineHandle AfterWait(engine::Component* Obj, std::function<void()> action,
                                           float seconds, bool realTime) {
        return CoroutineHandler::AfterWait(Obj, std::move(action), seconds, realTime);
    }
    // realTime has no effect on this overload, because each sequence in the list carries its own
    // clock setting.
    static engine::RoutineHandle AfterWait(engine::Component* Obj, bool realTime,
                                           std::vector<std::shared_ptr<CoroutineSequence>> sequences) {
        return CoroutineHandler::AfterWait(Obj, realTime, std::move(sequences));
    }
    static engine::RoutineHandle AfterWait(engine::Component* Obj, std::function<void()> action,
                                           std::function<bool()> condition) {
        return CoroutineHandler::AfterWait(Obj, std::move(action), std::move(condition));
    }
};
