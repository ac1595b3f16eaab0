#pragma once
// Waits until `condition` holds (checked once per frame), then calls the action.
#include "foundation/CoroutineSequence.h"

class CoroutineCondition : public CoroutineSequence {
public:
    CoroutineCondition() = default;
    CoroutineCondition(std::function<void()> m_action, std::function<bool()> m_condition);

    std::function<bool()> condition;

    engine::Routine Behaviour() override;
};
