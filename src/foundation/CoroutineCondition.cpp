/*
 * Suspends on a predicate, then runs the action through the base class.
 */
#include "foundation/CoroutineCondition.h"

CoroutineCondition::CoroutineCondition(std::function<void()> m_action,
                                       std::function<bool()> m_condition)
    : condition(std::move(m_condition)) {
    action = std::move(m_action);
}

engine::Routine CoroutineCondition::Behaviour() {
    auto cond = condition;
    // An empty condition counts as met; calling an empty std::function would throw.
    if (!cond) cond = [] { return true; };
    co_await engine::WaitUntil{cond};
    runAction();
}
