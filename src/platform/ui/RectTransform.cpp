#include "ui/RectTransform.h"

namespace ui {

RectTransform::Rect RectTransform::resolve(const Rect& p) const {
    const float ax0 = p.x + p.w * anchorMin.x, ay0 = p.y + p.h * anchorMin.y;
    const float ax1 = p.x + p.w * anchorMax.x, ay1 = p.y + p.h * anchorMax.y;
    Rect r;
    r.w = (ax1 - ax0) + sizeDelta.x;
    r.h = (ay1 - ay0) + sizeDelta.y;
    // The pivot sits at the anchors' reference point plus the anchored position.
    const float refX = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float refY = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    r.x = refX - r.w * pivot.x;
    r.y = refY - r.h * pivot.y;
    return r;
}

}  // namespace ui
