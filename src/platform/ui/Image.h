#pragma once
// A coloured or sprite-textured rectangle. Hidden while the component is disabled.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace ui {

class Image : public engine::Component {
public:
    engine::Color color;
    std::string sprite;       // asset path of the picture; empty draws plain colour
    float fillAmount = 1.f;   // 0..1 of the picture shown (filled images)
    bool fillHorizontal = true;
    bool raycastTarget = true;
};

}  // namespace ui
