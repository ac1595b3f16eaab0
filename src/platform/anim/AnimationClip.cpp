/*
 * Evaluates curves, moves single values between a curve and the object it names, and loads clips
 * from JSON. Loading sorts the keys of each curve, which evaluate relies on, and insists on
 * ordered events. A clip player evaluates a curve at its time and passes the number to
 * applyProperty; for additive states it calls readProperty first to learn the value already there.
 * Both look the object up by path on each call.
 */
#include "anim/AnimationClip.h"

#include <algorithm>
#include <set>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace anim {

// Holds the first value before the first key and the last value after the last, and gives 0
// without keys. With keys (0, 0), (0.3, 1.2) and (0.4, 1), t = 0.35 falls halfway between the last
// two and gives 1.1.
float Curve::evaluate(float t) const {
    if (keys.empty()) return 0.f;
    if (t <= keys.front().x) return keys.front().y;
    if (t >= keys.back().x) return keys.back().y;
    // The two returns above leave t strictly inside the range, so hi is neither the first key nor
    // the end and hi - 1 is valid. Where keys share a time, lo is the last of them.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const engine::Vec2& k) { return v < k.x; });
    auto lo = hi - 1;
    const float span = hi->x - lo->x;
    const float f = span > 0.f ? (t - lo->x) / span : 1.f;
    return lo->y + (hi->y - lo->y) * f;
}

namespace {

engine::GameObject* findTarget(engine::GameObject& root, const std::string& path) {
    if (path.empty() || path == ".") return &root;
    engine::Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// A playing clip writes its properties every frame, so each distinct message is logged once per
// run; the set is shared by all objects.
void warnOnce(const std::string& what) {
    static std::set<std::string> warned;
    if (warned.insert(what).second) spdlog::warn("animation: {}", what);
}

}  // namespace

void applyProperty(engine::GameObject& root, const Curve& curve, float v) {
    engine::GameObject* go = findTarget(root, curve.path);
    if (!go) {
        warnOnce("no object '" + curve.path + "' below '" + root.path() + "'");
        return;
    }
    engine::Transform& tr = go->transform();
    const std::string& p = curve.property;
    auto setAxis = [&](engine::Vec3 vec, char axis) {
        if (axis == 'x') vec.x = v;
        else if (axis == 'y') vec.y = v;
        else vec.z = v;
        return vec;
    };
    if (p == "active") {
        const bool on = v > 0.5f;
        // Skips the call when nothing changes, since a playing clip gets here every frame.
        if (go->activeSelf() != on) go->SetActive(on);
    } else if (p == "scale") {
        tr.setLocalScale(engine::Vec3(v));
    } else if (p.size() == 7 && p.starts_with("scale.")) {
        tr.setLocalScale(setAxis(tr.localScale(), p[6]));
    } else if (p.size() == 10 && p.starts_with("position.")) {
        tr.setLocalPosition(setAxis(tr.localPosition(), p[9]));
    } else if (p.size() == 10 && p.starts_with("rotation.") && (p[9] == 'x' || p[9] == 'y' || p[9] == 'z')) {
        tr.setLocalEulerAngles(setAxis(tr.localEulerAngles(), p[9]));
    } else if (p == "alpha") {
        // The first component found takes the value: a CanvasGroup wins over an Image, and an
        // Image over a Text. readProperty must keep the same order, or an additive state would
        // build on another component's alpha.
        if (auto* g = go->GetComponent<ui::CanvasGroup>()) g->alpha = v;
        else if (auto* img = go->GetComponent<ui::Image>()) img->color.a = v;
        else if (auto* txt = go->GetComponent<ui::Text>()) txt->color.a = v;
        else warnOnce("'" + go->path() + "' has nothing with an alpha");
    } else if (p == "anchoredPosition.x" || p == "anchoredPosition.y") {
        if (auto* rt = go->GetComponent<ui::RectTransform>()) {
            if (p.back() == 'x') rt->anchoredPosition.x = v;
            else rt->anchoredPosition.y = v;
        } else {
            warnOnce("'" + go->path() + "' has no RectTransform");
        }
    } else {
        warnOnce("unknown property '" + p + "'");
    }
}

// Leaves v untouched when it returns false, which sample takes as the sign to write the curve's
// plain value instead.
bool readProperty(engine::GameObject& root, const Curve& curve, float& v) {
    engine::GameObject* go = findTarget(root, curve.path);
    if (!go) return false;
    const engine::Transform& tr = go->transform();
    const std::string& p = curve.property;
    auto axis = [](const engine::Vec3& vec, char a) { return a == 'x' ? vec.x : a == 'y' ? vec.y : vec.z; };
    if (p == "active") v = go->activeSelf() ? 1.f : 0.f;
    else if (p == "scale") v = tr.localScale().x;
    else if (p.size() == 7 && p.starts_with("scale.")) v = axis(tr.localScale(), p[6]);
    else if (p.size() == 10 && p.starts_with("position.")) v = axis(tr.localPosition(), p[9]);
    else if (p == "rotation.z") v = tr.localEulerAngles().z;
    else if (p == "alpha") {
        if (auto* g = go->GetComponent<ui::CanvasGroup>()) v = g->alpha;
        else if (auto* img = go->GetComponent<ui::Image>()) v = img->color.a;
        else if (auto* txt = go->GetComponent<ui::Text>()) v = txt->color.a;
        else return false;
    } else if (p == "anchoredPosition.x" || p == "anchoredPosition.y") {
        auto* rt = go->GetComponent<ui::RectTransform>();
        if (!rt) return false;
        v = p.back() == 'x' ? rt->anchoredPosition.x : rt->anchoredPosition.y;
    } else {
        return false;
    }
    return true;
}

}  // namespace anim

// Keys are checked first so that a misspelt one fails instead of being ignored. The rest relies on
// ctx.fail not returning, as values are read right after the checks for them.
void engine::FieldCodec<anim::AnimationClip>::read(const nlohmann::json& j,
                                                    anim::AnimationClip& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected a clip object");
    for (auto& [k, v] : j.items())
        if (k != "name" && k != "length" && k != "wrap" && k != "layer" && k != "curves" && k != "events")
            ctx.fail("unknown clip key '" + k + "'");
    // Starts from the defaults, so a clip that leaves out the optional keys has length 1, wraps
    // Once and sits on layer 0.
    out = {};
    if (!j.contains("name")) ctx.fail("a clip needs a \"name\"");
    {
        JsonScope s(ctx, "name");
        FieldCodec<std::string>::read(j["name"], out.name, ctx);
    }
    if (j.contains("length")) {
        JsonScope s(ctx, "length");
        FieldCodec<float>::read(j["length"], out.length, ctx);
        // Written as a negation so that NaN is refused as well.
        if (!(out.length >= 0.f)) ctx.fail("a clip's length is 0 or more");
    }
    if (j.contains("wrap")) {
        JsonScope s(ctx, "wrap");
        FieldCodec<anim::WrapMode>::read(j["wrap"], out.wrap, ctx);
    }
    if (j.contains("layer")) {
        JsonScope s(ctx, "layer");
        FieldCodec<int>::read(j["layer"], out.layer, ctx);
    }
    if (j.contains("curves")) {
        JsonScope s(ctx, "curves");
        const auto& cs = j["curves"];
        if (!cs.is_array()) ctx.fail("expected an array of curves");
        for (size_t i = 0; i < cs.size(); ++i) {
            JsonScope si(ctx, i);
            const auto& c = cs[i];
            if (!c.is_object() || !c.contains("property") || !c.contains("keys"))
                ctx.fail("a curve needs \"property\" and \"keys\"");
            anim::Curve curve;
            if (c.contains("path")) FieldCodec<std::string>::read(c["path"], curve.path, ctx);
            FieldCodec<std::string>::read(c["property"], curve.property, ctx);
            FieldCodec<std::vector<Vec2>>::read(c["keys"], curve.keys, ctx);
            // Stable, so keys with the same time keep their file order and can form a step: [0,
            // 0], [1, 0], [1, 5] stays at 0 up to time 1 and is 5 from there on.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
            out.curves.push_back(std::move(curve));
        }
    }
    if (j.contains("events")) {
        JsonScope s(ctx, "events");
        const auto& es = j["events"];
        if (!es.is_array()) ctx.fail("expected an array of events");
        out.events.resize(es.size());  // sized once: bindings keep fix-ups to their slots
        for (size_t i = 0; i < es.size(); ++i) {
            JsonScope si(ctx, i);
            const auto& e = es[i];
            if (!e.is_object() || !e.contains("time") || !e.contains("call"))
                ctx.fail("an event needs \"time\" and \"call\"");
            FieldCodec<float>::read(e["time"], out.events[i].time, ctx);
            // The rest of the event object is the binding itself, so a copy without "time" goes to
            // its codec.
            nlohmann::json binding = e;
            binding.erase("time");
            FieldCodec<Binding>::read(binding, out.events[i].call, ctx);
        }
        // Bindings keep fix-ups pointing at their slots, so the file gives the order.
        const bool sorted = std::is_sorted(out.events.begin(), out.events.end(),
                                     [](const auto& a, const auto& b) { return a.time < b.time; });
        // Equal times pass; such events are called in the order listed.
        if (!sorted) ctx.fail("events are listed in order of time");
    }
}
