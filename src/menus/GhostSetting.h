#pragma once
// The settings panel's ghost switch: whether a ride shows the best run of its
// course and bike as a see-through rider ("ghostOn" in the store: 0 is off,
// anything else or nothing stored is on). The button's label says which.
#include "engine/Component.h"
#include "engine/Object.h"

namespace ui {
class Text;
}

class GhostSetting : public engine::Component {
public:
    engine::Ref<ui::Text> label;

    void Start() override;
    void toggle();

    bool on() const;

private:
    void show();
};
