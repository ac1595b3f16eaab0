#pragma once
// A minimal state machine over clips: bool parameters, states that each play
// one clip, and transitions taken when their conditions hold (and, with an
// exit time, once the clip has played that far). Enabling the animator
// resets its parameters and starts the default state.
//
//   { "type": "Animator", "fields": {
//       "clips": [ CLIP, ... ],
//       "parameters": { "showTime": false },
//       "states": [ { "name": "Intro", "clip": "Intro",
//                     "transitions": [ { "to": "Time", "when": { "showTime": true },
//                                        "exitTime": 1.0 } ] } ],
//       "defaultState": "Intro" } }
#include <map>
#include <string>
#include <vector>

#include "anim/ClipPlayer.h"
#include "engine/Component.h"

namespace anim {

struct AnimatorTransition {
    std::string to;
    std::map<std::string, bool, std::less<>> when;
    float exitTime = -1.f;  // normalised time the clip must reach first; < 0: none
};

struct AnimatorStateDef {
    std::string name;
    std::string clip;  // empty: a state without motion
    float speed = 1.f;
    std::vector<AnimatorTransition> transitions;
};

class Animator : public engine::Component {
public:
    std::vector<AnimationClip> clips;
    std::map<std::string, bool, std::less<>> parameters;  // with their start values
    std::vector<AnimatorStateDef> states;
    std::string defaultState;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // Jumps to a state at once; false (and a log line) when there is none.
    bool Play(std::string_view state);
    const std::string& currentState() const { return current_; }
    float currentNormalizedTime() const;

private:
    ClipPlayer& player();
    const AnimatorStateDef* find(std::string_view state) const;
    void enter(const AnimatorStateDef& s);

    ClipPlayer player_;
    std::map<std::string, bool, std::less<>> values_;
    std::string current_;
};

}  // namespace anim

template <>
struct engine::FieldCodec<anim::AnimatorStateDef> {
    static void read(const nlohmann::json& j, anim::AnimatorStateDef& out, LoadContext& ctx);
};
template <>
struct engine::FieldCodec<std::map<std::string, bool, std::less<>>> {
    static void read(const nlohmann::json& j, std::map<std::string, bool, std::less<>>& out,
                     LoadContext& ctx);
};
