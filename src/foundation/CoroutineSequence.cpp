/*
 * Invokes a step's stored callback, with a warning where calling an empty one would throw.
 */
#include "foundation/CoroutineSequence.h"

#include <spdlog/spdlog.h>

void CoroutineSequence::runAction() const {
    if (action)
        action();
    else
        spdlog::warn("delayed call finished without an action to call");
}
