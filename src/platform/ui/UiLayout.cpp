/*
 * Flattens canvas hierarchies into one back-to-front list of pixel rectangles and answers pointer
 * queries by scanning that list from its end. Both layout functions pick and sort canvases, work
 * out a scale for each, then hand it to Walk, which recurses in reference units and stores pixels.
 * Rows of open dropdowns are appended after their canvas's own nodes so that they cover it. Hits
 * and find() results point into the list, so they last only as long as the layout stays alive and
 * unchanged.
 */
#include "ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RawImage.h"
#include "ui/Scrollbar.h"
#include "ui/VideoImage.h"

namespace ui {

namespace {

using Rect = RectTransform::Rect;

struct Walk {
    UiLayout& out;
    const Canvas* canvas;
    float scale;
    std::vector<size_t> openDropdowns;  // element indices, drawn after the canvas
    // A world-space canvas always faces the screen: its objects' rotations
    // turn them in the 3D scene (to face the camera), not on the screen.
    bool turns = true;

    // The parent's turn, then this object's own about its pivot (window pixels).
    static bool turnOf(const engine::GameObject& go, const RectTransform* rt, const Rect& r, bool parentTurned,
                       const UiTurn& parent, UiTurn& out) {
        const engine::Quat q = go.transform().localRotation();
        float deg = 0.f;
        // A zero vector part means no rotation, so the Euler conversion is skipped.
        if (q.x != 0.f || q.y != 0.f || q.z != 0.f) {
            deg = engine::eulerFromQuat(q).z;  // 0..360
            // Rounding can leave a tiny angle on either side of zero, such as 359.9995; both ends
            // snap to 0 so the element is not marked as turned for nothing.
            if (deg < 1e-3f || deg > 360.f - 1e-3f) deg = 0.f;
        }
        // With no turn of its own the object still takes the parent's, so a whole subtree follows
        // a turned ancestor.
        if (deg == 0.f) {
            out = parent;
            return parentTurned;
        }
        const float a = deg * 3.14159265358979f / 180.f;
        const float c = std::cos(a), s = std::sin(a);
        const engine::Vec2 pv = rt ? rt->pivot : engine::Vec2(0.5f, 0.5f);
        const float px = r.x + r.w * pv.x, py = r.y + r.h * pv.y;
        // About the pivot: p' = R (p - pivot) + pivot; then the parent's turn.
        const UiTurn own{c, s, px - (c * px - s * py), py - (s * px + c * py)};
        // The product applies the own turn first and the parent's second; the own offset must
        // therefore pass through the parent too. For 90 degrees about (125, 50), own is c=0, s=1,
        // dx=175, dy=-75, which maps the pivot back to (125, 50).
        out.c = parent.c * own.c - parent.s * own.s;
        out.s = parent.s * own.c + parent.c * own.s;
        const engine::Vec2 d = parent.apply(own.dx, own.dy);
        out.dx = d.x;
        out.dy = d.y;
        return true;
    }

    // parentRef is in reference units. Alpha, raycasts and the turn are passed by value, so what
    // one child changes reaches its descendants but not its siblings. An inactive object drops its
    // whole subtree.
    void node(engine::GameObject& go, const Rect& parentRef, float alpha, bool raycasts, bool root,
              bool parentTurned = false, const UiTurn& parentTurn = {}) {
        if (!go.activeInHierarchy()) return;
        Rect r = parentRef;
        // The root keeps the rectangle its caller computed, whatever RectTransform it carries. A
        // disabled RectTransform counts as none, so that object fills its parent.
        const RectTransform* rt = root ? nullptr : go.GetComponent<RectTransform>();
        if (rt && !rt->enabled()) rt = nullptr;
        if (rt) r = rt->resolve(parentRef);
        // Groups nest by multiplying: 0.5 inside 0.5 gives 0.25. Raycasts can only be switched off
        // on the way down; an inner group cannot switch them back on.
        if (auto* g = go.GetComponent<CanvasGroup>(); g && g->enabled()) {
            alpha *= std::clamp(g->alpha, 0.f, 1.f);
            if (!g->blocksRaycasts) raycasts = false;
        }
        UiElement e;
        e.object = &go;
        e.canvas = canvas;
        // Only the stored copy is in pixels. Children resolve against the unscaled r, otherwise
        // the scale would be applied again at each level.
        e.rect = {r.x * scale, r.y * scale, r.w * scale, r.h * scale};
        e.alpha = alpha;
        e.scale = scale;
        e.raycasts = raycasts;
        if (!root && turns) e.turned = turnOf(go, rt, e.rect, parentTurned, parentTurn, e.turn);
        out.elements.push_back(e);
        if (auto* d = go.GetComponent<Dropdown>(); d && d->expanded() && d->isActiveAndEnabled())
            openDropdowns.push_back(out.elements.size() - 1);
        const bool turned = e.turned;
        const UiTurn turn = e.turn;
        for (engine::Transform* ch : go.transform().children())
            node(ch->gameObject(), r, alpha, raycasts, false, turned, turn);
    }

    // An open list: one row per option, as tall as the dropdown, below it.
    void dropdownItems() {
        for (size_t idx : openDropdowns) {
            // Copied, not referenced: the push_back below may move the elements.
            const UiElement base = out.elements[idx];
            auto* d = base.object->GetComponent<Dropdown>();
            for (size_t i = 0; i < d->options.size(); ++i) {
                UiElement e = base;
                e.kind = UiElement::Kind::DropdownItem;
                e.dropdown = d;
                e.option = static_cast<int>(i);
                // y points up, so rows step downward by the dropdown's height: with y 300 and
                // height 40, option 0 sits at 260 and option 1 at 220.
                e.rect.y = base.rect.y - base.rect.h * static_cast<float>(i + 1);
                out.elements.push_back(e);
            }
        }
    }
};

// Controls count when merely enabled, even without an Image, so a button that is not usable still
// covers what lies behind it.
bool isRaycastTarget(const UiElement& e) {
    if (e.kind == UiElement::Kind::DropdownItem) return true;
    if (!e.raycasts) return false;
    const engine::GameObject& go = *e.object;
    if (auto* img = go.GetComponent<Image>(); img && img->enabled() && img->raycastTarget) return true;
    if (auto* raw = go.GetComponent<RawImage>(); raw && raw->enabled()) return true;
    if (auto* vid = go.GetComponent<VideoImage>(); vid && vid->enabled()) return true;
    if (auto* b = go.GetComponent<Button>(); b && b->enabled()) return true;
    if (auto* s = go.GetComponent<Scrollbar>(); s && s->enabled()) return true;
    if (auto* d = go.GetComponent<Dropdown>(); d && d->enabled()) return true;
    if (auto* f = go.GetComponent<InputField>(); f && f->enabled()) return true;
    return false;
}

}  // namespace

// Option rows share their dropdown's object but have other rectangles, hence the Kind test. Null
// when the object was not laid out, for example because it is inactive.
const UiElement* UiLayout::find(const engine::GameObject* go) const {
    for (auto& e : elements)
        if (e.kind == UiElement::Kind::Node && e.object == go) return &e;
    return nullptr;
}

UiLayout layoutUi(engine::World& world, float width, float height) {
    UiLayout out;
    out.width = width;
    out.height = height;
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
        if (!c->isActiveAndEnabled() || c->worldSpace) continue;
        // A canvas under another enabled canvas is already visited by that ancestor's walk;
        // listing it here as well would lay it out twice.
        bool nested = false;
        for (auto* t = c->transform().parent(); t && !nested; t = t->parent())
            if (auto* pc = t->gameObject().GetComponent<Canvas>(); pc && pc->enabled()) nested = true;
        if (!nested) canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) {
        // The whole reference rectangle fits the window: the scale is the
        // smaller of the two ratios, and the canvas then covers the window.
        const float refW = c->referenceResolution.x > 0.f ? c->referenceResolution.x : width;
        const float refH = c->referenceResolution.y > 0.f ? c->referenceResolution.y : height;
        // A 1000 by 1000 window with a 1280 by 720 reference gives min(0.78125, 1.39) = 0.78125,
        // and a canvas of 1280 by 1280 units. A reference size that is not positive was replaced
        // by the window's, giving ratio 1.
        float scale = std::min(refW > 0.f ? width / refW : 1.f, refH > 0.f ? height / refH : 1.f);
        // Written as a negation so that NaN is caught along with zero; the next lines divide by
        // scale.
        if (!(scale > 0.f)) scale = 1.f;
        Walk w{out, c, scale, {}};
        w.node(c->gameObject(), Rect{0.f, 0.f, width / scale, height / scale}, 1.f, true, true);
        w.dropdownItems();
    }
    return out;
}

UiLayout layoutWorldUi(engine::World& world, const UiCamera& camera, float width, float height) {
    UiLayout out;
    out.width = width;
    out.height = height;
    const RectTransform::Rect& vp = camera.viewport;
    if (!(vp.w > 0.f) || !(vp.h > 0.f)) return out;
    // One world unit at clip depth w spans viewProj[1][1] / w of the
    // viewport's half-height; the screen-space scale is the reference one.
    const float screenScale = std::min(width / 1280.f, height / 720.f);
    struct Placed {
        Canvas* canvas;
        float x, y, scale, depth;
    };
    std::vector<Placed> placed;
    for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
        if (!c->isActiveAndEnabled() || !c->worldSpace) continue;
        const engine::Vec3 p = c->transform().position();
        const float dist = glm::length(p - camera.eye);
        // A maxDistance of 0 or less means no limit.
        if (c->maxDistance > 0.f && dist > c->maxDistance) continue;
        const glm::vec4 clip = camera.viewProj * glm::vec4(p, 1.f);
        if (!(clip.w > 1e-3f)) continue;  // behind the camera
        const float nx = clip.x / clip.w, ny = clip.y / clip.w;
        if (!std::isfinite(nx) || !std::isfinite(ny)) continue;
        // With viewProj[1][1] = 2, clip.w = 10 and a viewport 720 high, one world unit is 72
        // pixels; at 100 pixelsPerUnit the scale is then 0.72 before clamping.
        const float unitPx = camera.viewProj[1][1] / clip.w * vp.h * 0.5f;
        float scale = unitPx / std::max(c->pixelsPerUnit, 1e-3f);
        const float lo = std::max(c->minScale, 0.f) * screenScale;
        // std::clamp needs ordered bounds, so a maxScale below minScale is raised to it.
        const float hi = std::max(c->maxScale, c->minScale) * screenScale;
        scale = std::clamp(scale, lo, hi);
        if (!(scale > 0.f)) continue;
        // Maps -1..1 onto the viewport: nx = 0.5 in a viewport 800 wide starting at 0 gives x =
        // 600.
        const float x = vp.x + (nx * 0.5f + 0.5f) * vp.w, y = vp.y + (ny * 0.5f + 0.5f) * vp.h;
        // Wholly off the viewport: nothing to draw.
        const float hw = c->referenceResolution.x * scale * 0.5f, hh = c->referenceResolution.y * scale * 0.5f;
        if (x + hw < vp.x || x - hw > vp.x + vp.w || y + hh < vp.y || y - hh > vp.y + vp.h) continue;
        placed.push_back({c, x, y, scale, clip.w});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
    for (const Placed& pl : placed) {
        const float refW = std::max(pl.canvas->referenceResolution.x, 1.f);
        const float refH = std::max(pl.canvas->referenceResolution.y, 1.f);
        Walk w{out, pl.canvas, pl.scale, {}, false};
        // node() multiplies by the scale, so the centre is divided by it first. Centre 600, scale
        // 2 and width 100 give a left edge of 250 units, which is 500 pixels, and a right edge of
        // 700.
        w.node(pl.canvas->gameObject(), Rect{pl.x / pl.scale - refW * 0.5f, pl.y / pl.scale - refH * 0.5f, refW, refH},
               1.f, false, true);
        w.dropdownItems();
    }
    return out;
}

UiHit hitTest(const UiLayout& layout, float x, float y) {
    UiHit hit;
    // Walks front to back, and the first target found ends the search even if no control belongs
    // to it.
    for (auto it = layout.elements.rbegin(); it != layout.elements.rend(); ++it) {
        const UiElement& e = *it;
        if (!e.rect.contains(x, y) || !isRaycastTarget(e)) continue;
        hit.element = &e;
        if (e.kind == UiElement::Kind::DropdownItem) {
            hit.dropdown = e.dropdown;
            hit.option = e.option;
            return hit;
        }
        // The control this target belongs to: the nearest one on it or its parents.
        for (engine::Transform* t = &e.object->transform(); t; t = t->parent()) {
            engine::GameObject& go = t->gameObject();
            // A disabled control is passed over and the climb continues, so an enabled one on a
            // parent can still take the hit.
            if (auto* b = go.GetComponent<Button>(); b && b->enabled()) {
                hit.button = b;
                break;
            }
            if (auto* s = go.GetComponent<Scrollbar>(); s && s->enabled()) {
                hit.scrollbar = s;
                break;
            }
            if (auto* d = go.GetComponent<Dropdown>(); d && d->enabled()) {
                hit.dropdown = d;
                break;
            }
            if (auto* f = go.GetComponent<InputField>(); f && f->enabled()) {
                hit.inputField = f;
                break;
            }
            // Checked after the controls, so one on the canvas object itself still counts, but
            // nothing above the canvas does.
            if (go.GetComponent<Canvas>()) break;
        }
        return hit;
    }
    return hit;
}

// An unusable button on top yields null rather than the button behind it.
Button* buttonAt(const UiLayout& layout, float x, float y) {
    Button* b = hitTest(layout, x, y).button;
    return b && b->usable() ? b : nullptr;
}

}  // namespace ui
