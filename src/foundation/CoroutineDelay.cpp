/*
 * Suspends for a time on the chosen clock, then runs the action.
 */
#include "foundation/CoroutineDelay.h"

CoroutineDelay::CoroutineDelay(std::function<void()> m_action, float m_seconds, bool m_realTime)
    : seconds(m_seconds), realTime(m_realTime) {
    // A base class member cannot appear in this initializer list.
    action = std::move(m_action);
}

engine::Routine CoroutineDelay::Behaviour() {
    if (realTime)
        co_await engine::WaitForSecondsRealtime{seconds};
    else
        co_await engine::WaitForSeconds{seconds};
    runAction();
}
