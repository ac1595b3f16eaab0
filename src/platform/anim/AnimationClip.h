#pragma once
// Keyframed clips for the animation player and the animator.
//
// A clip in a scene or template file:
//   { "name": "Intro", "length": 1.5, "wrap": "Once",   (Once, Loop, ClampForever)
//     "layer": 0,            (optional: the layer its state starts on)
//     "curves": [ { "path": "Star1", "property": "scale",
//                   "keys": [[0, 0], [0.3, 1.2], [0.4, 1]] } ],
//     "events": [ { "time": 0.4, "call": "HandleCompleteAnim.__PlayStarSound" } ] }
// "path" names an object below the animated one ("" or "." is the object
// itself). Properties: "active" (shown while the value is above 0.5),
// "scale" (uniform), "scale.x/y/z", "position.x/y/z" (local), "rotation.x/y/z"
// (one local Euler angle, the other two kept), "alpha" (a CanvasGroup's, else an Image's or Text's colour),
// "anchoredPosition.x/y" (RectTransform). Values between keys are linear.
// Events are bindings (see engine/Binding.h), called on the animated object.
#include <string>
#include <vector>

#include "engine/Binding.h"
#include "engine/FieldCodec.h"

namespace anim {

enum class WrapMode { Once, Loop, ClampForever };

struct Curve {
    std::string path;
    std::string property;
    std::vector<engine::Vec2> keys;  // (time, value), sorted by time

    float evaluate(float t) const;
};

struct AnimationEvent {
    float time = 0.f;
    engine::Binding call;
};

struct AnimationClip {
    std::string name;
    float length = 1.f;
    WrapMode wrap = WrapMode::Once;
    int layer = 0;  // the layer of its state until changed there
    std::vector<Curve> curves;
    std::vector<AnimationEvent> events;  // sorted by time
};

// Writes one sampled property; logs once and does nothing for an unknown one.
void applyProperty(engine::GameObject& root, const Curve& curve, float value);
// Reads the property a curve writes (uniform "scale" reads x); false when the
// object or the property is not there.
bool readProperty(engine::GameObject& root, const Curve& curve, float& value);

}  // namespace anim

template <>
struct engine::EnumNames<anim::WrapMode> {
    static constexpr std::pair<const char*, anim::WrapMode> table[] = {
        {"Once", anim::WrapMode::Once},
        {"Loop", anim::WrapMode::Loop},
        {"ClampForever", anim::WrapMode::ClampForever}};
};

template <>
struct engine::FieldCodec<anim::AnimationClip> {
    static void read(const nlohmann::json& j, anim::AnimationClip& out, LoadContext& ctx);
};
