/*
 * Rewrites the HUD text only when tempspeed differs from shown_; while the bike, its controller or
 * the text is missing, shown_ stays unchanged.
 */
#include "race/SpeedReadout.h"

#include <string>

#include "engine/GameObject.h"
#include "ui/Text.h"
#include "vehicle/player_movement.h"

void SpeedReadout::LateUpdate() {
    engine::GameObject* b = bike.get();
    auto* pm = b ? b->GetComponent<player_movement>() : nullptr;
    ui::Text* t = text.get();
    if (!pm || !t || pm->tempspeed == shown_) return;
    shown_ = pm->tempspeed;
    t->text = std::to_string(shown_);
}
