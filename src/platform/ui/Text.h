#pragma once
// A text label. With richText on, <color=#rrggbb>...</color> tags colour parts.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace ui {

class Text : public engine::Component {
public:
    std::string text;
    engine::Color color{1, 1, 1, 1};
    int fontSize = 24;
    std::string alignment = "center";  // left, center, right
    bool richText = true;

    // The text without rich-text tags.
    std::string plainText() const;
};

}  // namespace ui
