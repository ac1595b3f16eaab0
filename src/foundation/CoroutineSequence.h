#pragma once
// One step of a delayed-call sequence: a routine that ends by calling `action`.
#include <functional>

#include "engine/Routine.h"

class CoroutineSequence {
public:
    virtual ~CoroutineSequence() = default;
    std::function<void()> action;

    virtual engine::Routine Behaviour() = 0;

protected:
    // Calls the action; an empty one is logged and skipped.
    void runAction() const;
};
