#pragma once
// Splits a label's text into runs of one style. Tags (when rich text is on):
//   <color=#rrggbb> <color=#rrggbbaa> <color=red> ... </color>
//   <b> ... </b>   <i> ... </i>   <size=30> ... </size>
// Tags nest; an unknown or unclosed tag is shown as written. Text is UTF-8
// and comes out as codepoints.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace ui {

struct TextRun {
    std::vector<uint32_t> codepoints;
    engine::Color color;
    int size = 0;  // font size in reference units
    bool bold = false;
    bool italic = false;
};

std::vector<TextRun> parseRichText(std::string_view text, const engine::Color& color, int fontSize,
                                   bool richText);

// "#rrggbb", "#rrggbbaa" or a colour name; false when it is neither.
bool parseColor(std::string_view s, engine::Color& out);

}  // namespace ui
