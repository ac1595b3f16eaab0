#pragma once
// One step of a countdown chain ("3", "2", "1", "GO"): each call hides this
// step and shows the next; the step named "GO" also restarts the game clock
// and the sound.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class ForAnim : public engine::Component {
public:
    engine::Ref<engine::GameObject> nextGo;

    // Bound to the end of this step's animation.
    void callOther();
};
