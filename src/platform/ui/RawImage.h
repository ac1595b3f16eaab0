#pragma once
// A rectangle that shows a texture loaded at run time (a profile picture).
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace ui {

class RawImage : public engine::Component {
public:
    engine::Color color;
    std::string texture;  // asset path or loaded file; empty shows nothing but colour
};

}  // namespace ui
