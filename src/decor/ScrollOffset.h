#pragma once
// The scrolled texture offset of the arrow scrollers, kept within one texture
// repeat (the same picture on a repeating texture) so that a long session
// does not lose the float's precision.
#include <cmath>

namespace decor {

inline float scrolled(float offset, float step) {
    const float v = offset - step;
    return std::fabs(v) >= 1.f ? v - std::trunc(v) : v;
}

}  // namespace decor
