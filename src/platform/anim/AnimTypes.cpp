/*
 * Publishes the two animation components, their fields and two operations under string names.
 */
#include "anim/AnimTypes.h"

#include "anim/Animation.h"
#include "anim/Animator.h"
#include "engine/Registry.h"

namespace anim {

void registerAnimTypes(engine::Registry& reg) {
    // The ops name PlayClip and StopAll because Play and Stop are overloaded, so their addresses
    // alone would not tell which one is meant.
    reg.add<Animation>("Animation")
        .field("clips", &Animation::clips)
        .field("clip", &Animation::clip)
        .field("playAutomatically", &Animation::playAutomatically)
        .op("Play", &Animation::PlayClip)
        .op("Stop", &Animation::StopAll);
    reg.add<Animator>("Animator")
        .field("clips", &Animator::clips)
        .field("parameters", &Animator::parameters)
        .field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState);
}

}  // namespace anim
