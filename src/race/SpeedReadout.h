#pragma once
// The speedometer's figure on the HUD: every frame `text` shows the arcade
// bike's speedometer value (its tempspeed), a whole number.
#include "engine/Component.h"
#include "engine/Object.h"

class player_movement;
namespace ui {
class Text;
}

class SpeedReadout : public engine::Component {
public:
    engine::Ref<engine::GameObject> bike;  // carries the player_movement
    engine::Ref<ui::Text> text;

    void LateUpdate() override;

private:
    int shown_ = -1;
};
