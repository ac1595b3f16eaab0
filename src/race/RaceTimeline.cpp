/*
 * Works through the calls in list order, catching up on several in one frame when their times have
 * passed.
 */
#include "race/RaceTimeline.h"

#include "engine/World.h"

void RaceTimeline::Start() {
    startedAt_ = world().time().time;
    next_ = 0;
    due();
}

void RaceTimeline::Update() { due(); }

void RaceTimeline::due() {
    const double now = world().time().time - startedAt_;
    // The small margin keeps rounding from delaying a call by a frame.
    while (next_ < calls.size() && next_ < times.size() && now + 1e-6 >= times[next_]) {
        // Copied first: a call may change this component.
        const engine::Binding call = calls[next_++];
        call.invoke();
    }
}
