/*
 * Runs a state machine on top of a ClipPlayer. Enabling copies the start parameters and enters the
 * default state; SetBool then changes only the copy. Each Update first tests the current state's
 * transitions against those values and the clip's progress, then advances the player, so a clip
 * started by a transition writes its first values in the same frame. The current state is kept by
 * name and looked up again on use.
 */
#include "anim/Animator.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace anim {

void Animator::Awake() { player(); }

ClipPlayer& Animator::player() {
    if (!player_.boundTo(&clips)) player_.setClips(&clips);
    return player_;
}

// Clearing and stopping here matters when the default state is empty or unknown: without it, clips
// enabled earlier would play on.
void Animator::OnEnable() {
    values_ = parameters;
    current_.clear();
    player().stop();
    if (!defaultState.empty()) Play(defaultState);
}

const AnimatorStateDef* Animator::find(std::string_view state) const {
    for (const auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

// The name is stored even if the clip is missing, so the state's transitions still run. play()
// leaves speed alone, hence it is set after a successful start.
void Animator::enter(const AnimatorStateDef& s) {
    current_ = s.name;
    player().stop();
    if (!s.clip.empty()) {
        if (player().play(s.clip)) {
            player().state(s.clip)->speed = s.speed;
        } else {
            spdlog::warn("{}: animator state '{}' has no clip '{}'", gameObject().path(), s.name,
                         s.clip);
        }
    }
}

bool Animator::Play(std::string_view state) {
    const AnimatorStateDef* s = find(state);
    if (!s) {
        spdlog::warn("{}: no animator state '{}'", gameObject().path(), state);
        return false;
    }
    enter(*s);
    return true;
}

void Animator::SetBool(std::string_view name, bool value) {
    auto it = values_.find(name);
    if (it == values_.end()) {
        spdlog::warn("{}: animator has no parameter '{}'", gameObject().path(), name);
        return;
    }
    it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

// A state without a playable clip counts as finished at 1, so an exitTime of up to 1 does not hold
// it back.
float Animator::currentNormalizedTime() const {
    const AnimatorStateDef* s = find(current_);
    if (!s || s->clip.empty()) return 1.f;
    const AnimationState* st = const_cast<Animator*>(this)->player().state(s->clip);
    return st ? st->normalizedTime() : 1.f;
}

void Animator::Update() {
    if (const AnimatorStateDef* s = find(current_)) {
        // Tried in listed order, and the first that holds wins; the break allows one transition
        // per frame.
        for (const auto& t : s->transitions) {
            // A Once clip rests at its length, so its normalised time reaches 1 and an exitTime of
            // 1.0 holds on the next Update. A Loop clip wraps below its length and does not reach
            // 1.
            bool ok = t.exitTime < 0.f || currentNormalizedTime() >= t.exitTime;
            for (auto& [param, want] : t.when) ok = ok && GetBool(param) == want;
            // An unknown target is passed over, so a later transition can still be taken.
            if (ok && find(t.to)) {
                enter(*find(t.to));
                break;
            }
        }
    }
    player().advance(gameObject(), world().time().deltaTime);
}

}  // namespace anim

void engine::FieldCodec<std::map<std::string, bool, std::less<>>>::read(
    const nlohmann::json& j, std::map<std::string, bool, std::less<>>& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected an object of names and true/false");
    out.clear();
    for (auto& [k, v] : j.items()) {
        JsonScope s(ctx, k);
        bool b = false;
        FieldCodec<bool>::read(v, b, ctx);
        out[k] = b;
    }
}

void engine::FieldCodec<anim::AnimatorStateDef>::read(const nlohmann::json& j,
                                                       anim::AnimatorStateDef& out,
                                                       LoadContext& ctx) {
    if (!j.is_object() || !j.contains("name")) ctx.fail("an animator state needs a \"name\"");
    out = {};
    // Absent keys keep their defaults: no clip, speed 1 and no transitions.
    for (auto& [k, v] : j.items()) {
        JsonScope s(ctx, k);
        if (k == "name") FieldCodec<std::string>::read(v, out.name, ctx);
        else if (k == "clip") FieldCodec<std::string>::read(v, out.clip, ctx);
        else if (k == "speed") FieldCodec<float>::read(v, out.speed, ctx);
        else if (k == "transitions") {
            if (!v.is_array()) ctx.fail("expected an array of transitions");
            for (size_t i = 0; i < v.size(); ++i) {
                JsonScope si(ctx, i);
                const auto& t = v[i];
                if (!t.is_object() || !t.contains("to")) ctx.fail("a transition needs \"to\"");
                anim::AnimatorTransition tr;
                FieldCodec<std::string>::read(t["to"], tr.to, ctx);
                if (t.contains("when"))
                    FieldCodec<std::map<std::string, bool, std::less<>>>::read(t["when"], tr.when,
                                                                               ctx);
                if (t.contains("exitTime")) FieldCodec<float>::read(t["exitTime"], tr.exitTime, ctx);
                out.transitions.push_back(std::move(tr));
            }
        } else ctx.fail("unknown animator state key '" + k + "'");
    }
}
