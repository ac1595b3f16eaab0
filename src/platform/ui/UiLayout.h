#pragma once
// Lays out every canvas for a window size and finds what a pointer is over.
//
// Each root canvas covers the window. Its reference resolution fits inside
// the window whatever its shape: one reference unit is
// scale = min(width / referenceResolution.x, height / referenceResolution.y)
// pixels, and the canvas is width / scale by height / scale reference units,
// so the whole reference layout is on the screen, elements anchored to the
// sides and corners follow the window's, and centred ones stay centred. Canvases are drawn in order
// of sortingOrder (scene order among equals); inside one, an object is drawn
// before its children and children in order, so later ones are on top. An
// object without a RectTransform fills its parent.
//
// Window coordinates are pixels from the lower-left corner, y up.
//
// An object turned about z (its transform's local Euler z, in degrees) is
// drawn turned about its rect's pivot, and its children turn with it. The
// engine's z rotation turns +x toward +y, so with x right and y up a positive
// angle turns counter-clockwise on the screen. Only the z part counts (a tilt
// about x or y is not shown), and the canvas's own rotation is ignored. Layout
// is unchanged by turning: rects stay where they are unturned, and hitTest
// uses those axis-aligned rects, not the turned outline.
#include <vector>

#include "engine/World.h"
#include "ui/RectTransform.h"

namespace ui {

class Button;
class Canvas;
class Dropdown;
class InputField;
class Scrollbar;

// A turn in window pixels: a point (x, y) of an unturned rect is drawn at
// (c*x - s*y + dx, s*x + c*y + dy).
struct UiTurn {
    float c = 1.f, s = 0.f, dx = 0.f, dy = 0.f;
    engine::Vec2 apply(float x, float y) const { return {c * x - s * y + dx, s * x + c * y + dy}; }
};

struct UiElement {
    enum class Kind { Node, DropdownItem };
    Kind kind = Kind::Node;
    engine::GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    RectTransform::Rect rect;  // window pixels
    float alpha = 1.f;         // product of the enclosing canvas groups' alpha
    float scale = 1.f;         // window pixels per reference unit
    bool raycasts = true;      // no enclosing canvas group turns raycasts off
    bool turned = false;       // it or a parent is turned about z: draw through `turn`
    UiTurn turn;
    Dropdown* dropdown = nullptr;  // DropdownItem: the list it belongs to
    int option = -1;               // DropdownItem: the option's index
};

struct UiLayout {
    float width = 0, height = 0;
    std::vector<UiElement> elements;  // back to front

    const UiElement* find(const engine::GameObject* go) const;
};

// The screen-space canvases (world-space ones are left to layoutWorldUi).
UiLayout layoutUi(engine::World& world, float width, float height);

// What a camera sees through, for world-space canvases: its view-projection
// and position, and its viewport in the same window units as the layout.
struct UiCamera {
    glm::mat4 viewProj{1.f};
    engine::Vec3 eye{0.f};
    RectTransform::Rect viewport;
};

// The world-space canvases, each centred on where its object is seen, farthest
// first; scaled by distance (see Canvas.h), those behind the camera, too far
// or off the viewport left out. Shown under the screen-space canvases, not
// hit-tested.
UiLayout layoutWorldUi(engine::World& world, const UiCamera& camera, float width, float height);

struct UiHit {
    const UiElement* element = nullptr;  // the topmost raycast target under the pointer
    Button* button = nullptr;            // on it or its parents (may be unusable)
    Scrollbar* scrollbar = nullptr;
    Dropdown* dropdown = nullptr;
    InputField* inputField = nullptr;
    int option = -1;  // an open dropdown's option
};

// The topmost raycast target under (x, y) and the control it belongs to.
// Raycast targets: enabled Images with raycastTarget, enabled RawImages and VideoImages, and
// objects with a Button, Scrollbar, Dropdown or InputField, outside canvas groups that
// stop raycasts. A target above a button hides it. A turned element is hit
// inside its unturned, axis-aligned rect (what turns is mostly a gauge, not a control).
UiHit hitTest(const UiLayout& layout, float x, float y);
// The topmost usable Button under (x, y), or null.
Button* buttonAt(const UiLayout& layout, float x, float y);

}  // namespace ui
