#pragma once
// Root of a UI tree. Its children are laid out in a reference resolution that
// scales to fit inside the window (see UiLayout.h).
//
// A world-space canvas instead floats over a point of the 3D scene (its
// object's position, seen by the camera): its reference rectangle is centred
// on that point on the screen and shrinks with distance. At one world unit's
// on-screen size, pixelsPerUnit reference pixels are one world unit; the
// scale is held between minScale and maxScale of the window's screen-space
// scale, so a far canvas stays readable and a near one not huge. Behind the
// camera or farther than maxDistance it is not shown. It always faces the
// screen: rotations of its objects are not drawn.
#include "engine/Component.h"
#include "engine/Math.h"

namespace ui {

class Canvas : public engine::Component {
public:
    engine::Vec2 referenceResolution{1280.f, 720.f};
    int sortingOrder = 0;
    bool worldSpace = false;
    float pixelsPerUnit = 100.f;
    float minScale = 0.35f, maxScale = 1.25f;
    float maxDistance = 80.f;
};

}  // namespace ui
