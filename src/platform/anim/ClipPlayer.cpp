/*
 * Keeps one state per clip and turns time into property writes and event calls. play, crossFade
 * and stop only change the states; advance is where that takes effect, as it sorts the playing
 * states, moves each forward, steps its fade, samples it and last calls the events passed. The
 * states point into the clip vector given to setClips, so that vector must outlive them and be
 * bound again after it is resized.
 */
#include "anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace anim {

const std::string& AnimationState::name() const {
    static const std::string none;
    return clip ? clip->name : none;
}

void ClipPlayer::setClips(const std::vector<AnimationClip>* clips) {
    states_.clear();
    clips_ = clips;
    if (!clips) return;
    states_.reserve(clips->size());
    for (const AnimationClip& c : *clips) {
        AnimationState s;
        s.clip = &c;
        s.wrapMode = c.wrap;
        s.layer = c.layer;
        states_.push_back(s);
    }
}

AnimationState* ClipPlayer::state(std::string_view name) {
    for (auto& s : states_)
        if (s.clip && s.clip->name == name) return &s;
    return nullptr;
}
const AnimationState* ClipPlayer::state(std::string_view name) const {
    return const_cast<ClipPlayer*>(this)->state(name);
}

// Restarts the clip even if it is already playing. Clips on other layers go on, and speed, wrap
// mode and additive keep what was set on the state.
bool ClipPlayer::play(std::string_view name) {
    AnimationState* s = state(name);
    if (!s) return false;
    for (auto& o : states_)
        if (&o != s && o.layer == s->layer) o.enabled = false;
    s->enabled = true;
    s->time = 0.f;
    s->weight = 1.f;
    s->fadeSpeed = 0.f;
    s->fadeTarget = 1.f;
    s->fresh = true;
    return true;
}

bool ClipPlayer::crossFade(std::string_view name, float fade, bool allLayers) {
    AnimationState* s = state(name);
    if (!s) return false;
    // A fade of 0 or less becomes a hard switch, which also avoids dividing by 0 below.
    if (fade <= 0.f) {
        if (allLayers)
            for (auto& o : states_)
                if (&o != s) o.enabled = false;
        return play(name);
    }
    for (auto& o : states_)
        if (&o != s && (allLayers || o.layer == s->layer) && o.enabled) {
            // A fade of 0.25 s gives a speed of 4 per second: at steps of 0.1 s the weight goes 1,
            // 0.6, 0.2, 0, and advance then disables the state.
            o.fadeTarget = 0.f;
            o.fadeSpeed = 1.f / fade;
        }
    // A clip that is still playing, even one fading out, keeps its time and weight and is only
    // turned back towards 1.
    if (!s->enabled) {
        s->enabled = true;
        s->time = 0.f;
        s->weight = 0.f;
        s->fresh = true;
    }
    s->fadeTarget = 1.f;
    s->fadeSpeed = 1.f / fade;
    return true;
}

void ClipPlayer::stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0.f;
    }
}

void ClipPlayer::stop(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->enabled = false;
        s->time = 0.f;
    }
}

bool ClipPlayer::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s.enabled; });
}
bool ClipPlayer::isPlaying(std::string_view name) const {
    const AnimationState* s = state(name);
    return s && s->enabled;
}

void ClipPlayer::sample(engine::GameObject& root, AnimationState& s) {
    // Weight does not scale these values; it only places the state later in the order, where its
    // writes replace earlier ones.
    if (!s.additive) {
        for (const Curve& c : s.clip->curves) applyProperty(root, c, c.evaluate(s.time));
        return;
    }
    const size_t n = s.clip->curves.size();
    if (s.addedOffset.size() != n) {
        s.addedOffset.assign(n, 0.f);
        // NaN equals nothing, so on the first pass the value found is taken as the base.
        s.addedResult.assign(n, std::nanf(""));
    }
    for (size_t i = 0; i < n; ++i) {
        const Curve& c = s.clip->curves[i];
        float now = 0.f;
        if (!readProperty(root, c, now)) {
            applyProperty(root, c, c.evaluate(s.time));  // logs what is missing
            continue;
        }
        // Still what this state left: take its own offset off again.
        const float base = now == s.addedResult[i] ? now - s.addedOffset[i] : now;
        // With a base of 10, an offset of 2 leaves 12; next pass 12 is recognised, the base is 10
        // again and an offset of 3 gives 13. Had another state written 5 meanwhile, 5 would be the
        // base.
        const float offset = (c.evaluate(s.time) - c.evaluate(0.f)) * s.weight;
        applyProperty(root, c, base + offset);
        s.addedOffset[i] = offset;
        float back = 0.f;
        // Read back rather than computed, since a property may not return the number written:
        // "active" gives 0 or 1.
        s.addedResult[i] = readProperty(root, c, back) ? back : std::nanf("");
    }
}

void ClipPlayer::advance(engine::GameObject& root, float dt) {
    std::vector<engine::Binding> due;
    // Lower weights first, so the state fading in is written last.
    std::vector<AnimationState*> order;
    for (auto& s : states_)
        if (s.enabled && s.clip) order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        if (a->additive != b->additive) return b->additive;  // additive ones on top of the rest
        return a->layer != b->layer ? a->layer < b->layer : a->weight < b->weight;
    });
    for (AnimationState* s : order) {
        const AnimationClip& clip = *s->clip;
        const bool fresh = s->fresh;
        s->fresh = false;
        const float from = s->time;
        float to = from + dt * s->speed;
        // Events in (from, to]; a clip that just started also fires its events at 0.
        auto collect = [&](float a, float b, bool includeA) {
            for (const auto& e : clip.events)
                if ((e.time > a || (includeA && e.time == a)) && e.time <= b) due.push_back(e.call);
        };
        if (s->wrapMode == WrapMode::Loop && clip.length > 0.f && to >= clip.length) {
            // With length 1.5, from 1.4 and a step of 0.2, events in (1.4, 1.5] are due, to wraps
            // to 0.1, and the start at -1 takes in events from 0 up to 0.1.
            collect(from, clip.length, fresh);
            to = std::fmod(to, clip.length);
            collect(-1.f, to, false);
        } else {
            collect(from, std::min(to, clip.length), fresh);
        }
        s->time = std::min(to, clip.length);
        if (s->fadeSpeed > 0.f) {
            const float step = s->fadeSpeed * dt;
            if (s->weight < s->fadeTarget) s->weight = std::min(s->fadeTarget, s->weight + step);
            else s->weight = std::max(s->fadeTarget, s->weight - step);
            if (s->weight == s->fadeTarget) s->fadeSpeed = 0.f;
        }
        // Sampled before the checks below, so a Once clip writes its end values and an additive
        // state that has faded to 0 takes its last offset off.
        sample(root, *s);
        // The target is tested too, so a state fading in from weight 0 is not dropped on a frame
        // with dt 0.
        if (s->weight <= 0.f && s->fadeTarget <= 0.f) s->enabled = false;
        if (s->wrapMode == WrapMode::Once && s->time >= clip.length) s->enabled = false;
    }
    // Called after the pass: an event may start or stop clips of this player.
    for (const auto& b : due) b.invoke();
}

}  // namespace anim
