#pragma once
// A scroll hint: the bar starts at startValue and eases towards 0 until it
// passes stopValue.
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Scrollbar.h"

class scrollS : public engine::Component {
public:
    engine::Ref<ui::Scrollbar> myScrollBar;
    float startValue = 1.f;
    float stopValue = 0.05f;

    void Start() override;
    void FixedUpdate() override;

    bool easing() const { return once; }

private:
    bool once = false;
};
