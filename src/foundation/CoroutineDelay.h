#pragma once
// Waits `seconds` (real time when `realTime`, else scaled game time), then calls the action.
#include "foundation/CoroutineSequence.h"

class CoroutineDelay : public CoroutineSequence {
public:
    CoroutineDelay() = default;
    CoroutineDelay(std::function<void()> m_action, float m_seconds, bool m_realTime);

    float seconds = 0.f;
    bool realTime = false;

    engine::Routine Behaviour() override;
};
