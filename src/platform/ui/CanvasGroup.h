#pragma once
// Fades and blocks a whole UI subtree.
#include "engine/Component.h"

namespace ui {

class CanvasGroup : public engine::Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace ui
