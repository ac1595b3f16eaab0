#pragma once
// Makes a rider's model blink by switching its mesh renderers off and on.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace render {
class MeshRenderer;
}

class HideShowPlayer : public engine::Component {
public:
    // Every mesh renderer on the object and below it, collected at Start.
    std::vector<engine::Ref<render::MeshRenderer>> Parts;

    void Start() override;

    void IsShow(bool value);
    // The blink for the caller to run (e.g. StartCoroutine(h->ShowHidePlayer(0.2f))):
    // waits time + 0.5 s, then four times off, wait, on, wait (no wait after
    // the last on), ending with the renderers on 8 * time + 0.5 s after it began.
    // It stops early when this component goes.
    engine::Routine ShowHidePlayer(float time);
    void ShowHidePlayerFtn() {}
};
